#include "platform/qt/message_box.h"

#include <QMessageBox>

namespace karvex {

namespace {

QMessageBox::Icon iconOf(unsigned flags) {
  switch (flags & 0xF0u) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int MessageBoxA(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
  if ((flags & 0x0Fu) == MB_YESNO) {
    QMessageBox box(iconOf(flags), caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
  }
  QMessageBox box(iconOf(flags), caption, text, QMessageBox::Ok, owner);
  box.exec();
  return IDOK;
}

}  // namespace karvex
