/*
 * Keeps one program-wide text percentage, loads it from the settings and moves it along kSteps.
 * The shortcuts call step, which emits changed before it stores the value, so listeners have the
 * new size even if storing fails. reload emits too, but writes nothing.
 */
#include "ui/text_zoom.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <iterator>

#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"
#include "platform/registry.h"
#include "platform/settings_key.h"

namespace karvex {

namespace {

constexpr const char* kTextZoomValue = "TextZoom";

}  // namespace

TextZoom& TextZoom::instance() {
  static TextZoom* zoom = new TextZoom();  // lives as long as the program
  return *zoom;
}

void TextZoom::reload() {
  int stored = 100;
  try {
    TRegistry registry;
    if (registry.OpenKey(kSettingsKey, false) && registry.ValueExists(kTextZoomValue))
      stored = registry.ReadInteger(kTextZoomValue);
  } catch (const ERegistryException&) {
    // A value of another type reads as none.
  }
  // Keeps percent_ a member of kSteps, which step relies on to find its place; a stored 105
  // becomes 100.
  if (std::find(std::begin(kSteps), std::end(kSteps), stored) == std::end(kSteps)) stored = 100;
  if (stored == percent_) return;
  percent_ = stored;
  emit changed();
}

void TextZoom::step(int steps) {
  const int* at = std::find(std::begin(kSteps), std::end(kSteps), percent_);
  // From 100, one step up gives 110 and one down 90; at 300 or 80 next stays percent_, so nothing
  // is emitted or stored.
  int next = 100;
  if (steps > 0 && at + 1 < std::end(kSteps)) next = *(at + 1);
  if (steps > 0 && at + 1 >= std::end(kSteps)) next = percent_;
  if (steps < 0) next = at > std::begin(kSteps) ? *(at - 1) : percent_;
  if (next == percent_) return;
  percent_ = next;
  emit changed();
  TRegistry registry;
  registry.OpenKey(kSettingsKey, true);
  registry.WriteInteger(kTextZoomValue, percent_);
}

void addTextZoomKeys(QWidget* window) {
  const struct {
    QKeySequence key;
    int steps;
  } keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Plus), 1},
              {QKeySequence(Qt::CTRL | Qt::Key_Equal), 1},
              {QKeySequence(Qt::CTRL | Qt::Key_Minus), -1},
              {QKeySequence(Qt::CTRL | Qt::Key_0), 0}};
  for (const auto& k : keys) {
    auto* shortcut = new QShortcut(k.key, window);
    shortcut->setContext(Qt::WindowShortcut);
    // With window as the context object, the connection ends when window is destroyed, while the
    // zoom lives on.
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [steps = k.steps] { guarded([&] { TextZoom::instance().step(steps); }); });
  }
}

}  // namespace karvex
