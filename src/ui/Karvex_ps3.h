#pragma once
// The About window: the program's name, its author and the author's addresses. A click on
// the e-mail address starts a new message to it in the desktop's mail program.

#include "platform/qt/tool_window.h"

class QLabel;
class QPushButton;

namespace karvex {

class TForm2 : public TToolDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* owner = nullptr);
  ~TForm2() override;

  // Shows the window modally until it closes; 2 for any way of closing it.
  int ShowModal() { return exec(); }

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;  // program and author
  QLabel* Label2 = nullptr;  // "E-Mail:"
  QLabel* Label3 = nullptr;  // network node address
  QLabel* Label4 = nullptr;  // e-mail address, the link
  QPushButton* Button1 = nullptr;

  void Button1Click() { close(); }
  void Label4Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The About window, created by the program entry for the whole run.
extern TForm2* Form2;

}  // namespace karvex
