// Setup's Ok stores the new list as one change of the settings file: one replace of it,
// however long the list, so a kill leaves the old list or the new one, never a mix.

#include <sys/inotify.h>
#include <unistd.h>

#include <QFileInfo>
#include <QPushButton>
#include <cstring>

#include "main_window_fixture.h"
#include "ui/Karvex_psSetup.h"

namespace karvex::test {
namespace {

// How many times the file was written while act ran: each write makes a new temporary
// file beside it (".NAME.XXXXXX") and renames it over the file. The temporaries are
// counted, as their names differ (the renames would be merged into one event).
int replacesWhile(const QString& file, const std::function<void()>& act) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  const QFileInfo info(file);
  inotify_add_watch(fd, info.absolutePath().toLocal8Bit().constData(), IN_CREATE);
  act();
  int count = 0;
  alignas(inotify_event) char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      if (event.len > 0 && QString::fromLocal8Bit(buffer + at + sizeof event)
                               .startsWith("." + info.fileName() + "."))
        ++count;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  ::close(fd);
  return count;
}

using SetupListWriteTest = MainWindowTest;

TEST_F(SetupListWriteTest, OkWithTheFirstOfManyEntriesDeletedIsOneWrite) {
  std::vector<std::string> logs{writeLog("first.log", logOf({at("10:00:00")}))};
  for (int i = 1; i < 500; ++i) logs.push_back("/logs/" + std::to_string(i) + ".log");
  writeSettings(logs);
  open();
  const auto setup = std::make_unique<TFSetup>();
  FSetup = setup.get();
  const ModalWatch watch([](QWidget* modal) {
    if (auto* dialog = qobject_cast<TFSetup*>(modal)) {
      dialog->ListBox1->setCurrentRow(0);
      dialog->Button2->click();  // delete
      dialog->Button3->click();  // Ok
    } else {
      modal->close();
    }
  });
  // The first entry now names a log that is not there: the load that follows says so.
  const int replaces =
      replacesWhile(settingsFile(), [&] { guarded([&] { window->bSetupClick(); }); });
  FSetup = nullptr;
  EXPECT_EQ(replaces, 1) << settingsFile().toStdString();
  const QStringList stored = storedList();
  ASSERT_EQ(stored.size(), 499);
  EXPECT_EQ(stored.front().toStdString(), "/logs/1.log");
  EXPECT_EQ(stored.back().toStdString(), "/logs/499.log");
  EXPECT_FALSE(settingsRoot.text("Log499").has_value());
}

// The first-run prompt's list is stored the same way: one replace for all its entries.
TEST_F(SetupListWriteTest, TheFirstRunPromptsListIsOneWrite) {
  writeSettings({});  // the key is there: only the list is written
  const std::string first = writeLog("first.log", logOf({at("10:00:00")}));
  QStringList entries{QString::fromStdString(first)};
  for (int i = 1; i < 300; ++i) entries << "/logs/" + QString::number(i) + ".log";
  const ModalWatch watch([&](QWidget* modal) {
    if (auto* dialog = qobject_cast<TFSetup*>(modal)) {
      dialog->ListBox1->addItems(entries);
      dialog->Button3->click();  // Ok
    } else {
      modal->close();  // the prompt's message
    }
  });
  const int replaces = replacesWhile(
      settingsFile(), [&] { guarded([&] { window = std::make_unique<TKarvex>(); }); });
  EXPECT_EQ(replaces, 1) << settingsFile().toStdString();
  EXPECT_EQ(storedList(), entries);
  EXPECT_EQ(window->ComboBox1->count(), 300);
}

}  // namespace
}  // namespace karvex::test
