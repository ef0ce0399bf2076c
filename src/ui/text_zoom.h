#pragma once
// The size of the text the user chose with Ctrl+Plus, Ctrl+Minus and Ctrl+0: a percentage
// of the designed sizes, the same for the grid, the raw viewer and the statistics tables,
// stored as TextZoom (100 when absent). At 100 every window is exactly as designed.

#include <QObject>

class QWidget;

namespace karvex {

class TextZoom : public QObject {
  Q_OBJECT

 public:
  // The one zoom of the program, read from the settings on first use.
  static TextZoom& instance();

  int percent() const { return percent_; }
  // One step larger (steps > 0) or smaller, or back to 100 (steps == 0); stores the new
  // value. Past the largest or the smallest step nothing changes.
  void step(int steps);
  // Reads the stored value again (a value that cannot be read, or is no step, gives 100).
  void reload();

  // pixels at the zoom, rounded.
  int scaled(int pixels) const { return (pixels * percent_ + 50) / 100; }

  static constexpr int kSteps[] = {80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

 signals:
  void changed();

 private:
  TextZoom() { reload(); }
  int percent_ = 100;
};

// Ctrl+Plus (and Ctrl+=, the same key without Shift), Ctrl+Minus and Ctrl+0 in window.
void addTextZoomKeys(QWidget* window);

}  // namespace karvex
