// The main window's settings: its size and list of logs read at creation, the first-run
// prompt with a dialog of its own, and the Setup button's rewrite of the stored list, with
// the reload of the selected log after it.

#include <sys/stat.h>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <variant>

#include "main_window_fixture.h"
#include "support/modal.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_psSetup.h"

namespace karvex::test {
namespace {

// What the user does in the Setup dialog: deletes rows (by index, in order), types and
// adds paths, then presses Ok or Cancel.
struct DialogAnswer {
  bool ok = true;
  std::vector<int> remove{};
  QStringList add{};
};
DialogAnswer okWith(std::vector<int> remove, QStringList add = {}) {
  return {true, std::move(remove), std::move(add)};
}
DialogAnswer okAdding(QStringList add) {
  return {true, {}, std::move(add)};
}
const DialogAnswer kOk{true};
const DialogAnswer kCancel{false};

struct DialogSeen {
  TFSetup* dialog = nullptr;
  QWidget* owner = nullptr;
  QStringList list;  // ListBox1 as the dialog showed
  QString edit;
};

struct MessageSeen {
  QString text, caption;
  QMessageBox::Icon icon = QMessageBox::Critical;
  QMessageBox::StandardButtons buttons;
  QWidget* owner = nullptr;
};

void answerDialog(TFSetup& dialog, const DialogAnswer& answer) {
  for (const int row : answer.remove) {
    dialog.ListBox1->setCurrentRow(row);
    dialog.Button2->click();
  }
  for (const QString& path : answer.add) {
    dialog.Edit1->setFocus();
    dialog.Edit1->clear();  // whatever it still held
    QTest::keyClicks(dialog.Edit1, path);
    dialog.Button1->click();
  }
  (answer.ok ? dialog.Button3 : dialog.Button4)->click();
}

class SettingsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    logA = writeLog("a.log", logOf({at("10:00:00"), at("11:00:00")}));
    logB = writeLog("b.log", logOf({at("12:00:00")}));
    logC = writeLog("c.log", logOf({at("13:00:00"), at("14:00:00"), at("15:00:00")}));
  }
  void TearDown() override {
    FSetup = nullptr;
    setup.reset();
    MainWindowTest::TearDown();
  }
  // The window as the program entry makes it, with the Setup button's dialog.
  void start() {
    open();
    setup = std::make_unique<TFSetup>();
    FSetup = setup.get();
  }
  QByteArray settingsBytes() const { return settingsRoot.snapshot(); }

  // Every message box is confirmed, every Setup dialog gets dialogAnswer; the order in
  // which they came is kept in shown ("message", "dialog").
  DialogAnswer dialogAnswer = kCancel;
  QStringList shown;
  std::vector<MessageSeen> messages;
  std::vector<DialogSeen> dialogs;
  ModalWatch modals{[this](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      shown << "message";
      messages.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                          box->parentWidget()});
      clickButton(box, "OK");
    } else if (auto* dialog = qobject_cast<TFSetup*>(modal)) {
      shown << "dialog";
      dialogs.push_back(
          {dialog, dialog->parentWidget(), items(*dialog->ListBox1), dialog->Edit1->text()});
      answerDialog(*dialog, dialogAnswer);
    } else {
      shown << modal->objectName();
      modal->close();
    }
  }};

  std::string logA, logB, logC;
  std::unique_ptr<TFSetup> setup;
};

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// --- First start ----------------------------------------------------------------------

struct FirstRunCase {
  const char* name;
  std::vector<std::string> add;  // "a", "b", "c": the test's logs
  bool ok;
  std::vector<std::string> stored;
};
void PrintTo(const FirstRunCase& c, std::ostream* os) {
  *os << c.name;
}

class FirstRunTest : public SettingsTest, public ::testing::WithParamInterface<FirstRunCase> {
 protected:
  QString path(const std::string& which) {
    return QString::fromStdString(which == "a" ? logA : which == "b" ? logB : logC);
  }
};

TEST_P(FirstRunTest, PromptsThenStoresWhatOkGives) {
  const FirstRunCase& c = GetParam();
  DialogAnswer answer{c.ok};
  for (const std::string& which : c.add) answer.add << path(which);
  dialogAnswer = answer;
  // All of it happens while the window is created, before it is on the screen.
  window = std::make_unique<TKarvex>();

  ASSERT_EQ(shown, QStringList({"message", "dialog"}));
  EXPECT_EQ(messages[0].text, "Please set Your log file(s)");
  EXPECT_EQ(messages[0].caption, "Karvex");
  EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(messages[0].owner, nullptr);
  EXPECT_EQ(dialogs[0].owner, window.get());  // the window's own dialog, not FSetup
  EXPECT_TRUE(dialogs[0].list.isEmpty());
  EXPECT_EQ(dialogs[0].edit, "");
  EXPECT_TRUE(window->findChildren<TFSetup*>().isEmpty());  // freed before the load

  QStringList expected;
  for (const std::string& which : c.stored) expected << path(which);
  EXPECT_EQ(storedList(), expected);
  EXPECT_FALSE(settingsRoot.exists("Log" + std::to_string(expected.size())));
  EXPECT_EQ(items(*window->ComboBox1), expected);
  EXPECT_EQ(window->ComboBox1->currentIndex(), expected.isEmpty() ? -1 : 0);
  EXPECT_EQ(window->loadedFile(), expected.isEmpty() ? QString() : expected.front());
  // The size has no stored value yet (and the frame is not known before the first show).
  EXPECT_EQ(window->outerWidth(), 423);
  EXPECT_EQ(window->outerHeight(), 329);
  EXPECT_TRUE(settingsRoot.keyExists());  // the key is created even when nothing is stored
  window.reset();

  // The next start asks again exactly when nothing was stored.
  shown.clear();
  dialogAnswer = kCancel;
  window = std::make_unique<TKarvex>();
  EXPECT_EQ(shown, expected.isEmpty() ? QStringList({"message", "dialog"}) : QStringList());
  EXPECT_EQ(items(*window->ComboBox1), expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, FirstRunTest,
                         ::testing::Values(FirstRunCase{"OkWithTwo", {"b", "a"}, true, {"b", "a"}},
                                           FirstRunCase{"OkWithOne", {"c"}, true, {"c"}},
                                           FirstRunCase{"Cancel", {"a", "b"}, false, {}},
                                           FirstRunCase{"OkEmpty", {}, true, {}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsTest, AnEmptyFirstEntryCountsAsNoList) {
  settingsRoot.writeString("Log0", "");
  settingsRoot.writeString("Log1", logA);
  window = std::make_unique<TKarvex>();
  EXPECT_EQ(shown, QStringList({"message", "dialog"}));
  EXPECT_TRUE(items(*window->ComboBox1).isEmpty());
}

#ifndef _WIN32  // the settings file; the registry has none to damage or make read-only
// --- Settings that cannot be stored --------------------------------------------------

// A settings file that cannot be written, whatever the reason: the user is told once what
// is wrong with it and where it is, the log chosen at the prompt is loaded all the same,
// and neither the Setup button nor the closes of the viewer and the window write to it
// or say more.
struct UnusableCase {
  const char* name;
  std::function<void(const QString& file)> make;
  QString cause;  // follows the file's name in the one message
};
void PrintTo(const UnusableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnusableSettingsTest : public SettingsTest,
                             public ::testing::WithParamInterface<UnusableCase> {
 protected:
  // Type, mode and, for a regular file, the bytes; a FIFO is never opened.
  QByteArray fingerprint() const {
    const QFileInfo info(settingsFile());
    QByteArray print = QByteArray::number(info.isFile()) + QByteArray::number(info.isSymLink()) +
                       QByteArray::number(int(info.permissions()));
    return info.isFile() ? print + settingsBytes() : print;
  }
};

void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

const QByteArray kSettingsHead =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n";

TEST_P(UnusableSettingsTest, OneMessageAndTheChosenLogIsLoaded) {
  const UnusableCase& c = GetParam();
  QDir().mkpath(QFileInfo(settingsFile()).path());
  c.make(settingsFile());
  const QByteArray before = fingerprint();

  dialogAnswer = okAdding({q(logA)});
  window = std::make_unique<TKarvex>();
  EXPECT_EQ(shown, QStringList({"message", "dialog"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(settingsFile() + " " + c.cause)) << errors[0].toStdString();
  EXPECT_EQ(items(*window->ComboBox1), QStringList{q(logA)});
  EXPECT_EQ(window->ComboBox1->currentIndex(), 0);
  EXPECT_EQ(window->loadedFile(), q(logA));
  EXPECT_EQ(window->List1->RowCount(), 3);  // a's two sessions

  // What the user changes still holds for this run.
  setup = std::make_unique<TFSetup>();
  FSetup = setup.get();
  dialogAnswer = okWith({0}, {q(logB)});
  window->bSetup->click();
  EXPECT_EQ(items(*window->ComboBox1), QStringList{q(logB)});
  EXPECT_EQ(window->loadedFile(), q(logB));
  {
    TForm1 viewer;
    viewer.ShowModal();  // closed by the watch: its geometry is not stored either
  }
  window->close();
  EXPECT_FALSE(window->isVisible());

  EXPECT_EQ(errors.size(), 1u) << errors.back().toStdString();
  EXPECT_EQ(fingerprint(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableSettingsTest,
    ::testing::Values(
        UnusableCase{"Damaged",
                     [](const QString& f) { writeBytes(f, "this is not a settings file\n[\n"); },
                     "is damaged (line 1:"},
        UnusableCase{"NotUtf8",
                     [](const QString& f) {
                       writeBytes(f, kSettingsHead + "\"Log0\"=\"/logs/caf\xE9.log\"\n");
                     },
                     "is damaged (line 4: a text that is not UTF-8)"},
        UnusableCase{"Fifo",
                     [](const QString& f) { ASSERT_EQ(::mkfifo(f.toLocal8Bit(), 0600), 0); },
                     "is damaged (it is a FIFO, not a file)"},
        UnusableCase{"LargerThan16MB",
                     [](const QString& f) {
                       writeBytes(f, kSettingsHead + "; " + QByteArray(16 << 20, 'x') + "\n");
                     },
                     "is damaged (it is larger than 16 MB)"},
        // Readable, so the message comes with the first write, the prompt's.
        UnusableCase{"ReadOnly",
                     [](const QString& f) {
                       writeBytes(f, kSettingsHead + "; no logs yet\n");
                       QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup);
                     },
                     "is read-only"}),
    [](const auto& p) { return std::string(p.param.name); });
#endif

// --- Reading the stored list and size -------------------------------------------------

using Stored = std::map<std::string, std::variant<std::int32_t, std::string>>;

struct ReadCase {
  const char* name;
  std::function<Stored(const std::string& a, const std::string& b)> stored;
  std::function<QStringList(const std::string& a, const std::string& b)> list;
  QSize size;  // outer
  std::vector<QString> errors;
  int selected;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadTest : public SettingsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, ReadsTheSizeAndTheListUpToTheFirstGap) {
  const ReadCase& c = GetParam();
  for (const auto& [name, value] : c.stored(logA, logB)) {
    if (const auto* number = std::get_if<std::int32_t>(&value))
      settingsRoot.writeInteger(name, *number);
    else
      settingsRoot.writeString(name, std::get<std::string>(value));
  }
  window = std::make_unique<TKarvex>();  // not shown: the size is the stored one, unframed
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(items(*window->ComboBox1), c.list(logA, logB));
  EXPECT_EQ(QSize(window->outerWidth(), window->outerHeight()), c.size);
  EXPECT_EQ(errors, c.errors);
  EXPECT_EQ(window->ComboBox1->currentIndex(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, ReadTest,
    ::testing::Values(
        ReadCase{"BothSizes",
                 [](auto& a, auto&) {
                   return Stored{{"LRHeight", 400}, {"LRWidth", 600}, {"Log0", a}};
                 },
                 [](auto& a, auto&) { return QStringList{q(a)}; },
                 {600, 400},
                 {},
                 0},
        ReadCase{"HeightOnly",
                 [](auto& a, auto&) {
                   return Stored{{"LRHeight", 400}, {"Log0", a}};
                 },
                 [](auto& a, auto&) { return QStringList{q(a)}; },
                 {423, 329},
                 {},
                 0},
        ReadCase{"WidthAsText",
                 [](auto& a, auto&) {
                   return Stored{{"LRHeight", 400}, {"LRWidth", std::string("600")}, {"Log0", a}};
                 },
                 [](auto& a, auto&) { return QStringList{q(a)}; },
                 {423, 329},
                 {},
                 0},
        ReadCase{"HeightAsText",
                 [](auto& a, auto&) {
                   return Stored{{"LRHeight", std::string("400")}, {"LRWidth", 600}, {"Log0", a}};
                 },
                 [](auto& a, auto&) { return QStringList{q(a)}; },
                 {423, 329},
                 {},
                 0},
        // Log3 is an integer: reading it would fail, so no error shows it was never read.
        ReadCase{"GapBeforeLog3",
                 [](auto& a, auto& b) {
                   return Stored{{"Log0", a}, {"Log1", b}, {"Log3", 7}};
                 },
                 [](auto& a, auto& b) {
                   return QStringList{q(a), q(b)};
                 },
                 {423, 329},
                 {},
                 0},
        ReadCase{"ElevenInNumericOrder",
                 [](auto& a, auto&) {
                   Stored s;
                   for (int i = 0; i <= 10; ++i)
                     s["Log" + std::to_string(i)] =
                         i == 0 ? a : "/logs/" + std::to_string(i) + ".log";
                   return s;
                 },
                 [](auto& a, auto&) {
                   QStringList l{q(a)};
                   for (int i = 1; i <= 10; ++i) l << QString("/logs/%1.log").arg(i);
                   return l;
                 },
                 {423, 329},
                 {},
                 0},
        // An entry of another type ends the settings there: no prompt, nothing selected,
        // and the window's creation ends before any load.
        ReadCase{"EntryOfAnotherType",
                 [](auto& a, auto& b) {
                   return Stored{{"Log0", a}, {"Log1", 5}, {"Log2", b}};
                 },
                 [](auto& a, auto&) { return QStringList{q(a)}; },
                 {423, 329},
                 {"Invalid data type for 'Log1'"},
                 -1}),
    [](const auto& p) { return std::string(p.param.name); });

// --- The Setup button -----------------------------------------------------------------

struct SetupCase {
  const char* name;
  DialogAnswer answer;
  std::vector<int> stored;  // the test's logs by index: 0 a, 1 b, 2 c, 3 d, 4 e
  QString loaded;           // "first": the first stored entry; "": the one before
};
void PrintTo(const SetupCase& c, std::ostream* os) {
  *os << c.name;
}

class SetupButtonTest : public SettingsTest, public ::testing::WithParamInterface<SetupCase> {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    logD = writeLog("d.log", logOf({at("16:00:00")}));
    all = {q(logA), q(logB), q(logC), q(logD), "/nowhere/e.log"};
  }
  std::string logD;
  QStringList all;
};

TEST_P(SetupButtonTest, OkRewritesTheStoredListAndCancelLeavesIt) {
  const SetupCase& c = GetParam();
  writeSettings({logA, logB, logC});
  start();
  const QByteArray before = settingsBytes();
  ASSERT_EQ(window->loadedFile(), q(logA));

  DialogAnswer answer = c.answer;
  for (QString& path : answer.add) path = all[path.toInt()];
  dialogAnswer = answer;
  // Left in the edit when the dialog was last closed.
  FSetup->Edit1->setText("/half/typed.log");
  window->bSetup->click();

  ASSERT_EQ(shown, QStringList({"dialog"}));
  EXPECT_EQ(dialogs[0].dialog, FSetup);
  EXPECT_EQ(dialogs[0].list, QStringList({q(logA), q(logB), q(logC)}));
  EXPECT_EQ(dialogs[0].edit, "/half/typed.log");
  QStringList expected;
  for (const int i : c.stored) expected << all[i];
  EXPECT_EQ(storedList(), expected);
  // Nothing stays behind the list, whatever was stored before.
  for (qsizetype i = expected.size(); i < 6; ++i)
    EXPECT_FALSE(settingsRoot.exists("Log" + std::to_string(i))) << i;
  if (!c.answer.ok) {
    EXPECT_EQ(settingsBytes(), before);
  }
  EXPECT_EQ(items(*window->ComboBox1), expected);
  EXPECT_EQ(window->ComboBox1->currentIndex(), expected.isEmpty() ? -1 : 0);
  EXPECT_EQ(window->loadedFile(), c.loaded == "first" ? expected.front() : q(logA));
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SetupButtonTest,
    ::testing::Values(SetupCase{"OkUnchanged", kOk, {0, 1, 2}, "first"},
                      SetupCase{"DeleteTheLast", okWith({2}), {0, 1}, "first"},
                      SetupCase{"DeleteEverything", okWith({0, 0, 0}), {}, ""},
                      SetupCase{"AddTwo", okAdding({"3", "4"}), {0, 1, 2, 3, 4}, "first"},
                      SetupCase{"NewFirstEntry", okWith({0}), {1, 2}, "first"},
                      SetupCase{"Cancel", DialogAnswer{false, {0}, {"3"}}, {0, 1, 2}, "first"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsTest, TheRemovalStopsAtTheFirstAbsentValue) {
  writeSettings({logA, logB});
  settingsRoot.writeString("Log3", "/behind/a/gap.log");
  start();
  dialogAnswer = okWith({1});
  window->bSetup->click();
  ASSERT_EQ(shown, QStringList({"dialog"}));
  EXPECT_EQ(storedList(), QStringList{q(logA)});
  EXPECT_FALSE(settingsRoot.exists("Log1"));
  EXPECT_FALSE(settingsRoot.exists("Log2"));
  EXPECT_EQ(settingsRoot.text("Log3"), "/behind/a/gap.log");
}

TEST_F(SettingsTest, CancelAfterTheSecondLogWasPickedSelectsAndLoadsTheFirst) {
  writeSettings({logA, logB});
  start();
  pickNextLog();
  ASSERT_EQ(window->ComboBox1->currentIndex(), 1);
  ASSERT_EQ(window->loadedFile(), q(logB));
  ASSERT_EQ(window->List1->RowCount(), 2);  // b's one session
  const QByteArray before = settingsBytes();

  GaugeWatch loads;
  dialogAnswer = kCancel;
  window->bSetup->click();

  ASSERT_EQ(shown, QStringList({"dialog"}));
  EXPECT_EQ(settingsBytes(), before);
  EXPECT_EQ(items(*window->ComboBox1), QStringList({q(logA), q(logB)}));
  EXPECT_EQ(window->ComboBox1->currentIndex(), 0);
  // The grid follows the selection, so the viewer reads the file the grid shows.
  EXPECT_EQ(window->loadedFile(), q(logA));
  EXPECT_EQ(window->List1->RowCount(), 3);
  EXPECT_EQ(loads.shown, 1);
}

TEST_F(SettingsTest, TheGridIsLeftAloneWhenItAlreadyShowsTheSelectedLog) {
  writeSettings({logA, logB});
  start();
  GaugeWatch loads;
  for (const bool ok : {true, false}) {
    dialogAnswer = DialogAnswer{ok};
    window->bSetup->click();
  }
  EXPECT_EQ(shown, QStringList({"dialog", "dialog"}));
  EXPECT_EQ(loads.shown, 0);
  EXPECT_EQ(window->loadedFile(), q(logA));
}

// The key removed while the program runs: the first write fails, and with nothing to write
// the removals find nothing and the handler ends without an error. Either way the list was
// cleared before the writes.
struct RemovedKeyCase {
  const char* name;
  DialogAnswer answer;
  std::vector<QString> errors;
};
void PrintTo(const RemovedKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class RemovedKeyTest : public SettingsTest, public ::testing::WithParamInterface<RemovedKeyCase> {};

TEST_P(RemovedKeyTest, OkLeavesTheListEmptyAndStoresNothing) {
  writeSettings({logA, logB});
  start();
  settingsRoot.removeKey();
  dialogAnswer = GetParam().answer;
  window->bSetup->click();
  ASSERT_EQ(shown, QStringList({"dialog"}));
  EXPECT_EQ(errors, GetParam().errors);
  EXPECT_TRUE(items(*window->ComboBox1).isEmpty());
  EXPECT_EQ(window->ComboBox1->currentIndex(), -1);
  EXPECT_FALSE(settingsRoot.keyExists());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RemovedKeyTest,
    ::testing::Values(RemovedKeyCase{"TwoEntries", kOk, {"Failed to set data for 'Log0'"}},
                      RemovedKeyCase{"NoEntries", okWith({0, 0}), {}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace karvex::test
