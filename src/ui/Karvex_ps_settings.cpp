// The main window's settings handlers (its size, the list of log files, the first-run
// prompt, the Setup button) and the handlers that open the raw viewer and the About window.

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/log_change.h"
#include "log/session_bytes.h"
#include "log/session_index.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/qt/app_errors.h"
#include "platform/qt/message_box.h"
#include "platform/qt/string_grid.h"
#include "platform/registry.h"
#include "ui/Karvex_ps.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_ps3.h"
#include "ui/Karvex_psSetup.h"
#include "ui/settings_key.h"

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
        bool stored = true;
        for (int place = 0; place < setup->ListBox1->count(); ++place) {
          const QString path = setup->ListBox1->item(place)->text();
          ComboBox1->addItem(path);
          if (stored)
            stored = storing([&] { registry.WriteString(logValueName(place), toSettings(path)); });
        }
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

  if (FSetup->ShowModal() == TFSetup::mrOk) {
    TRegistry registry;
    ComboBox1->clear();
    registry.OpenKey(kSettingsKey, false);
    fillingList(*ComboBox1, [&] {
      const int n = FSetup->ListBox1->count();
      bool stored = true;
      for (int place = 0; place < n; ++place) {
        const QString path = FSetup->ListBox1->item(place)->text();
        if (stored)
          stored = storing([&] { registry.WriteString(logValueName(place), toSettings(path)); });
        ComboBox1->addItem(path);
      }
      for (int place = n; stored && registry.DeleteValue(logValueName(place)); ++place) {
      }
    });
    // Logs of this run stay listed; one the user added in Setup is stored now.
    const QStringList stillRunOnly = std::exchange(runOnly_, {});
    if (!stillRunOnly.isEmpty()) joinRunOnly(stillRunOnly);
  }

  ComboBox1->setCurrentIndex(0);

  // The grid and the raw viewer must speak of the same file: when the selection now names
  // another log than the one shown, it is loaded as a change of selection loads it.
  if (ComboBox1->currentIndex() >= 0 && selectedLogFile() != LoadedFile()) ComboBox1Change();
}

void TKarvex::StoreSize() {
  TRegistry registry;
  registry.OpenKey(kSettingsKey, false);
  registry.WriteInteger("LRWidth", outerWidth());
  registry.WriteInteger("LRHeight", outerHeight());
}

void TKarvex::Button1Click() {
  // The row's own session, also when a filter shows only some of them.
  const auto k = rowMap_.sessionOf(static_cast<std::size_t>(std::max(List1->Selection().Top, 0)));
  if (!k || *k >= sessionCount(FOffsets) || !logFile_) return;

  // The offsets speak of the file as it was indexed: another file under the name, or the
  // same one cut short, would show another text for the row without a word.
  if (const LogChange change = logChangeSince(*logFile_, FOffsets.back());
      change != LogChange::None) {
    offerReload(change);
    return;
  }
  const Offset start = FOffsets[*k];
  const auto len = static_cast<std::size_t>(FOffsets[*k + 1] - start);
  // The text ends at the first zero byte, wherever it lies; nothing after it is kept.
  const std::string text =
      readSessionText([this](Offset at, char* buffer,
                             std::size_t count) { return logFile_->ReadAt(at, buffer, count); },
                      start, len);
  Form1->Memo1->setPlainText(logText(text));
  Form1->ShowModal();
}

bool TKarvex::offerReload(LogChange change) {
  const QString what =
      change == LogChange::Shorter ? QString("became shorter") : QString("was replaced or removed");
  const QString text =
      "The log file " + loadedFile_ + " " + what + " after it was loaded.\n\nLoad it again?";
  if (MessageBoxA(this, text, "Karvex", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  ComboBox1Change();
  return true;
}

void TKarvex::List1KeyPress(char& Key) {
  if (Key == '\r' || Key == ' ') Button1Click();
}

void TKarvex::Image1Click() {
  Form2->ShowModal();
}

}  // namespace karvex
