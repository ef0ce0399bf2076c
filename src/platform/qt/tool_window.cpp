#include "platform/qt/tool_window.h"

#include <QPalette>
#include <QWidget>

#include "platform/qt/fonts.h"

namespace karvex {

void setUpToolWindow(QWidget& window, const QString& name, const QString& caption, QSize clientSize,
                     QPoint position) {
  window.setObjectName(name);
  window.setWindowTitle(caption);
  window.setFont(makeFont("MS Sans Serif", 11));
  window.setAutoFillBackground(true);
  window.setBackgroundRole(QPalette::Button);
  window.setFixedSize(clientSize);
  window.move(position);
}

}  // namespace karvex
