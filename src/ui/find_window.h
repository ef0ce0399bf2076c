#pragma once
// The find window: a small tool window beside the main window with the text to look for,
// how to read it, and a line that says how the last search went. Enter and F3 look for the
// next session, Shift+F3 for the previous one, Esc closes the window.

#include <QString>
#include <QWidget>
#include <functional>

#include "text/session_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace karvex {

// What the find window asks for: its text, and whether that is a regular expression and
// whether its letters' case counts. Two searches for equal queries find the same sessions.
struct TextQuery {
  QString text;
  bool regex = false;
  bool matchCase = false;
  bool operator==(const TextQuery&) const = default;
  text::SearchQuery toSearch() const {
    return {.text = text.toStdString(), .regex = regex, .matchCase = matchCase};
  }
};

class TFindForm : public QWidget {
  Q_OBJECT

 public:
  explicit TFindForm(QWidget* owner);

  QLineEdit* Edit1 = nullptr;      // the text to find
  QLabel* Label1 = nullptr;        // how the last search went ("" when it just moved on)
  QCheckBox* CheckBox1 = nullptr;  // look in the sessions' raw text instead of their rows
  QCheckBox* CheckBox2 = nullptr;  // the text is a regular expression
  QCheckBox* CheckBox3 = nullptr;  // a letter matches only in its own case

  QString text() const;
  TextQuery query() const;
  bool inSessionText() const;
  void setStatus(const QString& status);
  QString status() const;

  // Asked to find the next (true) or the previous (false) session.
  std::function<void(bool forward)> OnFind;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  static constexpr int Width = 280;
  static constexpr int Margin = 6;
  // Makes the window as tall as its status needs.
  void fitStatus();
};

// What the find window says of a pattern that is not valid: the pattern as typed, and the
// reason the regular expression engine gives, with where in the pattern (0-based) it lies.
QString invalidPatternMessage(const QString& pattern, const QString& reason, long long at);

}  // namespace karvex
