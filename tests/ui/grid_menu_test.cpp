// What the grid offers beyond its rows: the context menu, filters that show some sessions
// only (and LOG still opening the session a row shows), copying rows as the report prints
// them, another code page for the log's text, and finding a session.

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>
#include <ostream>

#include "main_window_fixture.h"
#include "support/modal.h"
#include "text/log_code_page.h"
#include "ui/Karvex_ps2.h"
#include "ui/code_page.h"
#include "ui/find_window.h"

namespace karvex::test {
namespace {

using Filter = TKarvex::RowFilter;

// Sessions 0-5, by kind; the addresses make the address filter's cases.
std::vector<SessionText> menuSessions() {
  return {
      {.time = "10:00:00", .completed = false},  // failed, "Unknown"
      {.time = "11:00:00", .address = "2:5020/Alpha", .received = "A.ZIP"},
      {.time = "12:00:00", .address = "2:5020/beta", .password = true, .received = "B.ZIP"},
      {.time = "13:00:00", .address = "2:5020/ALPHA.1", .password = true, .completed = false},
      {.time = "14:00:00", .address = "2:463/7", .sent = {"C.PKT"}},
      {.time = "15:00:00", .address = "2:463/8", .completed = false},
  };
}

class GridMenuTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    path = writeLog("menu.log", logOf(menuSessions()));
    writeSettings({path}, 700, 343);
    open();
    viewer = std::make_unique<TForm1>();
    Form1 = viewer.get();
  }
  void TearDown() override {
    Form1 = nullptr;
    viewer.reset();
    setCurrentCodePage({});  // the code page is the program's, not a window's
    MainWindowTest::TearDown();
  }
  std::vector<std::size_t> shown() const {
    std::vector<std::size_t> out;
    for (std::size_t row = 1; row <= window->rowMap().rows(); ++row)
      out.push_back(*window->rowMap().sessionOf(row));
    return out;
  }
  int rows() const { return window->List1->RowCount() - 1; }
  QAction* menuAction(const QString& text) const {
    for (QAction* action : window->gridMenu()->actions())
      if (QString(action->text()).remove('&') == text) return action;
    return nullptr;
  }
  // The bytes of session k as the log holds them.
  std::string sessionBytes(std::size_t k) const { return sessionText(menuSessions()[k]); }
  std::string duration(std::size_t k) const {
    return std::string(window->shownRecord(k)->duration());
  }

  std::string path;
  std::unique_ptr<TForm1> viewer;
  QStringList viewed;
  ModalWatch modals{[this](QWidget* modal) {
    if (modal == viewer.get()) {
      viewed << viewer->Memo1->toPlainText();
      viewer->Button1->click();
    } else {
      modal->close();
    }
  }};
};

TEST_F(GridMenuTest, TheMenuOffersItsEntriesInOrderWithTheirKeys) {
  QStringList texts;
  for (QAction* action : window->gridMenu()->actions())
    if (!action->isSeparator()) texts << QString(action->text()).remove('&');
  EXPECT_EQ(texts, QStringList({"Copy", "Find...", "Reload", "Statistics...", "Show session text",
                                "All sessions", "Failed only", "Password-protected only",
                                "Address contains...", "Matching sessions only", "Code page"}));
  EXPECT_EQ(menuAction("Copy")->shortcut(), QKeySequence(QKeySequence::Copy));
  EXPECT_EQ(menuAction("Find...")->shortcut(), QKeySequence(QKeySequence::Find));
  EXPECT_EQ(menuAction("Reload")->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_TRUE(menuAction("All sessions")->isChecked());
  QStringList pages;
  for (QAction* action : menuAction("Code page")->menu()->actions())
    pages << QString(action->text()).remove('&');
  EXPECT_EQ(pages, QStringList({"System default", "Windows-1251", "CP866", "KOI8-R", "ISO-8859-1",
                                "UTF-8"}));
}

struct FilterCase {
  const char* name;
  Filter filter;
  QString address;
  std::vector<std::size_t> shown;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.name;
}
class FilterTest : public GridMenuTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, ShowsOnlyTheMatchingSessionsInLogOrderAndLogOpensTheRowsOwn) {
  const FilterCase& c = GetParam();
  window->setRowFilter(c.filter, c.address);
  EXPECT_EQ(shown(), c.shown);
  EXPECT_EQ(rows(), static_cast<int>(c.shown.size()));
  EXPECT_EQ(window->windowTitle(),
            QString("Karvex - %1 of 6 sessions").arg(c.shown.size()).toStdString().c_str());
  // The last shown row is current, as after a load.
  EXPECT_EQ(window->List1->Row(), rows());

  // LOG, Enter and a double click open the session that the row shows.
  for (int row = 1; row <= rows(); ++row) {
    window->List1->setRow(row);
    window->Button1->click();
  }
  ASSERT_EQ(viewed.size(), rows());
  for (int row = 1; row <= rows(); ++row)
    EXPECT_EQ(viewed[row - 1].toStdString(),
              QString::fromStdString(sessionBytes(c.shown[static_cast<std::size_t>(row - 1)]))
                  .replace("\r\n", "\n")
                  .toStdString())
        << "row " << row;

  window->setRowFilter(Filter::All);
  EXPECT_EQ(rows(), 6);
  EXPECT_EQ(window->windowTitle(), "Karvex");
}

INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTest,
    ::testing::Values(FilterCase{"FailedOnly", Filter::FailedOnly, {}, {0, 3, 5}},
                      FilterCase{"PasswordOnly", Filter::PasswordOnly, {}, {2, 3}},
                      FilterCase{"AddressAnyCase", Filter::AddressContains, "alpha", {1, 3}},
                      FilterCase{"AddressOfTheUnknown", Filter::AddressContains, "unkn", {0}},
                      FilterCase{"AddressNowhere", Filter::AddressContains, "2:999/", {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(GridMenuTest, AFilteredRowIsPaintedAsItsSessionsKind) {
  window->setRowFilter(Filter::FailedOnly);
  window->List1->setRow(3);
  const QImage image = grabGrid();
  // Row 1 shows session 0, failed: red texts, the red flag in column 0.
  EXPECT_GT(countPixels(image, cell(2, 1), QColor(255, 0, 0)), 0);
  EXPECT_GT(countPixels(image, cell(0, 1), QColor(255, 2, 2)), 0);
  EXPECT_EQ(countPixels(image, cell(2, 1), QColor(48, 181, 15)), 0);
  // Row 2 shows session 3: password-protected too, so the padlock.
  EXPECT_GT(countPixels(image, cell(1, 2), QColor(255, 255, 255)), 0);
}

TEST_F(GridMenuTest, TheCurrentSessionStaysCurrentWhenTheFilterShowsIt) {
  window->List1->setRow(4);  // session 3: failed and password-protected
  window->setRowFilter(Filter::PasswordOnly);
  EXPECT_EQ(window->List1->Row(), 2);
  window->setRowFilter(Filter::FailedOnly);
  EXPECT_EQ(window->List1->Row(), 2);
  window->setRowFilter(Filter::All);
  EXPECT_EQ(window->List1->Row(), 4);
  // Not shown: the closest shown session before it.
  window->List1->setRow(3);  // session 2
  window->setRowFilter(Filter::FailedOnly);
  EXPECT_EQ(*window->rowMap().sessionOf(static_cast<std::size_t>(window->List1->Row())), 0u);
}

TEST_F(GridMenuTest, AddressContainsTakesTheFindWindowsText) {
  menuAction("Address contains...")->trigger();
  ASSERT_NE(window->findForm(), nullptr);
  EXPECT_TRUE(window->findForm()->isVisible());
  EXPECT_FALSE(window->findForm()->status().isEmpty());  // asks for a text
  EXPECT_EQ(window->rowFilter(), Filter::All);
  EXPECT_TRUE(menuAction("All sessions")->isChecked());

  window->findForm()->Edit1->setText("463");
  menuAction("Address contains...")->trigger();
  EXPECT_EQ(window->addressFilter(), TKarvex::AddressFilter::Contains);
  EXPECT_EQ(shown(), (std::vector<std::size_t>{4, 5}));
  EXPECT_TRUE(menuAction("Address contains...")->isChecked());
  EXPECT_FALSE(menuAction("All sessions")->isChecked());

  // The kinds combine with the address: failed only, of 463 only.
  menuAction("Failed only")->trigger();
  EXPECT_EQ(shown(), (std::vector<std::size_t>{5}));
  EXPECT_TRUE(menuAction("Failed only")->isChecked());
  EXPECT_TRUE(menuAction("Address contains...")->isChecked());
  EXPECT_EQ(window->windowTitle(), "Karvex - 1 of 6 sessions");
  window->findForm()->Edit1->setText("alpha");
  menuAction("Address contains...")->trigger();
  EXPECT_EQ(shown(), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(menuAction("Failed only")->isChecked());
  // All sessions: no filter at all.
  menuAction("All sessions")->trigger();
  EXPECT_EQ(rows(), 6);
  EXPECT_TRUE(menuAction("All sessions")->isChecked());
  EXPECT_FALSE(menuAction("Failed only")->isChecked());
  EXPECT_FALSE(menuAction("Address contains...")->isChecked());
}

TEST_F(GridMenuTest, CopyPutsTheSelectedRowsOnTheClipboardAsTheReportPrintsThem) {
  window->List1->setFocus();
  window->List1->setRow(1);
  QTest::mouseClick(window->List1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    cell(2, 3).center() - window->List1->viewport()->pos());
  QTest::mouseClick(window->List1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    cell(2, 5).center() - window->List1->viewport()->pos());
  ASSERT_EQ(window->List1->Row(), 5);  // the last click's row is current
  QTest::keyClick(window->List1, Qt::Key_C, Qt::ControlModifier);

  const std::string expected =
      "F\t\t21 Dec 2026\t10:00:00\tUnknown\t" + duration(0) + "\t\t\t\t\n" +
      "\tP\t21 Dec 2026\t12:00:00\t2:5020/beta\t" + duration(2) + "\t1\t\t200\t\n" +
      "\t\t21 Dec 2026\t14:00:00\t2:463/7\t" + duration(4) + "\t\t1\t\t150\n";
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);

  // Several rows selected, the current one still decides what LOG opens.
  window->Button1->click();
  ASSERT_EQ(viewed.size(), 1);
  EXPECT_TRUE(viewed[0].contains("14:00:00 Calling"));

  // A filtered grid copies the sessions its rows show.
  window->setRowFilter(Filter::PasswordOnly);
  window->List1->setRow(1);
  menuAction("Copy")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "\tP\t21 Dec 2026\t12:00:00\t2:5020/beta\t" + duration(2) + "\t1\t\t200\t\n");
}

TEST_F(GridMenuTest, SeveralSelectedRowsArePaintedSelected) {
  window->List1->setRow(2);
  QTest::mouseClick(window->List1->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    cell(2, 5).center() - window->List1->viewport()->pos());
  const QImage image = grabGrid();
  // Plain successful rows 2 and 5 filled green, the failed row 4 filled red (its empty last
  // column shows the fill alone); row 1, not selected, stays black.
  EXPECT_TRUE(allPixels(image, cell(1, 2), QColor(48, 181, 15)));
  EXPECT_TRUE(allPixels(image, cell(1, 5), QColor(48, 181, 15)));
  EXPECT_TRUE(allPixels(image, cell(9, 4), QColor(255, 0, 0)));
  EXPECT_TRUE(allPixels(image, cell(9, 1), QColor(0, 0, 0)));
  EXPECT_TRUE(allPixels(image, cell(9, 6), QColor(0, 0, 0)));

  // A key that moves the current row selects that row alone, with Ctrl too.
  window->List1->setFocus();
  QTest::keyClick(window->List1, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(window->List1->Row(), 1);
  EXPECT_EQ(window->List1->selectionModel()->selectedRows().size(), 1);
  EXPECT_TRUE(window->List1->selectionModel()->isRowSelected(0));
  QTest::keyClick(window->List1, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(window->List1->selectionModel()->selectedRows().size(), 2);
}

// A CP866 log: "Москва" in the address of a password-protected session (stored texts) and
// of a plain one (drawn from the record).
TEST_F(GridMenuTest, ACodePageReadsTheLogAnewAndIsStored) {
  const std::string moscow = "2:5020/\x8C\xAE\xE1\xAA\xA2\xA0";
  const std::string cp866Log =
      logOf({{.time = "10:00:00", .address = moscow, .password = true, .received = "A.ZIP"},
             {.time = "11:00:00", .address = moscow}});
  window->openLogFiles({QString::fromStdString(writeLog("cp866.log", cp866Log))});
  ASSERT_EQ(rows(), 2);
  const QString inCp1251 = window->List1->Cells(4, 1);
  EXPECT_NE(inCp1251, "2:5020/Москва");
  EXPECT_FALSE(settingsRoot.exists("CodePage"));

  window->setCodePage("CP866");
  EXPECT_EQ(window->List1->Cells(4, 1), "2:5020/Москва");
  EXPECT_EQ(TKarvex::logText(window->shownRecord(1)->address()), "2:5020/Москва");
  EXPECT_EQ(settingsRoot.text("CodePage"), "CP866");
  EXPECT_TRUE(menuAction("Code page")->menu()->actions()[2]->isChecked());

  // The raw viewer and the copy read it too.
  window->List1->setRow(2);
  window->Button1->click();
  ASSERT_EQ(viewed.size(), 1);
  EXPECT_TRUE(viewed[0].contains("Address : 2:5020/Москва"));
  menuAction("Copy")->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().contains("\t2:5020/Москва\t"));

  // The next start reads the log in the stored code page.
  setCurrentCodePage({});
  window.reset();
  writeSettings({path}, 700, 343);
  open();
  EXPECT_EQ(currentCodePage(), "CP866");
  EXPECT_TRUE(menuAction("Code page")->menu()->actions()[2]->isChecked());
}

// One rule for the window and the report: the stored code page, else the system's, which
// the menu's first entry stands for.
TEST_F(GridMenuTest, SystemDefaultIsTheFirstEntryAndStoresNothing) {
  QMenu* pages = menuAction("Code page")->menu();
  QAction* system = pages->actions()[0];
  EXPECT_EQ(QString(system->text()).remove('&'), "System default");
  EXPECT_TRUE(system->isChecked());
#ifdef _WIN32
  EXPECT_EQ(text::systemCodePage(), "1251");  // the ANSI code page of the tests' locale
#else
  EXPECT_EQ(text::systemCodePage(), "Windows-1251");
#endif
  EXPECT_EQ(text::logCodePage(), text::systemCodePage());

  pages->actions()[3]->trigger();
  EXPECT_EQ(settingsRoot.text("CodePage"), "KOI8-R");
  EXPECT_EQ(text::logCodePage(), "KOI8-R");
  EXPECT_FALSE(system->isChecked());
  EXPECT_TRUE(pages->actions()[3]->isChecked());

  system->trigger();
  EXPECT_FALSE(settingsRoot.exists("CodePage"));
  EXPECT_TRUE(system->isChecked());
  EXPECT_FALSE(pages->actions()[3]->isChecked());
  EXPECT_EQ(currentCodePage(), QString());
  EXPECT_EQ(text::logCodePage(), text::systemCodePage());
  // The grid reads the log in it again: the sample's Cyrillic name as Windows-1251 has it.
  EXPECT_EQ(decodeLogText("\xCE\xD2\xC2\xC5\xD2"), QString::fromUtf8("ОТВЕТ"));
}

struct StoredCodePageCase {
  const char* name;
  std::optional<std::string> text;  // none: stored as an integer
  std::string read;
};
void PrintTo(const StoredCodePageCase& c, std::ostream* os) {
  *os << c.name;
}

class StoredCodePageTest : public testing::TestWithParam<StoredCodePageCase> {};

TEST_P(StoredCodePageTest, IsReadWhenALogCanBeReadInIt) {
  const StoredCodePageCase& c = GetParam();
  SettingsRoot root;
  if (c.text)
    root.writeString("CodePage", *c.text);
  else
    root.writeInteger("CodePage", 866);
  EXPECT_EQ(text::storedCodePage(), c.read);
  EXPECT_EQ(text::logCodePage(), c.read.empty() ? text::systemCodePage() : c.read);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredCodePageTest,
                         testing::Values(StoredCodePageCase{"OfTheMenu", "KOI8-R", "KOI8-R"},
                                         StoredCodePageCase{"InAnyCase", "utf-8", "utf-8"},
                                         StoredCodePageCase{"Unknown", "EBCDIC-XYZ", ""},
                                         StoredCodePageCase{"NotOneByteACharacter", "UTF-16", ""},
                                         StoredCodePageCase{"Empty", "", ""},
                                         StoredCodePageCase{"AnInteger", std::nullopt, ""}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GridMenuTest, AStoredCodePageThatIsNoneOfTheNamesIsIgnored) {
  settingsRoot.writeString("CodePage", "EBCDIC-XYZ");
  window.reset();
  open();
  EXPECT_EQ(currentCodePage(), QString());
}

// Of the code pages offered only UTF-8 has characters of several bytes, which a text may
// cut; the single-byte ones carry no state from one byte to the next.
TEST(CodePage, UnderUtf8EachTextStandsAlone) {
  ASSERT_TRUE(setCurrentCodePage("UTF-8"));
  EXPECT_EQ(decodeLogText("2:5020/\xD0"), u"2:5020/\uFFFD");  // the first byte of "а"
  EXPECT_EQ(decodeLogText("\xB0z"), u"\uFFFDz");              // its second byte, alone
  EXPECT_EQ(decodeLogText("A"), "A");
  EXPECT_EQ(decodeLogText("\xD0\xB0"), u"а");
  setCurrentCodePage({});
}

struct FindCase {
  const char* name;
  QString text;
  int from;  // the current row
  bool forward;
  int row;  // the row then current
  QString status;
};
void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}
class FindTest : public GridMenuTest, public ::testing::WithParamInterface<FindCase> {};

const QString kWrappedForward = "Passed the end, went on from the first row";
const QString kWrappedBack = "Passed the start, went on from the last row";

TEST_P(FindTest, GoesToTheNextMatchingRowAndSaysWhenItWrapped) {
  const FindCase& c = GetParam();
  window->List1->setRow(c.from);
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(window->findForm(), nullptr);
  ASSERT_TRUE(window->findForm()->isVisible());
  QTest::keyClicks(window->findForm()->Edit1, c.text);
  if (c.forward)
    QTest::keyClick(window->findForm()->Edit1, Qt::Key_Return);
  else
    QTest::keyClick(window->findForm()->Edit1, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(window->List1->Row(), c.row);
  EXPECT_EQ(window->findForm()->status(), c.status);
  EXPECT_TRUE(modals.shown() == 0);  // never a message box
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindTest,
    ::testing::Values(FindCase{"AddressAnyCase", "ALPHA", 1, true, 2, ""},
                      FindCase{"SkipsTheCurrentRow", "alpha", 2, true, 4, ""},
                      FindCase{"WrapsAtTheEnd", "alpha", 4, true, 2, kWrappedForward},
                      FindCase{"Backwards", "alpha", 6, false, 4, ""},
                      FindCase{"WrapsAtTheStart", "463", 2, false, 6, kWrappedBack},
                      FindCase{"ByTime", "13:00", 1, true, 4, ""},
                      FindCase{"ByDate", "21 Dec", 6, true, 1, kWrappedForward},
                      FindCase{"TheOnlyMatchIsCurrent", "Unknown", 1, true, 1, kWrappedForward},
                      FindCase{"NotFound", "2:999/", 3, true, 3, "Not found: 2:999/"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(GridMenuTest, F3GoesOnFromTheGridAndEscClosesTheFindWindow) {
  window->showFind();
  window->findForm()->Edit1->setText("2:463");
  window->List1->setRow(1);
  window->List1->setFocus();
  QTest::keyClick(window->List1, Qt::Key_F3);
  EXPECT_EQ(window->List1->Row(), 5);
  QTest::keyClick(window->List1, Qt::Key_F3);
  EXPECT_EQ(window->List1->Row(), 6);
  QTest::keyClick(window->findForm()->Edit1, Qt::Key_Escape);
  EXPECT_FALSE(window->findForm()->isVisible());
}

}  // namespace
}  // namespace karvex::test
