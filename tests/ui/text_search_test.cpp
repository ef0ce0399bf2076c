// The search of the sessions' text in the main window: "Matching sessions only" against a
// plain scan of the log under each of the other filters, the sessions it follows as the log
// grows, and a search that replaces one under way, for F3 and for the filter. The find
// window's query as a whole (its text, a pattern or not, its case) for F3 and the filter,
// in CR LF and LF logs, in Cyrillic code pages, after a reload, and a pattern that is not
// valid.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log_generator.h"
#include "main_window_fixture.h"
#include "ui/code_page.h"
#include "ui/find_window.h"

namespace karvex::test {
namespace {

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class TextSearchTest : public MainWindowTest {
 protected:
  void openLog(std::size_t sessions, std::uint64_t seed) {
    GeneratorOptions options;
    options.seed = seed;
    content = generateSessions(sessions, options);
    path = writeLog("text.log", content);
    writeSettings({path});
    open();
    errors.clear();
  }
  // The sessions whose bytes hold the text in any case, by a plain scan of the file.
  std::vector<std::size_t> holding(const std::string& text) const {
    std::vector<std::size_t> out;
    const SessionOffsets& offsets = window->FOffsets;
    for (std::size_t k = 0; k < sessionCount(offsets); ++k) {
      const auto from = static_cast<std::size_t>(offsets[k]);
      const auto to = static_cast<std::size_t>(offsets[k + 1]);
      if (lowered(content.substr(from, to - from)).find(lowered(text)) != std::string::npos)
        out.push_back(k);
    }
    return out;
  }
  std::vector<std::size_t> shownSessions() const {
    std::vector<std::size_t> out;
    for (std::size_t row = 1; row <= window->rowMap().rows(); ++row)
      out.push_back(*window->rowMap().sessionOf(row));
    return out;
  }
  QAction* matchingOnly() const {
    for (QAction* a : window->gridMenu()->actions())
      if (a->objectName() == "MatchingOnly") return a;
    return nullptr;
  }
  void typeInFind(const QString& text) {
    window->showFind();
    window->findForm()->Edit1->setText(text);
  }
  // The find window's whole query, looked for in the sessions' text.
  void ask(const QString& text, bool regex, bool matchCase) {
    typeInFind(text);
    TFindForm* find = window->findForm();
    find->CheckBox1->setChecked(true);
    find->CheckBox2->setChecked(regex);
    find->CheckBox3->setChecked(matchCase);
  }
  void waitForSearch() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->textSearchRunning(); }, 30000));
  }

  std::string content;
  std::string path;
};

TEST_F(TextSearchTest, MatchingSessionsOnlyShowsTheMatchingSessionsUnderEachOtherFilter) {
  openLog(800, 3);
  const std::size_t n = sessionCount(window->FOffsets);
  const auto failed = [this](std::size_t k) { return window->FSessions.failed(k); };
  const auto atStation1 = [this](std::size_t k) {
    return TKarvex::shownText(window->FSessions.address(k)).contains("station-1");
  };
  struct Case {
    TKarvex::RowFilter kind;
    QString address;  // "": none
    std::function<bool(std::size_t)> keeps;
  } cases[] = {
      {TKarvex::RowFilter::All, {}, [](std::size_t) { return true; }},
      {TKarvex::RowFilter::FailedOnly, {}, failed},
      {TKarvex::RowFilter::FailedOnly, "station-1",
       [&](std::size_t k) { return failed(k) && atStation1(k); }},
  };
  for (const std::string text : {"riverbend", "CARRIER LOST"}) {
    const std::vector<std::size_t> matching = holding(text);
    ASSERT_GE(matching.size(), 5u) << text;
    ASSERT_LT(matching.size(), n) << text;
    typeInFind(QString::fromStdString(text));
    matchingOnly()->trigger();
    waitForSearch();
    EXPECT_TRUE(window->matchingOnly());
    EXPECT_TRUE(matchingOnly()->isChecked());
    for (const Case& c : cases) {
      if (c.kind != TKarvex::RowFilter::All) window->setRowFilter(c.kind);
      window->setRowFilter(TKarvex::RowFilter::AddressContains, c.address);
      std::vector<std::size_t> want;
      for (const std::size_t k : matching)
        if (c.keeps(k)) want.push_back(k);
      ASSERT_FALSE(want.empty()) << text;
      EXPECT_EQ(shownSessions(), want)
          << text << " under filter " << static_cast<int>(c.kind) << " " << c.address.toStdString();
      EXPECT_EQ(window->windowTitle(),
                QString("Karvex - %1 of %2 sessions").arg(want.size()).arg(n));
    }
    // All sessions shows every one again.
    window->setRowFilter(TKarvex::RowFilter::All);
    EXPECT_FALSE(window->matchingOnly());
    EXPECT_FALSE(matchingOnly()->isChecked());
    EXPECT_EQ(window->rowMap().rows(), n);
    EXPECT_EQ(window->windowTitle(), "Karvex");
  }
  // The entry again turns it off, the other filters staying.
  typeInFind("riverbend");
  matchingOnly()->trigger();
  waitForSearch();
  window->setRowFilter(TKarvex::RowFilter::FailedOnly);
  matchingOnly()->trigger();
  EXPECT_FALSE(window->matchingOnly());
  std::vector<std::size_t> failedOnes;
  for (std::size_t k = 0; k < n; ++k)
    if (failed(k)) failedOnes.push_back(k);
  EXPECT_EQ(shownSessions(), failedOnes);
  EXPECT_TRUE(errors.empty());
}

TEST_F(TextSearchTest, MatchingSessionsOnlyWithoutATextAsksForOne) {
  openLog(50, 4);
  typeInFind("");
  matchingOnly()->trigger();
  EXPECT_FALSE(window->textSearchRunning());
  EXPECT_FALSE(window->matchingOnly());
  EXPECT_FALSE(matchingOnly()->isChecked());
  EXPECT_EQ(window->findForm()->status(), "Type the text, then choose Matching sessions only");
  EXPECT_EQ(window->rowMap().rows(), sessionCount(window->FOffsets));
}

// Sessions the mailer appends are searched as they join: those that hold the text are shown.
TEST_F(TextSearchTest, MatchingSessionsOnlyFollowsTheLogAsItGrows) {
  openLog(200, 5);
  typeInFind("riverbend");
  matchingOnly()->trigger();
  waitForSearch();
  const std::size_t before = window->rowMap().rows();
  const std::size_t n = sessionCount(window->FOffsets);
  GeneratorOptions options;
  options.seed = 77;
  std::string more = generateSessions(120, options);
  more.erase(0, more.find("\n^") + 1);  // the text before the first session
  content += more;
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(more.data(), static_cast<qint64>(more.size()));
  }
  window->followLog();
  ASSERT_GT(sessionCount(window->FOffsets), n);
  const std::vector<std::size_t> want = holding("riverbend");
  EXPECT_GT(want.size(), before);
  EXPECT_EQ(shownSessions(), want);
  EXPECT_TRUE(errors.empty());
}

// A search started while another runs replaces it: only the last one's result is used, and
// a filter whose search was replaced is not turned on.
TEST_F(TextSearchTest, ANewSearchReplacesOneUnderWay) {
  openLog(600, 6);
  window->showFind();
  TFindForm* find = window->findForm();
  find->CheckBox1->setChecked(true);

  struct Case {
    const char* name;
    std::function<void()> first;  // starts the search that is replaced
    std::string then;             // the text F3 then looks for
  } cases[] = {
      {"F3",
       [&] {
         find->Edit1->setText("carrier lost");
         window->findNext(true);
       },
       "riverbend"},
      {"the filter",
       [&] {
         find->Edit1->setText("carrier lost");
         matchingOnly()->trigger();
       },
       "pinecrest"},
  };
  for (const Case& c : cases) {
    const std::vector<std::size_t> holders = holding(c.then);
    ASSERT_GE(holders.size(), 3u) << c.then;
    window->List1->setRow(1);
    c.first();
    // No event is handled in between: the first search is still under way.
    ASSERT_TRUE(window->textSearchRunning()) << c.name;
    EXPECT_EQ(find->status(), "Searching the sessions' text...");
    find->Edit1->setText(QString::fromStdString(c.then));
    window->findNext(true);
    waitForSearch();
    // The first session after the first row that holds the new text.
    const std::size_t want = holders.front() == 0 ? holders[1] : holders[0];
    EXPECT_EQ(window->List1->Row(), static_cast<int>(want) + 1) << c.name;
    EXPECT_EQ(find->status(), "") << c.name;
    EXPECT_FALSE(window->matchingOnly()) << c.name;
    EXPECT_FALSE(matchingOnly()->isChecked()) << c.name;
    EXPECT_EQ(window->rowMap().rows(), sessionCount(window->FOffsets)) << c.name;
    EXPECT_EQ(window->windowTitle(), "Karvex") << c.name;
    // The search stays in use: F3 again moves on at once.
    window->findNext(true);
    EXPECT_FALSE(window->textSearchRunning());
    EXPECT_GT(window->List1->Row(), static_cast<int>(want) + 1);
  }
  EXPECT_TRUE(errors.empty());
}

// A small log whose sessions differ in the case of a name, with a name only a pattern
// tells apart, and a last session without its final line end, so that its last byte is the
// log's.
std::string queryLog(bool lineFeedsOnly) {
  std::string log = logOf({{.time = "10:00:00", .address = "2:1/1", .received = "Alpha.zip"},
                           {.time = "11:00:00", .address = "2:1/2", .received = "alpha.zip"},
                           {.time = "12:00:00", .address = "2:1/3", .sent = {"alpha42.pkt"}},
                           {.time = "13:00:00", .address = "2:1/4", .completed = false}});
  log.erase(log.size() - 2);
  if (lineFeedsOnly)
    for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at))
      log.erase(at, 1);
  return log;
}

class QueryTest : public TextSearchTest {
 protected:
  void TearDown() override {
    setCurrentCodePage({});  // the code page is the program's, not a window's
    TextSearchTest::TearDown();
  }
  void openQueryLog(bool lineFeedsOnly) {
    window.reset();
    path = writeLog("query.log", queryLog(lineFeedsOnly));
    writeSettings({path});
    open();
    errors.clear();
  }
  // The rows F3 goes through from the last row on, once round.
  std::vector<std::size_t> rowsF3Visits(std::size_t count) {
    std::vector<std::size_t> out;
    window->List1->setRow(static_cast<int>(window->rowMap().rows()));
    window->findNext(true);
    waitForSearch();
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) window->findNext(true);
      out.push_back(static_cast<std::size_t>(window->List1->Row()) - 1);
    }
    return out;
  }
};

TEST_F(QueryTest, F3AndTheFilterFindTheSessionsTheWholeQueryMatches) {
  struct Case {
    const char* text;
    bool regex;
    bool matchCase;
    std::vector<std::size_t> want;
  } cases[] = {
      {"alpha", false, false, {0, 1, 2}},
      // The same text in its own case is another search.
      {"alpha", false, true, {1, 2}},
      {"ALPHA.ZIP", false, false, {0, 1}},
      {"ALPHA", false, true, {}},
      // The dot of a literal is a dot; in a pattern any character.
      {"alpha.zip", true, false, {0, 1}},
      {"alpha\\d+\\.pkt", true, false, {2}},
      {"^  21 .*Received 'alpha", true, true, {1}},
      {"alpha.", true, true, {1, 2}},
      // Across a line end, whichever the log writes.
      {"Received 'alpha\\.zip'\\n  21 dec 2026 10:02:00 session", true, false, {0, 1}},
      {"zip'$\\n^.*success", true, true, {0, 1}},
      // A session's first byte, and its last: the log's last for the last session.
      {"\\A\\^ 21 Dec 2026 1[02]", true, true, {0, 2}},
      {"^ 21 Dec 2026 13:00:00", false, true, {3}},
      {"Session aborted", false, true, {3}},
      {"aborted\\z", true, true, {3}},
      {"successfully\\n\\z", true, true, {0, 1, 2}},
  };
  for (const bool lineFeedsOnly : {false, true}) {
    openQueryLog(lineFeedsOnly);
    const std::size_t n = sessionCount(window->FOffsets);
    ASSERT_EQ(n, 4u);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (c.regex ? " pattern" : " literal") +
                   (c.matchCase ? " in its case" : "") + (lineFeedsOnly ? ", LF" : ", CR LF"));
      ask(QString::fromUtf8(c.text), c.regex, c.matchCase);
      TFindForm* find = window->findForm();
      if (c.want.empty()) {
        window->List1->setRow(2);
        window->findNext(true);
        waitForSearch();
        EXPECT_EQ(window->List1->Row(), 2);
        EXPECT_EQ(find->status(), QString("Not found: ") + c.text);
      } else {
        EXPECT_EQ(rowsF3Visits(c.want.size()), c.want);
        // Once more goes round to the first.
        window->findNext(true);
        EXPECT_EQ(window->List1->Row(), static_cast<int>(c.want.front()) + 1);
        EXPECT_EQ(find->status(), "Passed the end, went on from the first row");
      }
      matchingOnly()->trigger();
      waitForSearch();
      EXPECT_EQ(shownSessions(), c.want);
      EXPECT_EQ(window->windowTitle(),
                QString("Karvex - %1 of %2 sessions").arg(c.want.size()).arg(n));
      matchingOnly()->trigger();
      EXPECT_FALSE(window->matchingOnly());
    }
  }
  EXPECT_TRUE(errors.empty());
}

// Outside the sessions' text the query looks at the address, date and time the rows show.
TEST_F(QueryTest, TheRowsSearchTakesThePatternAndTheCaseToo) {
  openQueryLog(false);
  struct Case {
    const char* text;
    bool regex;
    bool matchCase;
    int from;
    int to;  // the row F3 goes to (from when none)
  } cases[] = {
      {"DEC", false, false, 1, 2},
      {"DEC", false, true, 1, 1},
      {"^2:1/[34]$", true, false, 1, 3},
      {"1[23]:00", true, true, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ask(c.text, c.regex, c.matchCase);
    window->findForm()->CheckBox1->setChecked(false);
    window->List1->setRow(c.from);
    window->findNext(true);
    EXPECT_FALSE(window->textSearchRunning());
    EXPECT_EQ(window->List1->Row(), c.to);
    EXPECT_EQ(window->findForm()->status(),
              c.from == c.to ? QString("Not found: ") + c.text : QString());
  }
  EXPECT_TRUE(errors.empty());
}

// Nothing is searched; what the last search found stays in use, and so does the filter.
TEST_F(QueryTest, APatternThatIsNotValidIsSaidAndSearchesNothing) {
  openQueryLog(false);
  ask("alpha", false, false);
  TFindForm* find = window->findForm();
  window->List1->setRow(1);
  window->findNext(true);
  waitForSearch();
  ASSERT_EQ(window->List1->Row(), 2);
  const QString message =
      "Not a valid regular expression: <b>alpha(: missing closing parenthesis at character 9";
  struct Case {
    const char* name;
    bool inText;
    std::function<void()> act;
  } cases[] = {
      {"F3 in the sessions' text", true, [&] { window->findNext(true); }},
      {"Shift+F3 in the rows", false, [&] { window->findNext(false); }},
      {"the filter", true, [&] { matchingOnly()->trigger(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ask("<b>alpha(", true, false);
    find->CheckBox1->setChecked(c.inText);
    c.act();
    EXPECT_FALSE(window->textSearchRunning());
    EXPECT_EQ(find->status(), message);
    EXPECT_EQ(find->Label1->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->List1->Row(), 2);
    EXPECT_FALSE(window->matchingOnly());
    EXPECT_FALSE(matchingOnly()->isChecked());
    EXPECT_EQ(window->rowMap().rows(), 4u);
  }
  // The last search's result is still there: F3 goes on at once.
  ask("alpha", false, false);
  window->findNext(true);
  EXPECT_FALSE(window->textSearchRunning());
  EXPECT_EQ(window->List1->Row(), 3);

  // Under the filter, a pattern that is not valid changes nothing either.
  matchingOnly()->trigger();
  waitForSearch();
  ASSERT_EQ(shownSessions(), (std::vector<std::size_t>{0, 1, 2}));
  ask("<b>alpha(", true, false);
  window->setMatchingOnly(true);
  EXPECT_EQ(find->status(), message);
  EXPECT_TRUE(window->matchingOnly());
  EXPECT_TRUE(matchingOnly()->isChecked());
  EXPECT_EQ(shownSessions(), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(errors.empty());
}

// A long pattern's error grows the window; placed just above the screen's bottom edge, it
// moves up rather than leave its lower part off the screen.
TEST_F(QueryTest, AGrowingFindWindowStaysOnTheScreen) {
  openQueryLog(false);
  ask("alpha", true, false);
  TFindForm* find = window->findForm();
  const QRect area = find->screen()->availableGeometry();
  find->move(area.left() + 10, area.bottom() - find->frameGeometry().height());
  ASSERT_TRUE(area.contains(find->frameGeometry()));
  const int before = find->height();
  ask(QString(200, QChar('(')), true, false);
  window->findNext(true);
  EXPECT_TRUE(find->status().startsWith("Not a valid regular expression: "));
  EXPECT_GT(find->height(), before);
  EXPECT_TRUE(area.contains(find->frameGeometry())) << find->frameGeometry().bottom();
  EXPECT_EQ(find->x(), area.left() + 10);
  EXPECT_TRUE(errors.empty());
}

// A search for the same text with another option replaces the one under way, not joins it.
TEST_F(TextSearchTest, AnotherOptionIsAnotherSearch) {
  openLog(600, 6);
  const std::vector<std::size_t> holders = holding("carrier lost");
  ASSERT_GE(holders.size(), 3u);
  ask("carrier lost", false, false);
  window->List1->setRow(1);
  window->findNext(true);
  ASSERT_TRUE(window->textSearchRunning());
  // The log writes it "Carrier lost".
  window->findForm()->CheckBox3->setChecked(true);
  window->findNext(true);
  waitForSearch();
  EXPECT_EQ(window->List1->Row(), 1);
  EXPECT_EQ(window->findForm()->status(), "Not found: carrier lost");
  window->findForm()->Edit1->setText("Carrier lost");
  window->findNext(true);
  waitForSearch();
  const std::size_t want = holders.front() == 0 ? holders[1] : holders[0];
  EXPECT_EQ(window->List1->Row(), static_cast<int>(want) + 1);
  EXPECT_TRUE(errors.empty());
}

// Cyrillic names in the log's two Cyrillic code pages; the filter searches its own query
// again after a reload and in another code page, and matches the sessions the log gains.
TEST_F(QueryTest, TheFilterKeepsItsQueryInEachCodePageAndThroughAReload) {
  const std::string privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет"
  const std::string privet866 = "\x8F\xE0\xA8\xA2\xA5\xE2";
  const std::string upper1251 = "\xCF\xD0\xC8\xC2\xC5\xD2";  // "ПРИВЕТ"
  const std::string upper866 = "\x8F\x90\x88\x82\x85\x92";
  path = writeLog("cyrillic.log", logOf({{.time = "10:00:00", .received = privet1251 + ".zip"},
                                         {.time = "11:00:00", .received = privet866 + ".zip"},
                                         {.time = "12:00:00", .received = "privet.zip"},
                                         {.time = "13:00:00", .received = upper1251 + ".zip"}}));
  writeSettings({path});
  open();
  errors.clear();
  struct Case {
    const char* codePage;
    const char* text;
    bool regex;
    bool matchCase;
    std::vector<std::size_t> want;
  } cases[] = {
      {"Windows-1251", "привет.zip", false, false, {0, 3}},
      {"Windows-1251", "Привет", false, true, {0}},
      {"Windows-1251", "п[рp]ивет\\.", true, false, {0, 3}},
      {"Windows-1251", "^.*Received 'Пр", true, true, {0}},
      {"CP866", "ПРИВЕТ.ZIP", false, false, {1}},
      {"CP866", "пр.вет", true, false, {1}},
      {"CP866", "пр.вет", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " " + c.text);
    window->setCodePage(c.codePage);
    ask(QString::fromUtf8(c.text), c.regex, c.matchCase);
    window->setMatchingOnly(true);
    waitForSearch();
    EXPECT_EQ(shownSessions(), c.want);
    window->setMatchingOnly(false);
  }

  // A pattern in any case, then the find window's query changes: the filter keeps its own.
  window->setCodePage("Windows-1251");
  ask(QString::fromUtf8("прив[е]т\\.zip"), true, false);
  window->setMatchingOnly(true);
  waitForSearch();
  ASSERT_EQ(shownSessions(), (std::vector<std::size_t>{0, 3}));
  ask("privet", false, true);
  window->reloadLog();
  waitForSearch();
  EXPECT_TRUE(window->matchingOnly());
  EXPECT_EQ(shownSessions(), (std::vector<std::size_t>{0, 3}));
  window->setCodePage("CP866");
  waitForSearch();
  EXPECT_EQ(shownSessions(), (std::vector<std::size_t>{1}));
  // A session the log gains is matched as it joins.
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::Append));
    const std::string more = sessionText({.time = "14:00:00", .received = upper866 + ".zip"}) +
                             sessionText({.time = "15:00:00", .received = upper1251 + ".zip"});
    file.write(more.data(), static_cast<qint64>(more.size()));
  }
  window->followLog();
  ASSERT_EQ(sessionCount(window->FOffsets), 6u);
  EXPECT_EQ(shownSessions(), (std::vector<std::size_t>{1, 4}));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace karvex::test
