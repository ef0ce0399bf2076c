#pragma once
// Messages on standard error. A file name or a text of the log may hold control
// characters; on a terminal they would act (move the cursor, change colours, retitle the
// window) instead of showing, so there they are written as escapes.

#include <string>
#include <string_view>

namespace karvex::report {

// text with C0 controls and DEL as \xHH, C1 controls (UTF-8) as \u00HH, and the
// bidirectional controls and zero-width characters as <U+XXXX>.
std::string escapeControls(std::string_view text);

// Outside text as it goes into a message: escaped when standard error is a terminal.
std::string shown(std::string_view outside);

// Whether standard output is a terminal.
bool outputIsTerminal();

// Writes the message, after the program's name ("karvex-report: "), and a line end to
// standard error.
void printMessage(std::string_view message);

}  // namespace karvex::report
