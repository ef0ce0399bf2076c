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
  const bool yesNo = (flags & 0x0Fu) == MB_YESNO;
  QMessageBox box(iconOf(flags), caption, text,
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
  // The text often holds a log's or a file's text: shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  if (!yesNo) {
    box.exec();
    return IDOK;
  }
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
}

}  // namespace karvex
