// The address column beside widened number columns: a number wider than its column widens
// it and column 4 gives the room, but never so much that the address goes out of sight.
// Column 4 keeps what it would have had without the widening (at most its designed 185
// pixels), and the horizontal scroll bar reaches the columns that do not fit, the last row
// staying whole above it. A cell whose text does not fit says it whole in its tooltip, and
// a heading what its column shows.

#include <QHeaderView>
#include <QScrollBar>
#include <string>

#include "main_window_fixture.h"

namespace karvex::test {
namespace {

constexpr int kDesignedAddress = 185;
constexpr int kDesignedOthers = 360;  // the designed widths of the nine other columns

// Speeds of eight digits both ways (12345678 bytes a second), and three-digit file counts.
std::string fastSessions(int count) {
  std::string text = "log\r\n";
  for (int i = 0; i < count; ++i) {
    SessionText s{.address = "2:5020/" + std::to_string(100 + i),
                  .received = "IN.ZIP",
                  .receivedSize = 740740680,  // in 60 s
                  .sent = {"OUT.PKT"},
                  .sentSize = 246913560};  // in 20 s
    text += sessionText(s);
  }
  return text;
}

class AddressColumnTest : public MainWindowTest {
 protected:
  void openAt(QSize outer, int sessions = 3) {
    writeSettings({writeLog("fast.log", fastSessions(sessions))}, outer.width(), outer.height());
    open();
    QApplication::processEvents();
  }
  int others() const {
    int sum = 0;
    for (int col = 0; col < 10; ++col)
      if (col != 4) sum += window->List1->ColWidths(col);
    return sum;
  }
};

struct SizeCase {
  const char* name;
  QSize outer;
  int sessions;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class AddressWidthTest : public AddressColumnTest,
                         public ::testing::WithParamInterface<SizeCase> {};

// At any size, the address column is as wide as without the widened columns (capped at its
// designed width), or wider where the window has room to spare.
TEST_P(AddressWidthTest, KeepsItsWidthBesideWidenedNumbers) {
  const SizeCase& c = GetParam();
  openAt(c.outer, c.sessions);
  TStringGrid* grid = window->List1;
  ASSERT_GT(others(), kDesignedOthers) << "no number column was widened";
  const int unwidened = grid->ClientWidth() - kDesignedOthers - 8;
  const int room = grid->ClientWidth() - others() - 8;
  EXPECT_EQ(grid->ColWidths(4), std::max(room, std::min(unwidened, kDesignedAddress)));
  EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), room < grid->ColWidths(4));
}

INSTANTIATE_TEST_SUITE_P(Sizes, AddressWidthTest,
                         ::testing::Values(SizeCase{"Design", {571, 343}, 3},
                                           SizeCase{"DesignManyRows", {571, 343}, 60},
                                           SizeCase{"Minimum", {423, 329}, 3},
                                           SizeCase{"Wide", {900, 343}, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AddressColumnTest, TheScrollBarReachesTheLastColumnAndTheLastRowStaysWhole) {
  openAt({571, 343}, 60);
  TStringGrid* grid = window->List1;
  QScrollBar* bar = grid->horizontalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_EQ(grid->Row(), 60);
  // The heading of column 4 shows whole, and so does the address of the last row.
  EXPECT_TRUE(grid->textFits(4, grid->Cells(4, 0), true));
  EXPECT_FALSE(cell(4, 0).isEmpty());

  // The last row, current after the load, lies whole above the scroll bar.
  const QRect viewport = grid->viewport()->geometry();
  const QRect last = cell(2, 60);
  ASSERT_FALSE(last.isEmpty());
  EXPECT_EQ(last.height(), grid->DefaultRowHeight());
  EXPECT_LE(last.bottom(), viewport.bottom());

  bar->setValue(bar->maximum());
  QApplication::processEvents();
  const QRect rightmost = cell(9, 60);
  ASSERT_FALSE(rightmost.isEmpty()) << "the scroll bar does not reach column 9";
  EXPECT_EQ(rightmost.width(), grid->ColWidths(9));
  EXPECT_LE(rightmost.right(), viewport.right());
}

// Cell texts are clipped as they always were; what does not fit is said in the tooltip.
TEST_F(AddressColumnTest, ACellThatDoesNotFitShowsItsTextInItsTooltip) {
  const std::string longAddress = "2:5020/1042.77@fidonet, the hub of the city";
  writeSettings({writeLog("one.log", logOf({{.address = longAddress}, {.address = "2:5020/1"}}))});
  open();
  TStringGrid* grid = window->List1;
  const auto tip = [&](int col, int row) {
    return grid->model()->data(grid->model()->index(row - 1, col), Qt::ToolTipRole).toString();
  };
  ASSERT_FALSE(grid->textFits(4, QString::fromStdString(longAddress)));
  EXPECT_EQ(tip(4, 1), QString::fromStdString(longAddress));
  EXPECT_EQ(tip(4, 2), "");  // fits
  EXPECT_EQ(tip(2, 1), "");  // the date fits
}

// The headings keep their texts; their tooltips say in English what each column shows.
TEST_F(AddressColumnTest, EachHeadingExplainsItsColumnInItsTooltip) {
  writeSettings({writeLog("one.log", logOf({{}}))});
  open();
  const QAbstractItemModel* model = window->List1->model();
  const auto heading = [&](int col, int role) {
    return model->headerData(col, Qt::Horizontal, role).toString();
  };
  const struct {
    int col;
    const char* text;
    const char* tip;
  } headings[] = {{0, "A", "A: failed session"},
                  {1, "P", "P: password-protected"},
                  {2, "Дата", "Дата: date of the session"},
                  {4, "Адрес", "Адрес: address of the remote system"},
                  {8, "R CPS", "R CPS: average receive speed in bytes per second"},
                  {9, "S CPS", "S CPS: average send speed in bytes per second"}};
  for (const auto& h : headings) {
    EXPECT_EQ(heading(h.col, Qt::DisplayRole), QString::fromUtf8(h.text));
    EXPECT_EQ(heading(h.col, Qt::ToolTipRole), QString::fromUtf8(h.tip));
  }
}

}  // namespace
}  // namespace karvex::test
