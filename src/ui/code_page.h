#pragma once
// The code page in which the windows read the log's single-byte text: one of the names
// `karvex-report --encoding` takes, chosen in the grid's menu and stored as `CodePage`.

#include <QString>
#include <QStringList>
#include <string_view>

namespace karvex {

// The names offered, as the report command takes them.
const QStringList& codePageNames();

// The code page used while none is stored: Windows-1251, or on Windows the system's ANSI
// code page, which has no name of its own here ("").
QString defaultCodePage();

// The code page in use ("" for the ANSI code page). Setting a name that this build cannot
// decode returns false and changes nothing.
QString currentCodePage();
bool setCurrentCodePage(const QString& name);
// Whether name can be decoded here (a build without ICU knows only a few code pages).
bool codePageAvailable(const QString& name);

// The log's bytes as text in the code page in use. Each text stands alone: a character
// cut at its end is a replacement character, and nothing of it carries over to the next.
QString decodeLogText(std::string_view bytes);

}  // namespace karvex
