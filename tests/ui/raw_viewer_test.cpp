// The main window's way into the raw viewer and the About window: the LOG button, a double
// click, Enter and Space in the grid, the session's byte range read from the log as it is
// now, and the logo.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <ostream>
#include <tuple>

#include "main_window_fixture.h"
#include "support/modal.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_ps3.h"
#include "ui/find_window.h"

namespace karvex::test {
namespace {

class RawViewerTest : public MainWindowTest {
 public:
  void SetUp() override {
    MainWindowTest::SetUp();
    sessions = {sessionText(at("10:00:00", "2:1/1")),
                // A Cyrillic name in the log's single-byte code page.
                sessionText(at("11:00:00", "2:1/2 \xCF\xF0\xE8\xE2\xE5\xF2")),
                sessionText(at("12:00:00", "2:1/3"))};
    path = writeLog("viewer.log",
                    "lines before the first session\r\n" + sessions[0] + sessions[1] + sessions[2]);
    writeSettings({path});
    open();
    ASSERT_EQ(window->List1->RowCount(), 4);
    viewer = std::make_unique<TForm1>();
    Form1 = viewer.get();
    about = std::make_unique<TForm2>();
    Form2 = about.get();
  }
  void TearDown() override {
    Form1 = nullptr;
    Form2 = nullptr;
    viewer.reset();
    about.reset();
    MainWindowTest::TearDown();
  }
  using MainWindowTest::writeLog;
  void rewrite(const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  void append(const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  void openRow(int row) {
    window->List1->setRow(row);
    window->Button1->click();
  }

  std::vector<std::string> sessions;
  std::string path;
  std::unique_ptr<TForm1> viewer;
  std::unique_ptr<TForm2> about;
  // What each showing of the viewer held; the About window is only counted.
  QStringList texts;
  int aboutShown = 0;
  ModalWatch modals{[this](QWidget* modal) {
    if (modal == viewer.get()) {
      texts << viewer->Memo1->toPlainText();
      const QTextCursor cursor = viewer->Memo1->textCursor();
      selections.push_back({cursor.selectionStart(), cursor.selectedText()});
      viewer->Button1->click();
    } else if (modal == about.get()) {
      ++aboutShown;
      about->Button1->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      questions << box->text();
      if (!clickButton(box, "OK")) clickButton(box, answer);
    }
  }};
  // Where the viewer's selection began and what it held, at each opening.
  std::vector<std::pair<int, QString>> selections;
  QStringList questions;  // the texts of the message boxes that came up
  QString answer = "No";  // to a question
};

TEST_F(RawViewerTest, EachRowShowsExactlyItsSessionsBytes) {
  // Written after the index was made: not part of the last session.
  append("^ 21 Dec 2026 13:00:00 Calling 2:1/4\r\n");
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    openRow(row);
    ASSERT_EQ(texts.size(), row);
    EXPECT_EQ(texts.back(), shownAs(sessions[row - 1]));
    EXPECT_FALSE(viewer->isVisible());
  }
  EXPECT_TRUE(texts[1].contains(QString::fromUtf8("Привет")));
  EXPECT_TRUE(errors.empty());
}

// Opened from a search of the sessions' text, the viewer selects the first match; the text
// itself is as ever.
TEST_F(RawViewerTest, FromASearchTheFirstMatchIsSelected) {
  const QString cyrillic = QString::fromUtf8("привет");
  const QString named = QString::fromUtf8("1/2 Привет");
  struct Case {
    const char* name;
    QString find;        // the find window's text ("" leaves it closed)
    bool inSessionText;  // its options
    bool regex;
    bool matchCase;
    bool matchingOnly;  // the grid's filter by it
    int row;
    QString selected;  // what the viewer selects
    QString before;    // the text before the selection
  } cases[] = {
      {"no search", "", false, false, false, false, 2, "", ""},
      {"a search of the rows", "11:00", false, false, false, false, 2, "", ""},
      {"the sessions' text, Cyrillic", cyrillic, true, false, false, false, 2,
       QString::fromUtf8("Привет"),
       shownAs(sessions[1]).section(QString::fromUtf8("Привет"), 0, 0)},
      {"the matching sessions", "2:1/3", false, false, false, true, 1, "2:1/3",
       shownAs(sessions[2]).section("2:1/3", 0, 0)},
      {"a pattern in its case", QString::fromUtf8("\\d/2 П[а-я]+"), true, true, true, false, 2,
       named, shownAs(sessions[1]).section(named, 0, 0)},
      {"the pattern in another case", QString::fromUtf8("\\d/2 п[а-я]+"), true, true, true, false,
       2, "", ""},
      {"the matching sessions of a pattern", QString::fromUtf8("\\d/2 п[а-я]+"), false, true, false,
       true, 1, named, shownAs(sessions[1]).section(named, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.find.isEmpty()) {
      window->showFind();
      window->findForm()->Edit1->setText(c.find);
      window->findForm()->CheckBox1->setChecked(c.inSessionText);
      window->findForm()->CheckBox2->setChecked(c.regex);
      window->findForm()->CheckBox3->setChecked(c.matchCase);
      if (c.inSessionText) window->findNext(true);
      if (c.matchingOnly) window->setMatchingOnly(true);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !window->textSearchRunning(); }, 30000));
    }
    const std::size_t before = texts.size();
    openRow(c.row);
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(texts.back(), shownAs(sessions[*window->rowMap().sessionOf(c.row)]));
    EXPECT_EQ(selections.back().second, c.selected);
    if (!c.selected.isEmpty()) {
      EXPECT_EQ(selections.back().first, c.before.size());
    }
    window->setMatchingOnly(false);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(RawViewerTest, ASecondOpeningReplacesTheFirstText) {
  openRow(3);
  openRow(1);
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(viewer->Memo1->toPlainText(), shownAs(sessions[0]));
}

struct ChangeCase {
  const char* name;
  // The log as it is when the viewer opens, made from the indexed one.
  std::function<std::string(const std::string& indexed)> change;
  int row;
  std::function<std::string(const std::string& now, const std::string& indexed)> shows;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class RawViewerChangeTest : public RawViewerTest,
                            public ::testing::WithParamInterface<ChangeCase> {};

// Still the loaded file, as long as before: the viewer cannot tell and shows what is there.
TEST_P(RawViewerChangeTest, ShowsWhatTheSessionsRangeHoldsNow) {
  const ChangeCase& c = GetParam();
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray read = file.readAll();
  file.close();
  const std::string indexed(read.constData(), static_cast<std::size_t>(read.size()));
  const std::string now = c.change(indexed);
  rewrite(now);

  openRow(c.row);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0], shownAs(c.shows(now, indexed)));
  EXPECT_TRUE(errors.empty());
}

// Where session k starts and ends in the indexed log.
std::pair<std::size_t, std::size_t> rangeOf(const std::string& log, int k) {
  std::vector<std::size_t> marks;
  for (std::size_t i = log.find('^'); i != std::string::npos; i = log.find('^', i + 1))
    marks.push_back(i);
  marks.push_back(log.size());
  return {marks[static_cast<std::size_t>(k)], marks[static_cast<std::size_t>(k) + 1]};
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RawViewerChangeTest,
    ::testing::Values(ChangeCase{"ZeroByteCutsTheText",
                                 [](const std::string& log) {
                                   std::string s = log;
                                   s[rangeOf(log, 1).first + 20] = '\0';
                                   return s;
                                 },
                                 2,
                                 [](const std::string& now, const std::string& indexed) {
                                   return now.substr(rangeOf(indexed, 1).first, 20);
                                 }},
                      ChangeCase{"RewrittenWithOtherBytes",
                                 [](const std::string& log) {
                                   std::string s(log.size(), 'x');
                                   for (std::size_t i = 0; i < s.size(); i += 40)
                                     s.replace(i, 2, "\r\n");
                                   return s.substr(0, log.size());
                                 },
                                 2,
                                 [](const std::string& now, const std::string& indexed) {
                                   const auto [from, to] = rangeOf(indexed, 1);
                                   return now.substr(from, to - from);
                                 }}),
    [](const auto& p) { return std::string(p.param.name); });

// Another file under the name, none, or the loaded one cut short: the viewer does not
// show the indexed range of it, it says so and offers to load the log again.
struct ReplaceCase {
  const char* name;
  std::function<void(RawViewerTest& t)> writer;
  const char* says;
  int rowsAfterReload;  // grid rows after a reload (0: the reload cannot open the log)
};
void PrintTo(const ReplaceCase& c, std::ostream* os) {
  *os << c.name;
}

class RawViewerReplacedTest : public RawViewerTest,
                              public ::testing::WithParamInterface<std::tuple<ReplaceCase, bool>> {
};

TEST_P(RawViewerReplacedTest, SaysTheLogChangedAndOffersTheReload) {
  const auto& [c, reload] = GetParam();
#ifdef _WIN32
  // A removed file keeps its name while the window holds it open, and nothing is renamed
  // over that name until then.
  if (c.rowsAfterReload == 0 || std::string(c.name).starts_with("RenamedOver"))
    GTEST_SKIP() << "the removed name stays taken while the log is open";
#endif
  c.writer(*this);
  answer = reload ? "Yes" : "No";
  openRow(2);
  EXPECT_TRUE(texts.isEmpty());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], "The log file " + QString::fromStdString(path) + " " + c.says +
                              " after it was loaded.\n\nLoad it again?");
  if (!reload) {
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(window->List1->RowCount(), 4);
    return;
  }
  if (c.rowsAfterReload == 0) {
    EXPECT_EQ(errors, std::vector<QString>{"Cannot open file " + QString::fromStdString(path)});
    return;
  }
  EXPECT_EQ(window->List1->RowCount(), c.rowsAfterReload);
  // The reloaded log is what the viewer shows from now on.
  openRow(1);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0], shownAs(sessions[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RawViewerReplacedTest,
    ::testing::Combine(
        ::testing::Values(ReplaceCase{"CutShortInsideTheSession",
                                      [](RawViewerTest& f) {
                                        const std::string all =
                                            "x\r\n" + f.sessions[0] + f.sessions[1];
                                        f.rewrite(all.substr(0, all.size() - 10));
                                      },
                                      "became shorter", 3},
                          ReplaceCase{"RenamedOverWithTwoSessions",
                                      [](RawViewerTest& f) {
                                        const std::string other =
                                            f.writeLog("other.log", f.sessions[0] + f.sessions[2]);
                                        ASSERT_TRUE(QFile::remove(QString::fromStdString(f.path)));
                                        ASSERT_TRUE(QFile::rename(QString::fromStdString(other),
                                                                  QString::fromStdString(f.path)));
                                      },
                                      "was replaced or removed", 3},
                          ReplaceCase{"Removed",
                                      [](RawViewerTest& f) {
                                        ASSERT_TRUE(QFile::remove(QString::fromStdString(f.path)));
                                      },
                                      "was replaced or removed", 0}),
        ::testing::Bool()),
    [](const auto& p) {
      return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "_Yes" : "_No");
    });

struct KeyCase {
  const char* name;
  char key;
  bool opens;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class RawViewerKeyTest : public RawViewerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RawViewerKeyTest, EnterAndSpaceInTheGridOpenTheCurrentRow) {
  window->List1->setRow(2);
  char key = GetParam().key;
  window->List1KeyPress(key);
  EXPECT_EQ(key, GetParam().key);  // left as it was
  EXPECT_EQ(texts, GetParam().opens ? QStringList{shownAs(sessions[1])} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RawViewerKeyTest,
    ::testing::Values(KeyCase{"Enter", '\r', true}, KeyCase{"Space", ' ', true},
                      KeyCase{"LineFeed", '\n', false}, KeyCase{"Esc", '\x1b', false},
                      KeyCase{"Letter", 'l', false}, KeyCase{"Tab", '\t', false}),
    [](const auto& p) { return std::string(p.param.name); });

struct WayCase {
  const char* name;
  std::function<void(TKarvex&)> act;
};
void PrintTo(const WayCase& c, std::ostream* os) {
  *os << c.name;
}

class RawViewerWayTest : public RawViewerTest, public ::testing::WithParamInterface<WayCase> {};

TEST_P(RawViewerWayTest, OpensTheViewerOnTheSelectedRow) {
  window->List1->setRow(1);
  window->List1->setFocus();
  GetParam().act(*window);
  EXPECT_EQ(texts, QStringList{shownAs(sessions[0])});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RawViewerWayTest,
    ::testing::Values(
        WayCase{"LogButton", [](TKarvex& w) { QTest::mouseClick(w.Button1, Qt::LeftButton); }},
        WayCase{"EnterKey", [](TKarvex& w) { QTest::keyClick(w.List1, Qt::Key_Return); }},
        WayCase{"SpaceKey", [](TKarvex& w) { QTest::keyClick(w.List1, Qt::Key_Space); }},
        WayCase{"DoubleClick",
                [](TKarvex& w) {
                  QTest::mouseDClick(w.List1->viewport(), Qt::LeftButton, {},
                                     w.List1->CellRect(4, 1).center() - w.List1->viewport()->pos());
                }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RawViewerTest, TheLogoOpensTheAboutWindow) {
  QTest::mouseClick(window->Image1, Qt::LeftButton);
  EXPECT_EQ(aboutShown, 1);
  window->Image1Click();
  EXPECT_EQ(aboutShown, 2);
  EXPECT_TRUE(texts.isEmpty());
}

// A log without a session leaves the grid an empty row 1: nothing opens it.
class NoSessionTest : public RawViewerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoSessionTest, NothingOpensForARowWithoutASession) {
  const std::string empty = writeLog("nosession.log", GetParam());
  window->ComboBox1->addItem(QString::fromStdString(empty));
  window->ComboBox1->setCurrentIndex(1);
  window->ComboBox1Change();
  ASSERT_LE(window->List1->RowCount(), 2);  // at most the one empty row
  ASSERT_EQ(window->loadedFile(), QString::fromStdString(empty));
  errors.clear();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(empty)));  // not even opened

  window->Button1->click();
  char enter = '\r';
  window->List1KeyPress(enter);
  QTest::keyClick(window->List1, Qt::Key_Space);
  EXPECT_TRUE(texts.isEmpty());
  EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Logs, NoSessionTest, ::testing::Values("", "text without any mark\r\n"));

}  // namespace
}  // namespace karvex::test
