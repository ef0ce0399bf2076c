#pragma once
// The progress window of a load: a pie gauge seen through an elliptical, borderless
// window. LoadSessions creates one per load and destroys it at the end.

#include <QWidget>

namespace karvex {

class TGauge;

class TGaugeForm : public QWidget {
  Q_OBJECT

 public:
  // owner: the main window. The form is a window of its own that stays above it.
  explicit TGaugeForm(QWidget* owner);

  TGauge* Gauge1 = nullptr;

  // Gives the window its elliptical outline.
  void FormCreate();

  // Shows the window, not modal, and returns once the window system has put it on the
  // screen, so that the gauge's own repaints are seen while the load keeps the event loop
  // waiting. Only the window system's events are taken meanwhile; input stays queued.
  void Show();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Over the main window while it is on screen, otherwise in the middle of the screen
  // (the first load runs before the main window appears there).
  void centre();
};

}  // namespace karvex
