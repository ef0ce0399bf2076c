#pragma once
// Helpers for tests of windows: answering modal windows from a timer, grabbing a widget's
// picture and reading its pixels.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace karvex::test {

// Polls for a modal window from a timer (start it before the code that opens the window);
// when one shows and has become the active window, runs action on it once. After timeoutMs without
// a modal window the timer gives up and action never runs, so a test should record that action ran.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// Clicks the button of window whose text, without its mnemonic ampersand, is text. Returns
// false when there is no such button.
bool clickButton(QWidget* window, const QString& text);

// The widget as it paints itself now, one image pixel per widget pixel.
QImage grab(QWidget* widget);

// The colour of one pixel (no alpha).
QColor pixel(const QImage& image, int x, int y);
// How many pixels inside rect have exactly colour.
int countPixels(const QImage& image, const QRect& rect, const QColor& colour);
// Whether every pixel inside rect has colour.
bool allPixels(const QImage& image, const QRect& rect, const QColor& colour);

}  // namespace karvex::test
