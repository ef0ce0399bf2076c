#include "platform/qt/shell_execute.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <utility>

namespace karvex {

namespace {

ShellOpener& openerSlot() {
  static ShellOpener opener;
  return opener;
}

QUrl urlOf(const QString& file) {
  QUrl url(file, QUrl::StrictMode);
  // "C:\logs\x.log" parses with the scheme "c"; a real scheme is longer than a drive letter.
  if (url.isValid() && url.scheme().size() > 1) return url;
  return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
}

}  // namespace

void ShellExecuteA(QWidget* owner, const QString& verb, const QString& file) {
  if (const ShellOpener& opener = openerSlot()) {
    opener(owner, verb, file);
    return;
  }
  // Only "open" is used; the desktop decides what opening means for the link.
  QDesktopServices::openUrl(urlOf(file));
}

void setShellOpener(ShellOpener opener) {
  openerSlot() = std::move(opener);
}

}  // namespace karvex
