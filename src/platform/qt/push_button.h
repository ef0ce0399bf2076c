#pragma once
// The windows' push buttons: none is a default button, and the focused one is pressed by
// Enter as well as by Space, as a user of the platform expects.

#include <QPushButton>
#include <QString>

class QKeyEvent;

namespace karvex {

class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(const QString& caption, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace karvex
