// What the main window's title says beside the grid: why a log could not be opened (the
// message box keeps its own text), until a load succeeds.

#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "main_window_fixture.h"
#include "support/modal.h"

namespace karvex::test {
namespace {

class TitleTest : public MainWindowTest {
 protected:
  QString title() const { return window->windowTitle(); }
};

// --- Errors that say why ------------------------------------------------------------

struct OpenCase {
  const char* name;
  std::function<std::string(const QTemporaryDir&)> make;  // the log's path
  const char* why;
};
void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenReasonTest : public TitleTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenReasonTest, TheTitleSaysWhyTheLogCannotBeOpened) {
  const OpenCase& c = GetParam();
  const std::string path = c.make(settingsRoot.folder());
  writeSettings({path});
  open();
  // The message box keeps its own text.
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0], QString::fromStdString("Cannot open file " + path));
  EXPECT_EQ(title(), QString::fromStdString("Karvex - cannot open " + path + ": " + c.why));

  // The next load that succeeds takes the reason away.
  const std::string good = writeLog("good.log", logOf({{}}));
  window->ComboBox1->addItem(QString::fromStdString(good));
  window->ComboBox1->setCurrentIndex(1);
  window->ComboBox1Change();
  EXPECT_EQ(title(), "Karvex");
}

const OpenCase kOpenCases[] = {
    {"Missing", [](const QTemporaryDir& d) { return d.filePath("gone.log").toStdString(); },
     "not found"},
    {"Folder", [](const QTemporaryDir& d) { return d.path().toStdString(); }, "a folder"},
#ifndef _WIN32
    {"Fifo",
     [](const QTemporaryDir& d) {
       const std::string path = d.filePath("log.fifo").toStdString();
       ::mkfifo(path.c_str(), 0600);
       return path;
     },
     "not a regular file"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Reasons, OpenReasonTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TitleTest, AnEmptyListNamesNoFileButSaysWhatToDo) {
  // No list: the first-run prompt and the Setup dialog are both closed.
  ModalWatch answer([](QWidget* modal) { modal->close(); });
  open();
  ASSERT_EQ(window->ComboBox1->count(), 0);
  EXPECT_EQ(title(), "Karvex - no log file chosen: add one with Setup");
}

}  // namespace
}  // namespace karvex::test
