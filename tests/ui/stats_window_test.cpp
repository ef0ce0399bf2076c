// The statistics window: opened from the main window, its tables against the sums of the
// shown sessions, numeric sorting, the chart of the days, following reloads, its stored
// geometry, and the way back from an address to the grid.

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "main_window_fixture.h"
#include "platform/file_stream.h"
#include "platform/qt/stats_chart.h"
#include "stats/session_stats.h"
#include "ui/stats_window.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace karvex::test {
namespace {

// The session's text on another day than the fixture's own.
std::string onDay(const SessionText& s, const std::string& date) {
  std::string text = sessionText(s);
  // 11 is the length of "21 Dec 2026". The first occurrence alone is replaced, and if the text has
  // none, replace() throws, so the session text must carry that date.
  text.replace(text.find("21 Dec 2026"), 11, date);
  return text;
}

// A size of 0 means that no file was received at all, so such a session adds neither to the
// received files nor to the bytes.
SessionText session(const std::string& address, int receivedSize = 0) {
  SessionText s;
  s.address = address;
  if (receivedSize > 0) {
    s.received = "IN.ZIP";
    s.receivedSize = receivedSize;
  }
  return s;
}

const std::string A = "2:5020/1";
const std::string B = "2:5020/2";
const std::string C = "2:5020/3";

// Sessions per address: A 2, B 10, C 9 (and one with no address). Received bytes: A
// 900,000 (879 KiB), B 10 x 2,000 (19.5 KiB), C 5,000,000 (4.77 MiB). As texts both
// columns would sort otherwise than as numbers. A's sessions are on 1 Jan 2027, after
// the days of the others, which as texts it would precede.
std::string statsLog() {
  // The sessions add up to 22: A 1 + 1, B 10, C 1 + 1 + 1 + 1 + 5, and one without an address.
  // Tests below rely on these counts, so a change here must be carried over to them.
  std::string text = "log of the test\r\n";
  // The latest day is written first, so the log's order differs from the order of the calendar.
  text += onDay(session(A, 900000), "01 Jan 2027");
  for (int i = 0; i < 10; ++i) text += onDay(session(B, 2000), "21 Dec 2026");
  text += onDay(session(C, 5000000), "22 Dec 2026");
  // The next three sessions of C differ in one respect each, so the failed, error and password
  // counts are 1 apiece.
  SessionText failed = session(C);
  failed.completed = false;
  text += onDay(failed, "22 Dec 2026");
  SessionText broken = session(C);
  broken.brokenTransfer = true;
  text += onDay(broken, "22 Dec 2026");
  SessionText password = session(C);
  password.password = true;
  password.sent = {"OUT.PKT"};
  text += onDay(password, "22 Dec 2026");
  for (int i = 0; i < 5; ++i) text += onDay(session(C), "22 Dec 2026");
  // The empty address forms a group of its own, which the address table shows as "Unknown".
  text += onDay(session(""), "22 Dec 2026");
  // A's second session stands at the far end of the log, so its group has to be gathered from
  // sessions that are not neighbours.
  text += onDay(session(A), "01 Jan 2027");
  return text;
}

class StatsWindowTest : public MainWindowTest {
 protected:
  TStatsForm* openStats() {
    // The key is the main window's while it is the active one.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    TStatsForm* stats = window->statsForm();
    EXPECT_NE(stats, nullptr);
    if (stats == nullptr) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(stats));
    return stats;
  }

  // What the shown log's sessions sum to, from a load of its own.
  SessionStats expected() const {
    TFileStream file(window->loadedFile().toStdString());
    SessionArray sessions;
    const LoadResult loaded =
        loadSessions(file, window->FOffsets, sessions, FormatSettings::fromUserLocale(), {});
    return aggregateSessions(sessions.records(), loaded.sessions, loaded.errors);
  }
};

// Rows are counted in the view's model, thus in the order shown after a sort, not in the order of
// the log.
QVariant tableCell(QTableView* view, int row, int column, int role = Qt::DisplayRole) {
  return view->model()->data(view->model()->index(row, column), role);
}

// The first column from top to bottom, which is how the tests read off the order of the rows.
std::vector<QString> keys(QTableView* view) {
  std::vector<QString> out;
  for (int r = 0; r < view->model()->rowCount(); ++r)
    out.push_back(tableCell(view, r, StatsModel::KeyColumn).toString());
  return out;
}

// Each row's numbers, as the table sorts them, against the group of the same key.
void expectTableIs(QTableView* view, const StatsTable& table, const GroupStats& total) {
  // ASSERT returns from this function alone; the calling test goes on.
  ASSERT_EQ(view->model()->rowCount(), static_cast<int>(table.groups().size()));
  GroupStats sum;
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    const QString key = tableCell(view, r, StatsModel::KeyColumn).toString();
    // Groups are found by key and not by row number, so the check holds whatever the table is
    // sorted by.
    const auto group =
        std::find_if(table.groups().begin(), table.groups().end(),
                     [&](const StatsGroup& g) { return QString::fromStdString(g.key) == key; });
    ASSERT_NE(group, table.groups().end()) << key.toStdString();
    // SortRole gives the plain number, where the display text would be something like "4.77 MiB".
    const auto number = [&](int column) {
      return tableCell(view, r, column, StatsModel::SortRole);
    };
    // Collects the row's nine number columns into one GroupStats, which is then compared as a
    // whole with the group's.
    GroupStats shown;
    shown.sessions = number(StatsModel::SessionsColumn).toULongLong();
    shown.failed = number(StatsModel::FailedColumn).toULongLong();
    shown.password = number(StatsModel::PasswordColumn).toULongLong();
    shown.received = number(StatsModel::ReceivedColumn).toULongLong();
    shown.sent = number(StatsModel::SentColumn).toULongLong();
    shown.receivedBytes = number(StatsModel::ReceivedBytesColumn).toLongLong();
    shown.sentBytes = number(StatsModel::SentBytesColumn).toLongLong();
    shown.durationSeconds = number(StatsModel::DurationColumn).toULongLong();
    shown.errors = number(StatsModel::ErrorsColumn).toULongLong();
    EXPECT_EQ(shown, group->stats) << key.toStdString();
    // The numbers a person reads are those numbers.
    EXPECT_EQ(tableCell(view, r, StatsModel::SessionsColumn).toString(),
              QString::number(shown.sessions));
    sum += shown;
  }
  // The rows together must give the total. This also catches one group shown twice in place of
  // another with different numbers.
  EXPECT_EQ(sum, total);
}

TEST_F(StatsWindowTest, CtrlTShowsTheSumsOfTheShownSessions) {
  writeSettings({writeLog("stats.log", statsLog())});
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  EXPECT_FALSE(stats->isModal());
  EXPECT_TRUE(stats->isWindow());

  const SessionStats sums = expected();
  // The fixture as written: 22 sessions, one failed, one password-protected, one with an
  // error, 12 files received, one sent.
  EXPECT_EQ(sums.total().sessions, 22u);
  EXPECT_EQ(sums.total().failed, 1u);
  EXPECT_EQ(sums.total().password, 1u);
  EXPECT_EQ(sums.total().errors, 1u);
  EXPECT_EQ(sums.total().receivedBytes, 900000 + 10 * 2000 + 5000000);
  expectTableIs(stats->AddressView, sums.byAddress(), sums.total());
  expectTableIs(stats->DayView, sums.byDate(), sums.total());

  // Until a column is picked, the rows keep the log's order.
  EXPECT_EQ(keys(stats->AddressView),
            (std::vector<QString>{QString::fromStdString(A), QString::fromStdString(B),
                                  QString::fromStdString(C), "Unknown"}));
  // Units, the failure percentage and the duration of C's row (row 2): 9 sessions, 1 failed.
  QTableView* v = stats->AddressView;
  EXPECT_EQ(tableCell(v, 2, StatsModel::ReceivedBytesColumn).toString(), "4.77 MiB");
  EXPECT_EQ(tableCell(v, 1, StatsModel::ReceivedBytesColumn).toString(), "19.5 KiB");
  EXPECT_EQ(tableCell(v, 0, StatsModel::ReceivedBytesColumn).toString(), "879 KiB");
  EXPECT_EQ(tableCell(v, 2, StatsModel::FailedPercentColumn).toString(), "11.1 %");
  EXPECT_EQ(tableCell(v, 1, StatsModel::FailedPercentColumn).toString(), "0.0 %");
  // 10 x 2 min, written as the grid writes a duration.
  const FormatSettings fs = FormatSettings::fromUserLocale();
  EXPECT_EQ(
      tableCell(v, 1, StatsModel::DurationColumn).toString().toStdString(),
      durationText(std::uint64_t{1200}, fs.TimeSeparator, hoursHaveLeadingZero(fs.LongTimeFormat)));
  EXPECT_TRUE(stats->TotalLabel->text().startsWith("22 sessions, 1 failed (4.5 %)"))
      << stats->TotalLabel->text().toStdString();
}

struct SortCase {
  const char* name;
  // Picks the table to sort: true for the days, false for the addresses.
  bool dayTable;
  int column;
  Qt::SortOrder order;
  std::vector<QString> keys;  // in the sorted order
};
void PrintTo(const SortCase& c, std::ostream* os) {
  *os << c.name;
}

class StatsSortTest : public StatsWindowTest, public testing::WithParamInterface<SortCase> {};

TEST_P(StatsSortTest, SortsByTheNumbersNotTheirTexts) {
  const SortCase& c = GetParam();
  writeSettings({writeLog("stats.log", statsLog())});
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  QTableView* view = c.dayTable ? stats->DayView : stats->AddressView;
  // Sorts ascending received bytes as B 20,000, A 900,000, C 5,000,000. Their texts "19.5 KiB",
  // "879 KiB" and "4.77 MiB" would put C before A.
  view->sortByColumn(c.column, c.order);
  std::vector<QString> shown = keys(view);
  // The row without an address is taken out, so the address cases need not say where it sorts.
  if (!c.dayTable) shown.erase(std::remove(shown.begin(), shown.end(), "Unknown"), shown.end());
  EXPECT_EQ(shown, c.keys);
}

// These stand below A, B and C because objects of one file are initialised in the order they are
// written.
const QString qA = QString::fromStdString(A), qB = QString::fromStdString(B),
              qC = QString::fromStdString(C);

INSTANTIATE_TEST_SUITE_P(Columns, StatsSortTest,
                         testing::Values(SortCase{"SessionsDescending",
                                                  false,
                                                  StatsModel::SessionsColumn,
                                                  Qt::DescendingOrder,
                                                  {qB, qC, qA}},
                                         SortCase{"ReceivedBytesAscending",
                                                  false,
                                                  StatsModel::ReceivedBytesColumn,
                                                  Qt::AscendingOrder,
                                                  {qB, qA, qC}},
                                         SortCase{"DurationDescending",
                                                  false,
                                                  StatsModel::DurationColumn,
                                                  Qt::DescendingOrder,
                                                  {qB, qC, qA}},
                                         SortCase{"DaysInCalendarOrder",
                                                  true,
                                                  StatsModel::KeyColumn,
                                                  Qt::AscendingOrder,
                                                  {"21 Dec 2026", "22 Dec 2026", "01 Jan 2027"}},
                                         SortCase{"DaysByReceivedBytes",
                                                  true,
                                                  StatsModel::ReceivedBytesColumn,
                                                  Qt::AscendingOrder,
                                                  {"21 Dec 2026", "01 Jan 2027", "22 Dec 2026"}}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(StatsWindowTest, AClickOnAHeadingSortsThatColumn) {
  writeSettings({writeLog("stats.log", statsLog())});
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  QHeaderView* header = stats->AddressView->horizontalHeader();
  const int column = StatsModel::ReceivedBytesColumn;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
  ASSERT_EQ(header->sortIndicatorSection(), column);
  const Qt::SortOrder order = header->sortIndicatorOrder();
  QTableView* v = stats->AddressView;
  for (int r = 1; r < v->model()->rowCount(); ++r) {
    const qlonglong before = tableCell(v, r - 1, column, StatsModel::SortRole).toLongLong();
    const qlonglong after = tableCell(v, r, column, StatsModel::SortRole).toLongLong();
    EXPECT_TRUE(order == Qt::AscendingOrder ? before <= after : before >= after) << r;
  }
}

TEST_F(StatsWindowTest, TheChartShowsTheDaysInCalendarOrder) {
  writeSettings({writeLog("stats.log", statsLog())});
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  StatsChart* chart = stats->DayChart;
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isVisible());
  // 21 Dec 2026 to 1 Jan 2027, the days between without sessions included.
  ASSERT_EQ(chart->period(), StatsChart::Period::Day);
  ASSERT_EQ(chart->bucketCount(), 12);
  const auto tip = [&](int bucket) {
    return chart->toolTipAt(chart->bucketColumn(bucket).center()).toStdString();
  };
  // 21 Dec: B's 10; 22 Dec: C's 9 (one failed) and the one without an address; 1 Jan: A's 2.
  EXPECT_EQ(tip(0).rfind("21 Dec 2026\nSuccessful: 10\nFailed: 0\n", 0), 0u) << tip(0);
  EXPECT_EQ(tip(1).rfind("22 Dec 2026\nSuccessful: 9\nFailed: 1\n", 0), 0u) << tip(1);
  EXPECT_NE(tip(1).find("Bytes received: 4.77 MiB"), std::string::npos) << tip(1);
  EXPECT_EQ(tip(5).rfind("26 Dec 2026\nSuccessful: 0\nFailed: 0\n", 0), 0u) << tip(5);
  EXPECT_EQ(tip(11).rfind("01 Jan 2027\nSuccessful: 2\nFailed: 0\n", 0), 0u) << tip(11);
  EXPECT_NE(tip(11).find("Bytes received: 879 KiB"), std::string::npos) << tip(11);
}

// A log of many days, each with a session of A and a failed one of B.
std::string daysLog(int days) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string text = "log of the test\r\n";
  SessionText failed = session(B);
  failed.completed = false;
  for (int d = 0; d < days; ++d) {
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::year{2016} / std::chrono::January / 1} +
        std::chrono::days{d}};
    char day[16];
    std::snprintf(day, sizeof day, "%02u %s %d", unsigned(date.day()),
                  kMonths[unsigned(date.month()) - 1], static_cast<int>(date.year()));
    text += onDay(session(A, 1000 + d), day) + onDay(failed, day);
  }
  return text;
}

// The memory the program holds from malloc (where the C library can tell).
std::optional<std::size_t> heapInUse() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return std::nullopt;
#endif
}

TEST_F(StatsWindowTest, RefreshesLeaveNoObjectsAndNoMemoryBehind) {
  writeSettings({writeLog("days.log", daysLog(1500))});
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  ASSERT_EQ(stats->stats().total().sessions, 3000u);
  const auto reload = [&] {
    window->reloadLog();
    QApplication::processEvents();  // the queued refresh
    ASSERT_EQ(stats->refreshedSessions(), 3000u);
  };
  // The first refreshes make what later ones reuse (caches of fonts, of the layout).
  reload();
  reload();
  const auto objects = stats->findChildren<QObject*>().size();
  const auto widgets = QApplication::allWidgets().size();
  const std::optional<std::size_t> heap = heapInUse();
  for (int i = 0; i < 20; ++i) reload();
  EXPECT_EQ(stats->findChildren<QObject*>().size(), objects);
  EXPECT_EQ(QApplication::allWidgets().size(), widgets);
  // A chart of 1,500 days, or a table of them, left behind by each refresh would be
  // megabytes; the log's own records are made anew by each reload and freed by the next.
  if (heap) {
    EXPECT_LT(static_cast<double>(*heapInUse()) - static_cast<double>(*heap), 1 << 20);
  }
  expectTableIs(stats->DayView, expected().byDate(), expected().total());
}

TEST_F(StatsWindowTest, ARefreshAfterAnAppendSumsTheSessionsReadAgainOnly) {
  // The last session is being written: no address yet, nothing received. Its address
  // group ("Unknown") is its alone, and goes when the session is read whole.
  const std::string last = onDay(session(C, 7000), "02 Jan 2027");
  const std::size_t cut = last.find("    Address");
  ASSERT_NE(cut, std::string::npos);
  const std::string path = writeLog("grown.log", daysLog(300) + last.substr(0, cut));
  writeSettings({path});
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  ASSERT_EQ(stats->stats().total().sessions, 601u);
  ASSERT_EQ(keys(stats->AddressView).back(), "Unknown");
  stats->AddressView->selectRow(1);
  const auto lastMonth = [&] {
    StatsChart* chart = stats->DayChart;
    return chart->toolTipAt(chart->bucketColumn(chart->bucketCount() - 1).center());
  };
  ASSERT_EQ(stats->DayChart->period(), StatsChart::Period::Month);
  ASSERT_TRUE(lastMonth().startsWith("Jan 2027\nSuccessful: 0\nFailed: 1\n"))
      << lastMonth().toStdString();

  const auto append = [&](const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  };
  // The rest of that session and two more, one of a new day and a new address.
  append(last.substr(cut) + onDay(session(B), "02 Jan 2027") +
         onDay(session("2:5020/9"), "03 Jan 2027"));
  window->followLog();
  QApplication::processEvents();
  ASSERT_EQ(sessionCount(window->FOffsets), 603u);
  EXPECT_EQ(stats->refreshedSessions(), 3u);  // the one read again and the two new ones
  expectTableIs(stats->AddressView, expected().byAddress(), expected().total());
  expectTableIs(stats->DayView, expected().byDate(), expected().total());
  EXPECT_EQ(keys(stats->AddressView),
            (std::vector<QString>{qA, qB, qC, QStringLiteral("2:5020/9")}));
  // Rows changed in place: the selection stays where it was.
  EXPECT_EQ(stats->AddressView->selectionModel()->selectedRows().value(0).row(), 1);
  // The chart's last month, which had the session being written, failed as it was then.
  EXPECT_TRUE(lastMonth().startsWith("Jan 2027\nSuccessful: 3\nFailed: 0\n"))
      << lastMonth().toStdString();

  // Nothing appended: a check sums nothing; a reload sums everything.
  window->followLog();
  QApplication::processEvents();
  EXPECT_EQ(stats->refreshedSessions(), 3u);
  window->reloadLog();
  QApplication::processEvents();
  EXPECT_EQ(stats->refreshedSessions(), 603u);
  expectTableIs(stats->AddressView, expected().byAddress(), expected().total());
}

TEST_F(StatsWindowTest, FollowsTheLogWhenItIsLoadedAgainOrAnotherIsPicked) {
  const std::string first = writeLog("stats.log", statsLog());
  const std::string second = writeLog("other.log", logOf({session(A), session(A)}));
  writeSettings({first, second});
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  ASSERT_EQ(stats->stats().total().sessions, 22u);

  // The log grew: loaded again, the window shows the new sessions.
  std::string grown = statsLog() + onDay(session(B, 4000), "02 Jan 2027");
  writeLog("stats.log", grown);
  window->ComboBox1Change();
  QTRY_COMPARE(stats->stats().total().sessions, 23u);
  expectTableIs(stats->DayView, expected().byDate(), expected().total());
  EXPECT_EQ(keys(stats->DayView).back(), "02 Jan 2027");

  pickNextLog();
  QTRY_COMPARE(stats->stats().total().sessions, 2u);
  EXPECT_EQ(keys(stats->AddressView), std::vector<QString>{qA});
  EXPECT_TRUE(stats->windowTitle().endsWith("other.log"));

  // Hidden, it sums nothing; shown again, it sums the log of the moment.
  stats->close();
  window->ComboBox1->setFocus();
  QTest::keyClick(window->ComboBox1, Qt::Key_Up);  // back to the first log
  QApplication::processEvents();
  EXPECT_EQ(stats->stats().total().sessions, 2u);
  ASSERT_EQ(openStats(), stats);
  EXPECT_EQ(stats->stats().total().sessions, 23u);
}

TEST_F(StatsWindowTest, KeepsItsGeometryUnderItsOwnNames) {
  writeSettings({writeLog("stats.log", statsLog())});
  // Stored before open(), so the statistics window finds these values when it first appears.
  settingsRoot.writeInteger("StatsLeft", 40);
  settingsRoot.writeInteger("StatsTop", 50);
  settingsRoot.writeInteger("StatsWidth", 700);
  settingsRoot.writeInteger("StatsHeight", 500);
  // A value of another window whose name differs from StatsWidth by the prefix; it must survive
  // everything below.
  settingsRoot.writeInteger("width", 333);
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->Left(), 40);
  EXPECT_EQ(stats->Top(), 50);
  EXPECT_EQ(stats->Width(), 700);
  EXPECT_EQ(stats->Height(), 500);

  stats->move(60, 70);
  stats->resize(650, 450);
  // Taken before the close, to compare with what the close stores. resize() sets the inner size,
  // while Width() and Height() are the outer ones, so 650 and 450 cannot be expected as they
  // stand.
  const int width = stats->Width(), height = stats->Height();
  EXPECT_GE(width, 650);  // the outer frame, its border included
  stats->close();
  EXPECT_EQ(settingsRoot.integer("StatsLeft"), 60);
  EXPECT_EQ(settingsRoot.integer("StatsTop"), 70);
  EXPECT_EQ(settingsRoot.integer("StatsWidth"), width);
  EXPECT_EQ(settingsRoot.integer("StatsHeight"), height);
  EXPECT_EQ(settingsRoot.integer("width"), 333);  // the raw viewer's value is its own
  // This test never writes "left", so finding it would mean that the window had stored its
  // position without the prefix.
  EXPECT_FALSE(settingsRoot.exists("left"));

  // Opened again, and closed with the main window.
  ASSERT_EQ(openStats(), stats);
  // A position not used before, so the values checked at the end must come from the close of the
  // main window and not from the earlier one.
  stats->move(80, 90);
  window->close();
  EXPECT_FALSE(stats->isVisible());
  EXPECT_EQ(settingsRoot.integer("StatsLeft"), 80);
  EXPECT_EQ(settingsRoot.integer("StatsTop"), 90);
}

TEST_F(StatsWindowTest, ADoubleClickOnAnAddressFiltersTheGridToIt) {
  writeSettings({writeLog("stats.log", statsLog())});
  open();
  TStatsForm* stats = openStats();
  ASSERT_NE(stats, nullptr);
  QTableView* v = stats->AddressView;
  v->sortByColumn(StatsModel::SessionsColumn, Qt::DescendingOrder);  // rows move: B, C, A, ...
  ASSERT_EQ(keys(v)[1], qC);
  ASSERT_EQ(window->List1->Row(), 22);  // the load ends on the last row
  const QRect r = v->visualRect(v->model()->index(1, StatsModel::KeyColumn));
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
  // C's nine sessions alone, the first of them current.
  EXPECT_EQ(window->addressFilter(), TKarvex::AddressFilter::Exactly);
  EXPECT_EQ(window->rowFilter(), TKarvex::RowFilter::All);
  EXPECT_EQ(window->List1->RowCount(), 10);
  EXPECT_EQ(window->List1->Row(), 1);
  // That row is C's session with 5,000,000 bytes received in 60 s.
  EXPECT_TRUE(window->selectedRowsText().startsWith("\t\t22 Dec 2026\t10:00:00\t2:5020/3\t"))
      << window->selectedRowsText().toStdString();
  EXPECT_TRUE(window->selectedRowsText().contains("\t1\t\t83333\t"))
      << window->selectedRowsText().toStdString();
  const QRect u = v->visualRect(v->model()->index(3, StatsModel::KeyColumn));  // Unknown
  ASSERT_EQ(keys(v)[3], "Unknown");
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, u.center());
  QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, u.center());
  EXPECT_EQ(window->List1->RowCount(), 2);
  EXPECT_EQ(window->List1->Row(), 1);
}

// Addresses that begin alike, and sessions of 41 s and of 1 h 2 min 3 s.
std::string alikeLog() {
  auto session = [](const std::string& address, const std::string& end, bool completed) {
    return markLine("10:00:00") + logLine("10:00:01", "    Address : " + address) +
           logLine(end, completed ? " Session completed successfully" : " Session aborted");
  };
  return "log of the test\r\n" + session("2:5020/1", "10:00:41", true) +
         session("2:5020/10", "10:00:05", true) + session("2:5020/100", "10:00:05", false) +
         session("2:5020/1", "11:02:03", false) + session("2:5020/10", "10:00:07", false) +
         session("12:34/5", "10:00:09", true);
}

class StatsAddressTest : public StatsWindowTest {
 protected:
  void SetUp() override {
    StatsWindowTest::SetUp();
    writeSettings({writeLog("alike.log", alikeLog())}, 700, 343);
    open();
    stats = openStats();
    ASSERT_NE(stats, nullptr);
  }
  // Double-clicks the address's row of the statistics.
  void doubleClick(const QString& address) {
    QTableView* v = stats->AddressView;
    const std::vector<QString> shown = keys(v);
    const auto at = std::find(shown.begin(), shown.end(), address);
    ASSERT_NE(at, shown.end()) << address.toStdString();
    const QRect r = v->visualRect(v->model()->index(static_cast<int>(at - shown.begin()), 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
  }
  std::vector<std::size_t> shownSessions() const {
    std::vector<std::size_t> out;
    for (std::size_t row = 1; row <= window->rowMap().rows(); ++row)
      out.push_back(*window->rowMap().sessionOf(row));
    return out;
  }
  TStatsForm* stats = nullptr;
};

TEST_F(StatsAddressTest, ADoubleClickShowsExactlyThatAddresssSessions) {
  const struct {
    const char* address;
    std::vector<std::size_t> sessions;
  } cases[] = {{"2:5020/1", {0, 3}}, {"2:5020/10", {1, 4}}, {"2:5020/100", {2}}, {"12:34/5", {5}}};
  for (const auto& c : cases) {
    window->setRowFilter(TKarvex::RowFilter::All);
    doubleClick(c.address);
    EXPECT_EQ(shownSessions(), c.sessions) << c.address;
    EXPECT_EQ(window->List1->Row(), 1) << c.address;
    EXPECT_EQ(window->windowTitle(), QString("Karvex - %1 of 6 sessions").arg(c.sessions.size()))
        << c.address;
  }
}

TEST_F(StatsAddressTest, DurationsAreTheGridsTexts) {
  QTableView* v = stats->AddressView;
  const std::vector<QString> shown = keys(v);
  const auto row = [&](const char* address) {
    return static_cast<int>(std::find(shown.begin(), shown.end(), address) - shown.begin());
  };
  // 12:34/5's one session of 9 s, as its grid cell shows it.
  EXPECT_EQ(tableCell(v, row("12:34/5"), StatsModel::DurationColumn).toString().toStdString(),
            window->shownRecord(5)->duration());
  // 2:5020/1: 41 s and 1:02:03; the day: all six.
  const FormatSettings fs = FormatSettings::fromUserLocale();
  const bool zero = hoursHaveLeadingZero(fs.LongTimeFormat);
  const std::string sep(1, fs.TimeSeparator);
  EXPECT_EQ(window->shownRecord(0)->duration(), (zero ? "00" : "0") + sep + "00" + sep + "41");
  EXPECT_EQ(tableCell(v, row("2:5020/1"), StatsModel::DurationColumn).toString().toStdString(),
            (zero ? "01" : "1") + sep + "02" + sep + "44");
  EXPECT_EQ(tableCell(stats->DayView, 0, StatsModel::DurationColumn).toString().toStdString(),
            (zero ? "01" : "1") + sep + "03" + sep + "10");
}

TEST_F(StatsAddressTest, TheGridsKindFilterCombinesWithTheAddress) {
  window->setRowFilter(TKarvex::RowFilter::FailedOnly);
  ASSERT_EQ(shownSessions(), (std::vector<std::size_t>{2, 3, 4}));
  // Failed only, of 2:5020/1 only.
  doubleClick("2:5020/1");
  EXPECT_EQ(window->rowFilter(), TKarvex::RowFilter::FailedOnly);
  EXPECT_EQ(shownSessions(), (std::vector<std::size_t>{3}));
  EXPECT_EQ(window->windowTitle(), "Karvex - 1 of 6 sessions");
  // Another kind keeps the address.
  window->setRowFilter(TKarvex::RowFilter::PasswordOnly);
  EXPECT_EQ(window->addressFilter(), TKarvex::AddressFilter::Exactly);
  EXPECT_EQ(shownSessions(), (std::vector<std::size_t>{}));
  window->setRowFilter(TKarvex::RowFilter::FailedOnly);
  EXPECT_EQ(shownSessions(), (std::vector<std::size_t>{3}));
  // An address none of whose sessions failed: the kind gives way, the address is shown.
  doubleClick("12:34/5");
  EXPECT_EQ(window->rowFilter(), TKarvex::RowFilter::All);
  EXPECT_EQ(shownSessions(), (std::vector<std::size_t>{5}));
  // All sessions takes every filter away.
  window->setRowFilter(TKarvex::RowFilter::All);
  EXPECT_EQ(window->addressFilter(), TKarvex::AddressFilter::None);
  EXPECT_EQ(window->List1->RowCount(), 7);
  EXPECT_EQ(window->windowTitle(), "Karvex");
}

TEST_F(StatsWindowTest, TheGridsContextMenuOffersStatistics) {
  writeSettings({writeLog("stats.log", statsLog())});
  open();
  errors.clear();  // the load's report of the session with an error
  QStringList entries;
  bool menuSeen = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    poll.stop();
    menuSeen = true;
    for (QAction* a : menu->actions()) entries << a->text();
    for (QAction* a : menu->actions())
      if (a->text() == "Statistics...") {
        EXPECT_EQ(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        menu->close();
        a->trigger();
      }
  });
  poll.start();
  QWidget* viewport = window->List1->viewport();
  const QPoint at = window->List1->CellRect(4, 3).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &event);
  poll.stop();
  ASSERT_TRUE(menuSeen);
  EXPECT_TRUE(entries.contains("Statistics...")) << entries.join(", ").toStdString();
  ASSERT_NE(window->statsForm(), nullptr);
  EXPECT_TRUE(window->statsForm()->isVisible());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace karvex::test
