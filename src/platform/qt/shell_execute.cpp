#include "platform/qt/shell_execute.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>
#include <utility>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

namespace karvex {

namespace {

ShellOpener& openerSlot() {
  static ShellOpener opener;
  return opener;
}

#ifndef Q_OS_WIN
QUrl urlOf(const QString& file) {
  QUrl url(file, QUrl::StrictMode);
  // "C:\logs\x.log" parses with the scheme "c"; a real scheme is longer than a drive letter.
  if (url.isValid() && url.scheme().size() > 1) return url;
  return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
}
#endif

}  // namespace

void ShellExecuteA(QWidget* owner, const QString& verb, const QString& file) {
  if (const ShellOpener& opener = openerSlot()) {
    opener(owner, verb, file);
    return;
  }
#ifdef Q_OS_WIN
  // The shell itself, owned by the window: a mailto: link opens the user's mail program
  // with a new message, whatever program that is. Its outcome is not looked at.
  const HWND window = owner != nullptr ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
  ::ShellExecuteW(window, reinterpret_cast<const wchar_t*>(verb.utf16()),
                  reinterpret_cast<const wchar_t*>(file.utf16()), nullptr, nullptr, SW_SHOWNORMAL);
#else
  // Only "open" is used; the desktop decides what opening means for the link.
  QDesktopServices::openUrl(urlOf(file));
#endif
}

void setShellOpener(ShellOpener opener) {
  openerSlot() = std::move(opener);
}

}  // namespace karvex
