#pragma once
// Stand-in for the shell's ShellExecuteA: hands a link or a file to the desktop's handler
// for it (a mailto: link to the mail program). The outcome is not reported to the caller
// and no message is shown, whatever happens.

#include <QString>
#include <functional>

class QWidget;

namespace karvex {

// verb "open" opens file, which is a URL ("mailto:...") or a local path.
void ShellExecuteA(QWidget* owner, const QString& verb, const QString& file);

// Tests see every call here instead of the desktop handling it; pass {} to restore.
using ShellOpener = std::function<void(QWidget* owner, const QString& verb, const QString& file)>;
void setShellOpener(ShellOpener opener);

}  // namespace karvex
