#pragma once
// Stand-in for the Windows message box: text, caption and the MB_* flags the program uses.

#include <QString>

class QWidget;

namespace karvex {

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_YESNO = 0x04;
// Icons (one of them may be or-ed into the flags); without one the box shows no icon.
constexpr unsigned MB_ICONHAND = 0x10;  // error
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;  // warning
constexpr unsigned MB_ICONASTERISK = 0x40;     // information
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// owner may be null (a message box of its own, no owner window). Returns the button
// pressed: IDOK, or IDYES or IDNO for MB_YESNO (Esc and the close box give IDNO).
int MessageBoxA(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

}  // namespace karvex
