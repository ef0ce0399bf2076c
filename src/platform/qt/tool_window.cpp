#include "platform/qt/tool_window.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPalette>

#include "platform/qt/bitmap.h"
#include "platform/qt/fonts.h"

namespace karvex {

TToolDialog::TToolDialog(QWidget* owner, const QString& name, const QString& caption,
                         QSize clientSize, QPoint position)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(name);
  setWindowTitle(caption);
  // Shown in the caption whether or not the window has an owner to take it from.
  setWindowIcon(QIcon(resourcePath("ICON")));
  setFont(makeFont("MS Sans Serif", 11));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  setFixedSize(clientSize);
  move(position);
}

void TToolDialog::reject() {
  done(2);
}

void TToolDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace karvex
