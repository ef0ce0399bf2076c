#pragma once
// Fonts named by the windows, with fallbacks for systems that lack them.

#include <QFont>
#include <QString>
#include <vector>

namespace karvex {

// family at a character height of pixelHeight; when the family is missing, a similar one
// that the system has ("MS Sans Serif" falls back to a sans serif face, "Palatino Linotype"
// to a Palatino-like serif, "Courier" to a monospace face).
// A bitmap face (Windows' "MS Sans Serif") is left out of the list where the screen's
// pixel ratio is not 1: there it would be drawn at sizes it has no strike of.
QFont makeFont(const QString& family, int pixelHeight, bool bold = false);
QFont makeFont(const QString& family, int pixelHeight, bool bold, qreal pixelRatio);

// Whether the system has family as a face of a few fixed sizes, not a scalable one.
bool isBitmapFace(const QString& family);

// A text and the width it must fit in, in pixels.
struct FitText {
  QString text;
  int width = 0;
};

// font as it is when every text fits its width; otherwise the same face made narrower (the
// texts to no less than 70 % of their width), and only then smaller (to no less than 8
// pixels), so that a substitute face wider than the designed one still shows them whole.
// A bitmap face is never made narrower or smaller: when the texts do not fit it as it is,
// or no size of the face fits, the same is tried with the next families of font's list.
QFont fittingFont(const QFont& font, const std::vector<FitText>& texts);

}  // namespace karvex
