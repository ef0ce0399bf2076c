#pragma once
// A drop-down list of file paths: the closed list shows its path elided in the middle, so
// that the file's name stays visible at any width, and says the whole path in its tooltip.

#include <QComboBox>

namespace karvex {

class TPathComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TPathComboBox(QWidget* parent = nullptr);

  // The text the closed list shows at its present width.
  QString shownText() const;
  // True from a pick in the open list until the event loop runs again: the activation it
  // raises comes from the list, not from a key on the closed one.
  bool pickedFromList() const { return pickedFromList_; }

  void hidePopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect textField() const;

  bool pickedFromList_ = false;
};

}  // namespace karvex
