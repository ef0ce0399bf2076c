#pragma once
// The find window: a small tool window beside the main window with the text to look for
// and a line that says how the last search went. Enter and F3 look for the next session,
// Shift+F3 for the previous one, Esc closes the window.

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace karvex {

class TFindForm : public QWidget {
  Q_OBJECT

 public:
  explicit TFindForm(QWidget* owner);

  QLineEdit* Edit1 = nullptr;      // the text to find
  QLabel* Label1 = nullptr;        // how the last search went ("" when it just moved on)
  QCheckBox* CheckBox1 = nullptr;  // look in the sessions' raw text instead of their rows

  QString text() const;
  bool inSessionText() const;
  void setStatus(const QString& status);
  QString status() const;

  // Asked to find the next (true) or the previous (false) session.
  std::function<void(bool forward)> OnFind;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace karvex
