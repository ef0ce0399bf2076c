#pragma once
// The windows' push buttons: none is a default button, and the focused one is pressed by
// Enter as well as by Space, as a user of the platform expects. The caption shows whole
// where the style's room for it is shorter than a line of its font.

#include <QPushButton>
#include <QString>

class QKeyEvent;
class QPaintEvent;

namespace karvex {

class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(const QString& caption, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace karvex
