#pragma once
// The small fixed-size modal windows with a narrow caption and only a close box.

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>

class QKeyEvent;

namespace karvex {

// Named, captioned, in the forms' font and the button-face colour, of a fixed client size
// at its designed screen position. It has no default and no cancel button: Enter and Esc
// do nothing of their own, and every way of closing it gives the modal result 2.
class TToolDialog : public QDialog {
 public:
  TToolDialog(QWidget* owner, const QString& name, const QString& caption, QSize clientSize,
              QPoint position);

  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace karvex
