// Logs read with their rotated files (NAME.1, NAME.2.gz, NAME-YYYYMMDD, ...) as one
// history: the choice per entry of the drop-down list and of Setup's list, and where it is
// stored.

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <string>

#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"
#include "platform/registry.h"
#include "platform/settings_key.h"
#include "ui/Karvex_ps.h"
#include "ui/Karvex_psSetup.h"

namespace karvex {

namespace {

// Tab-separated: a path holds no tab in practice, and a settings text holds one as it is.
constexpr char kRotatedLogs[] = "RotatedLogs";

// A missing key or value gives an empty list, and empty pieces between tabs are dropped. Nothing
// is cached, so each call reads the settings again.
QStringList storedRotatedLogs() {
  TRegistry registry;
  if (!registry.OpenKey(kSettingsKey, false) || !registry.ValueExists(kRotatedLogs)) return {};
  try {
    return QString::fromStdString(registry.ReadString(kRotatedLogs))
        .split('\t', Qt::SkipEmptyParts);
  } catch (const ERegistryException&) {
    return {};  // another type under the name: as if nothing were chosen
  }
}

// An empty list deletes the value instead of writing an empty text. Only a refusal by the settings
// file is reported here; other failures pass to the caller.
void storeRotatedLogs(const QStringList& paths) {
  TRegistry registry;
  if (!registry.OpenKey(kSettingsKey, true)) return;
  try {
    if (paths.isEmpty()) {
      if (registry.ValueExists(kRotatedLogs)) registry.DeleteValue(kRotatedLogs);
    } else {
      registry.WriteString(kRotatedLogs, paths.join('\t').toStdString());
    }
  } catch (const ESettingsNotWritable& e) {
    reportException(e);
  }
}

}  // namespace

bool TKarvex::readsRotatedFiles(const QString& path) const {
  return !path.isEmpty() && storedRotatedLogs().contains(path);
}

// Removing the path before appending it keeps it listed once: with A and B stored, turning A on
// gives B, A.
void TKarvex::setReadsRotatedFiles(const QString& path, bool on) {
  QStringList paths = storedRotatedLogs();
  paths.removeAll(path);
  if (on) paths << path;
  storeRotatedLogs(paths);
  keepRotatedChoicesInStep();
  // Only the log on screen is read again; for another one the choice is just stored.
  if (path == loadedFile_ && path == selectedLogFile()) reloadLog();
}

// Drops choices for logs no longer in the drop-down list, and repeats: stored A, B, A with A and C
// listed becomes A. The drop-down list must be filled first, or every choice would be erased.
void TKarvex::keepRotatedChoicesInStep() {
  const QStringList stored = storedRotatedLogs();
  QStringList kept;
  for (const QString& path : stored)
    if (ComboBox1->findText(path, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0 &&
        !kept.contains(path))
      kept << path;
  if (kept != stored) storeRotatedLogs(kept);
}

void TKarvex::showRotatedChoices(QListWidget& list) const {
  const QStringList stored = storedRotatedLogs();
  for (int i = 0; i < list.count(); ++i)
    TFSetup::setReadsRotatedFiles(*list.item(i), stored.contains(list.item(i)->text()));
}

// Setup's list leaves out the logs of this run, so their stored choices are carried over first.
// The caller must settle runOnly_ beforehand: a log just added in Setup then follows its mark
// there.
void TKarvex::storeRotatedChoices(const QListWidget& list) {
  QStringList paths;
  for (const QString& path : storedRotatedLogs())
    if (runOnly_.contains(path)) paths << path;
  for (int i = 0; i < list.count(); ++i)
    if (TFSetup::readsRotatedFiles(*list.item(i)) && !paths.contains(list.item(i)->text()))
      paths << list.item(i)->text();
  if (paths != storedRotatedLogs()) storeRotatedLogs(paths);
}

QMenu* TKarvex::logListMenu() {
  if (logListMenu_ != nullptr) return logListMenu_;
  logListMenu_ = new QMenu(this);
  QAction* rotated = logListMenu_->addAction("With its rotated files");
  rotated->setCheckable(true);
  rotated->setToolTip(
      "Read this log with its rotated files beside it (NAME.1, NAME.2.gz, NAME-YYYYMMDD, ...), "
      "the oldest first, as one history");
  // The menu is built once, so its entry is brought up to date at each opening. setChecked does
  // not emit triggered, so this stores nothing.
  connect(logListMenu_, &QMenu::aboutToShow, this, [this, rotated] {
    rotated->setEnabled(ComboBox1->currentIndex() >= 0);
    rotated->setChecked(readsRotatedFiles(selectedLogFile()));
  });
  connect(rotated, &QAction::triggered, this,
          [this](bool on) { guarded([&] { setReadsRotatedFiles(selectedLogFile(), on); }); });
  return logListMenu_;
}

}  // namespace karvex
