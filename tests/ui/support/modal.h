#pragma once
// Helpers for tests of windows: answering modal windows, grabbing a widget's picture and
// reading its pixels.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace karvex::test {

// Answers every modal window that shows while the watch lives, from the event loop that the
// window's own modal loop runs, once the window is active (keys and mnemonics reach only
// the active window; a busy machine activates it some time after it shows). Unlike a
// polling timer, it never outlives its test, so a window that a test expects not to appear
// costs no wait and cannot be answered by a previous test's handler. A test that expects a
// window records that the answer ran.
class ModalWatch : public QObject {
 public:
  explicit ModalWatch(std::function<void(QWidget*)> answer);
  ~ModalWatch() override;
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  // How many modal windows have shown.
  int shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void answerOnceActive(const QPointer<QWidget>& window, int delayMs, int triesLeft);

  std::function<void(QWidget*)> answer_;
  int shown_ = 0;
};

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
