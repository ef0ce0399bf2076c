#pragma once
// The raw session viewer: the bytes of one session exactly as the log holds them, in a
// read-only text box above a CLOSE button. Shown modally; its position and size are kept
// in the settings from one run to the next.

#include <QDialog>
#include <optional>

#include "platform/qt/window_frame.h"

class QPlainTextEdit;
class QPushButton;

namespace karvex {

class TForm1 : public QDialog {
  Q_OBJECT

 public:
  // Design geometry (outer frame) before FormCreate applies the stored one.
  static constexpr int DesignLeft = 168;
  static constexpr int DesignTop = 155;
  static constexpr int DesignWidth = 497;
  static constexpr int DesignHeight = 285;
  static constexpr int ButtonHeight = 25;
  // Small enough for any use, large enough to keep the title bar and the CLOSE button.
  static constexpr int MinimumWidth = 120;
  static constexpr int MinimumHeight = 60;

  // Builds the window and runs FormCreate; an error there is reported and the window is
  // created all the same.
  explicit TForm1(QWidget* owner = nullptr);
  ~TForm1() override;

  // Shows the viewer modally until it closes; 2 for any way of closing it.
  int ShowModal() { return exec(); }

  QPushButton* Button1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

  void Button1Click() { close(); }
  void FormKeyPress(char& Key);
  void FormResize();
  void FormCreate();
  void FormClose();

  // The outer frame, in screen coordinates for Left and Top, as the settings hold it.
  // Before the window is framed on the screen its frame is not known and counts as none.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;

 public slots:
  void done(int result) override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Gives the window this outer place and size, moved and sized so that the screen shows it
  // (settings can be edited by hand).
  void placeOnScreen(QPoint corner, QSize size);

  WindowFrame* frame_ = nullptr;  // owned by this window
  // Runs FormKeyPress for a typed character; true when the window closed because of it.
  bool keyPressed(QKeyEvent* event);
};

// The viewer, created by the program entry for the whole run.
extern TForm1* Form1;

}  // namespace karvex
