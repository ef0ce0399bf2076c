#pragma once
// What the accessibility layer (AT-SPI, UI Automation) is told about widgets whose Qt
// class says too little: the gauge as a progress indicator, and a picture that acts on a
// click as something a screen reader can press.

#include <QLabel>
#include <functional>

namespace karvex {

// Makes the accessibility layer build the interfaces below; done once, on first use.
void installAccessibleInterfaces();

// A picture that does something when it is clicked with the left button: OnClick, which
// the accessibility layer offers as the picture's press action.
class TClickPicture : public QLabel {
  Q_OBJECT

 public:
  explicit TClickPicture(QWidget* parent = nullptr);

  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace karvex
