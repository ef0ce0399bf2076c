// The search of the sessions' text in the main window: "Matching sessions only" against a
// plain scan of the log under each of the other filters, the sessions it follows as the log
// grows, and a search that replaces one under way, for F3 and for the filter.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log_generator.h"
#include "main_window_fixture.h"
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

}  // namespace
}  // namespace karvex::test
