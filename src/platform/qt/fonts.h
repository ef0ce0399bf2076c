#pragma once
// Fonts named by the windows, with fallbacks for systems that lack them.

#include <QFont>
#include <QString>

namespace karvex {

// family at a character height of pixelHeight; when the family is missing, a similar one
// that the system has ("MS Sans Serif" falls back to a sans serif face, "Palatino Linotype"
// to a Palatino-like serif, "Courier" to a monospace face).
QFont makeFont(const QString& family, int pixelHeight, bool bold = false);

}  // namespace karvex
