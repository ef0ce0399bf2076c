#pragma once
// The code page in which the windows read the log's single-byte text: the system's
// default (text/log_code_page.h) or one of the names `karvex-report --encoding` takes,
// chosen in the grid's menu and stored as `CodePage`.

#include <QString>
#include <QStringList>
#include <string_view>

namespace karvex {
namespace text {
class TextDecoder;
}

// The names offered, as the report command takes them.
const QStringList& codePageNames();

// The code page in use: a name, or "" while the system's default is used. Setting "" goes
// back to that default; setting a name that this build cannot decode returns false and
// changes nothing.
QString currentCodePage();
bool setCurrentCodePage(const QString& name);
// Whether name can be decoded here (a build without ICU knows only a few code pages).
bool codePageAvailable(const QString& name);

// The log's bytes as text in the code page in use. Each text stands alone: a character
// cut at its end is a replacement character, and nothing of it carries over to the next.
QString decodeLogText(std::string_view bytes);
// The decoder of the code page in use, for a search to write its text in.
const text::TextDecoder& currentDecoder();

}  // namespace karvex
