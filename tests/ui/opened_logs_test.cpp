// Logs opened from outside the settings: named on the command line or dropped on the
// window. They are shown at once, listed for this run only, and stored only when the user
// adds them in Setup.

#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "main_window_fixture.h"
#include "support/modal.h"
#include "ui/Karvex_psSetup.h"
#include "ui/command_line.h"

namespace karvex::test {
namespace {

class OpenedLogsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // As the window writes paths: with the system's separators (backslashes on Windows).
    const auto native = [](const std::string& path) {
      return QDir::toNativeSeparators(QString::fromStdString(path));
    };
    logA = native(writeLog("a.log", logOf({at("10:00:00"), at("11:00:00")})));
    logB = native(writeLog("b.log", logOf({at("12:00:00")})));
    logC = native(writeLog("c.log", logOf({at("13:00:00"), at("14:00:00"), at("15:00:00")})));
  }
  void TearDown() override {
    FSetup = nullptr;
    setup.reset();
    MainWindowTest::TearDown();
  }
  void start(const QStringList& files) {
    window = std::make_unique<TKarvex>(files);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    setup = std::make_unique<TFSetup>();
    FSetup = setup.get();
  }
  int rows() const { return window->List1->RowCount() - 1; }

  QStringList modalsShown;
  QStringList setupShowed;  // ListBox1 as the Setup dialog showed it
  QString addInSetup;       // typed and added before Ok
  ModalWatch modals{[this](QWidget* modal) {
    if (auto* dialog = qobject_cast<TFSetup*>(modal)) {
      modalsShown << "dialog";
      for (int i = 0; i < dialog->ListBox1->count(); ++i)
        setupShowed << dialog->ListBox1->item(i)->text();
      if (!addInSetup.isEmpty()) {
        dialog->Edit1->setText(addInSetup);
        dialog->Button1->click();
      }
      dialog->Button3->click();  // Ok
    } else {
      modalsShown << (qobject_cast<QMessageBox*>(modal) ? "message" : modal->objectName());
      modal->close();
    }
  }};

  QString logA, logB, logC;
  std::unique_ptr<TFSetup> setup;
};

TEST_F(OpenedLogsTest, AFileWithNoSettingsIsShownWithoutTheFirstRunPrompt) {
  start({logC});
  EXPECT_TRUE(modalsShown.isEmpty());
  EXPECT_EQ(items(*window->ComboBox1), QStringList{logC});
  EXPECT_EQ(window->loadedFile(), logC);
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(window->List1->Row(), 3);
  window->close();
  window.reset();
  EXPECT_EQ(storedList(), QStringList());  // for this run only

  // The next start without a file asks for the logs as any first start does.
  window = std::make_unique<TKarvex>();
  EXPECT_EQ(modalsShown, QStringList({"message", "dialog"}));
}

struct JoinCase {
  const char* name;
  QStringList stored;  // of a, b, c
  QStringList opened;  // named on the command line
  QStringList listed;  // the drop-down list then
  QString shown;       // the log loaded
  QStringList runOnly;
};
void PrintTo(const JoinCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenedJoinTest : public OpenedLogsTest, public ::testing::WithParamInterface<JoinCase> {
 protected:
  QString path(const QString& which) { return which == "a" ? logA : which == "b" ? logB : logC; }
  QStringList paths(const QStringList& which) {
    QStringList out;
    for (const QString& w : which) out << path(w);
    return out;
  }
};

TEST_P(OpenedJoinTest, JoinsTheListAtItsTopAndShowsTheFirst) {
  const JoinCase& c = GetParam();
  std::vector<std::string> stored;
  for (const QString& p : paths(c.stored)) stored.push_back(p.toStdString());
  writeSettings(stored);
  start(paths(c.opened));
  EXPECT_TRUE(modalsShown.isEmpty());
  EXPECT_EQ(items(*window->ComboBox1), paths(c.listed));
  EXPECT_EQ(window->loadedFile(), path(c.shown));
  EXPECT_EQ(window->ComboBox1->currentText(), path(c.shown));
  EXPECT_EQ(window->runOnlyFiles(), paths(c.runOnly));
  EXPECT_EQ(storedList(), paths(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenedJoinTest,
    ::testing::Values(
        JoinCase{"NewFileBeforeTheStoredOnes", {"a", "b"}, {"c"}, {"c", "a", "b"}, "c", {"c"}},
        JoinCase{"AStoredFileIsSelectedNotRepeated", {"a", "b"}, {"b"}, {"a", "b"}, "b", {}},
        JoinCase{"SeveralFilesTheFirstShown", {"a"}, {"c", "b"}, {"c", "b", "a"}, "c", {"c", "b"}},
        JoinCase{"ARepeatedFileListedOnce", {}, {"b", "b"}, {"b"}, "b", {"b"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(OpenedLogsTest, SetupEditsTheStoredListAndKeepsTheRunOnlyLogListed) {
  writeSettings({logA.toStdString(), logB.toStdString()});
  start({logC});
  window->bSetupClick();
  EXPECT_EQ(setupShowed, QStringList({logA, logB}));
  EXPECT_EQ(storedList(), QStringList({logA, logB}));
  EXPECT_FALSE(settingsRoot.exists("Log2"));
  EXPECT_EQ(items(*window->ComboBox1), QStringList({logC, logA, logB}));
  EXPECT_EQ(window->loadedFile(), logC);

  // Added in Setup, it is stored, and no longer a log of this run alone.
  setupShowed.clear();
  addInSetup = logC;
  window->bSetupClick();
  EXPECT_EQ(setupShowed, QStringList({logA, logB}));
  EXPECT_EQ(storedList(), QStringList({logA, logB, logC}));
  EXPECT_EQ(items(*window->ComboBox1), QStringList({logA, logB, logC}));
  EXPECT_TRUE(window->runOnlyFiles().isEmpty());
}

TEST_F(OpenedLogsTest, AFileDroppedOnTheWindowOpensAsOneNamedOnTheCommandLine) {
  writeSettings({logA.toStdString()});
  start({});
  ASSERT_EQ(window->loadedFile(), logA);

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(logC)});
  const QPoint at = window->List1->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);

  EXPECT_EQ(window->loadedFile(), logC);
  EXPECT_EQ(rows(), 3);
  EXPECT_TRUE(window->List1->isVisible());
  EXPECT_EQ(items(*window->ComboBox1), QStringList({logC, logA}));
  EXPECT_EQ(storedList(), QStringList({logA}));

  // What is not a local file is refused.
  QMimeData text;
  text.setText("not a file");
  QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  refused.setAccepted(false);
  QApplication::sendEvent(window.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

struct LineCase {
  const char* name;
  QStringList arguments;  // after the program name
  QStringList files;      // relative to the working folder
  bool error;
};
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}
class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, NamesTheFilesWithAbsolutePaths) {
  const LineCase& c = GetParam();
  const CommandLine line = parseCommandLine(QStringList{"karvex"} + c.arguments);
  EXPECT_EQ(!line.error.isEmpty(), c.error) << line.error.toStdString();
  QStringList expected;
  for (const QString& f : c.files)
    expected << QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(f)));
  EXPECT_EQ(line.files, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(LineCase{"NoFile", {}, {}, false},
                      LineCase{"Relative", {"logs/a.log"}, {"logs/a.log"}, false},
                      LineCase{"Absolute", {"/var/log/x.log"}, {"/var/log/x.log"}, false},
                      LineCase{"Several", {"a.log", "x/../b.log"}, {"a.log", "b.log"}, false},
                      LineCase{"AfterDoubleDash", {"--", "-odd.log"}, {"-odd.log"}, false},
                      LineCase{"UnknownOption", {"--follow", "a.log"}, {}, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace karvex::test
