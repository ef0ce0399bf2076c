#pragma once
// Text from a log, a file name or the settings is data, never markup. Qt takes a text
// that looks like HTML for rich text wherever it is not told otherwise: a remote system's
// "<a href=...>" would become a link and "<img src=...>" a local picture. Labels and
// message boxes are told (Qt::PlainText); tooltips and window titles have no such switch,
// so their texts go through these.

#include <QString>

namespace karvex {

// A tooltip that shows text as it is, markup included.
QString plainToolTip(const QString& text);

// A window title that shows text as it is: a title treats "[*]" as the place of its
// modified mark and drops it.
QString plainTitle(const QString& text);

}  // namespace karvex

namespace karvex {

// text with every bidirectional control and zero-width character written as "<U+XXXX>".
QString visibleControls(const QString& text);

}  // namespace karvex
