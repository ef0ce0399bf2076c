// The main window's settings handlers: its size, the list of log files, the first-run
// prompt, the Setup button.

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/message_box.h"
#include "platform/registry.h"
#include "platform/settings_key.h"
#include "ui/Karvex_ps.h"
#include "ui/Karvex_psSetup.h"

namespace karvex {

namespace {

constexpr int kDefaultHeight = 329;
constexpr int kDefaultWidth = 423;

std::string logValueName(int place) {
  return "Log" + std::to_string(place);
}

QString fromSettings(const std::string& text) {
  return QString::fromStdString(text);
}
std::string toSettings(const QString& text) {
  return text.toStdString();
}
std::vector<std::string> toSettings(const QStringList& texts) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(texts.size()));
  for (const QString& text : texts) out.push_back(toSettings(text));
  return out;
}

// A write that the settings file refuses for its own sake (damaged, read-only, not a
// file): the cause is named once a run, and what the user chose still holds for this run,
// unstored. False when it was refused; other failures pass on as the registry raises them.
template <class F>
bool storing(F&& write) {
  try {
    std::forward<F>(write)();
    return true;
  } catch (const ESettingsNotWritable& e) {
    reportException(e);
    return false;
  }
}

// Filling the drop-down list from code selects its first entry as a side effect; when a
// handler fails half-way, the list keeps its entries but none of them counts as selected.
template <class F>
void fillingList(QComboBox& list, F&& fill) {
  try {
    std::forward<F>(fill)();
  } catch (...) {
    list.setCurrentIndex(-1);
    throw;
  }
}

QStringList items(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

}  // namespace

void TKarvex::LoadSettings() {
  // The first-run dialog; the application-wide one does not exist yet.
  auto setup = std::make_unique<TFSetup>(this);

  TRegistry registry;
  registry.OpenKey(kSettingsKey, true);
  // A damaged settings file is named once, then treated as a key that cannot be opened;
  // the writes it refuses later in this run say nothing more.
  if (!registry.OpenError().empty()) reportErrorOnce(fromSettings(registry.OpenError()));

  try {
    setOuterHeight(registry.ReadInteger("LRHeight"));
    setOuterWidth(registry.ReadInteger("LRWidth"));
  } catch (const ERegistryException&) {
    setOuterHeight(kDefaultHeight);
    setOuterWidth(kDefaultWidth);
  }
  fitOuterSizeToScreen();

  fillingList(*ComboBox1, [&] {
    for (int place = 0;; ++place) {
      const std::string path = registry.ReadString(logValueName(place));
      if (path.empty()) break;
      ComboBox1->addItem(fromSettings(path));
    }

    // Logs named on the command line are something to show: no prompt for them.
    if (ComboBox1->count() == 0 && openedFiles_.isEmpty()) {
      MessageBoxA(nullptr, "Please set Your log file(s)", "Karvex", MB_OK);
      if (setup->ShowModal() == TFSetup::mrOk) {
        ComboBox1->clear();
        const QStringList paths = items(*setup->ListBox1);
        const std::vector<std::string> texts = toSettings(paths);
        // One write of Log0, Log1, ..., as Setup's Ok; the values past them stay. A failure
        // that is not the settings file's own ends the handler with the list empty.
        const bool stored = texts.empty() || storing([&] {
                              registry.WriteStringList("Log", texts, TRegistry::ListTail::Keep);
                            });
        ComboBox1->addItems(paths);
        if (stored) storeRotatedChoices(*setup->ListBox1);
      }
    }
  });
  registry.CloseKey();
  setup.reset();

  // Set from code: raises no change notification, the caller loads the log itself.
  ComboBox1->setCurrentIndex(0);
}

void TKarvex::bSetupClick() {
  FSetup->ListBox1->clear();
  // The dialog edits the stored list; a log opened for this run is not in it.
  for (int i = 0; i < ComboBox1->count(); ++i)
    if (!runOnly_.contains(ComboBox1->itemText(i)))
      FSetup->ListBox1->addItem(ComboBox1->itemText(i));
  showRotatedChoices(*FSetup->ListBox1);
  const bool shownWithRotated = readsRotatedFiles(loadedFile());

  if (FSetup->ShowModal() == TFSetup::mrOk) {
    TRegistry registry;
    ComboBox1->clear();
    registry.OpenKey(kSettingsKey, false);
    fillingList(*ComboBox1, [&] {
      const QStringList paths = items(*FSetup->ListBox1);
      const std::vector<std::string> texts = toSettings(paths);
      // One write of the whole list: Log0, Log1, ... and the removal of those past it. A
      // failure that is not the settings file's own ends the handler with the list empty.
      storing([&] { registry.WriteStringList("Log", texts); });
      ComboBox1->addItems(paths);
    });
    // Logs of this run stay listed; one the user added in Setup is stored now.
    const QStringList stillRunOnly = std::exchange(runOnly_, {});
    if (!stillRunOnly.isEmpty()) joinRunOnly(stillRunOnly);
    storeRotatedChoices(*FSetup->ListBox1);
    keepRotatedChoicesInStep();
  }

  ComboBox1->setCurrentIndex(0);

  // The grid and the raw viewer must speak of the same file: when the selection now names
  // another log than the one shown, it is loaded as a change of selection loads it; so is
  // the one shown when it is now read with its rotated files, or no longer.
  if (ComboBox1->currentIndex() >= 0 &&
      (selectedLogFile() != loadedFile() ||
       readsRotatedFiles(selectedLogFile()) != shownWithRotated)) {
    focusGridAfterLoad_ = true;
    ComboBox1Change();
  }
}

void TKarvex::storeSize() {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, false);
  registry.WriteInteger("LRWidth", outerWidth());
  registry.WriteInteger("LRHeight", outerHeight());
}

}  // namespace karvex
