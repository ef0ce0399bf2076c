// The text zoom: Ctrl+Plus, Ctrl+Minus and Ctrl+0 make the grid's, the viewer's and the
// statistics tables' texts larger and smaller in steps, the rows and columns following, and
// the zoom is stored; at 100 every window is as designed.

#include <QFontInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <tuple>

#include "main_window_fixture.h"
#include "ui/Karvex_ps2.h"
#include "ui/stats_window.h"
#include "ui/text_zoom.h"

namespace karvex::test {
namespace {

class TextZoomTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    SessionText s = at("10:00:00", "2:5020/12345.678");
    s.received = "BIG.ZIP";
    s.receivedSize = 4000000;
    s.sent = {"OUT.PKT"};
    writeSettings({writeLog("zoom.log", logOf({s, at("10:10:00", "2:5020/2")}))}, 571, 343);
  }

  void zoomKey(Qt::Key key, Qt::KeyboardModifiers more = {}) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->List1, key, Qt::ControlModifier | more);
  }
  std::vector<int> widths() const {
    std::vector<int> out;
    for (int c = 0; c < window->List1->ColCount(); ++c) out.push_back(window->List1->ColWidths(c));
    return out;
  }
  std::optional<int> stored() const { return settingsRoot.integer("TextZoom"); }
};

TEST_F(TextZoomTest, StepsThroughTheKeysAreStoredAndCtrl0GivesTheDesignBack) {
  open();
  const std::vector<int> designed = widths();
  const int designedFont = QFontInfo(window->List1->font()).pixelSize();
  EXPECT_EQ(window->List1->DefaultRowHeight(), 15);
  EXPECT_FALSE(stored().has_value());

  const struct {
    Qt::Key key;
    int percent;
  } steps[] = {{Qt::Key_Plus, 110}, {Qt::Key_Equal, 125}, {Qt::Key_Plus, 150}, {Qt::Key_Minus, 125},
               {Qt::Key_0, 100},    {Qt::Key_Minus, 90},  {Qt::Key_Minus, 80}, {Qt::Key_Minus, 80}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.percent);
    zoomKey(step.key);
    EXPECT_EQ(TextZoom::instance().percent(), step.percent);
    EXPECT_EQ(stored(), step.percent);
    EXPECT_EQ(window->List1->DefaultRowHeight(), (15 * step.percent + 50) / 100);
    // Every column but the address (which takes the rest) scaled with the text.
    for (int c = 0; c < window->List1->ColCount(); ++c)
      if (c != ColAddress) {
        EXPECT_GE(window->List1->ColWidths(c), (designed[c] * step.percent + 50) / 100 - 1) << c;
      }
  }
  zoomKey(Qt::Key_0);
  EXPECT_EQ(widths(), designed);
  EXPECT_EQ(window->List1->DefaultRowHeight(), 15);
  EXPECT_EQ(QFontInfo(window->List1->font()).pixelSize(), designedFont);
}

// The keypad's plus, minus and zero do what the main keys do.
TEST_F(TextZoomTest, TheKeypadsKeysZoomToo) {
  open();
  const struct {
    Qt::Key key;
    int percent;
  } steps[] = {{Qt::Key_Plus, 110}, {Qt::Key_Plus, 125}, {Qt::Key_Minus, 110}, {Qt::Key_0, 100}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.percent);
    zoomKey(step.key, Qt::KeypadModifier);
    EXPECT_EQ(TextZoom::instance().percent(), step.percent);
  }
}

// The flag and the padlock grow with the rows: the box of their pixels at a zoom is the
// 15-pixel glyph's at that zoom, and at 100 exactly the glyph's.
TEST_F(TextZoomTest, TheGlyphsGrowWithTheText) {
  SessionText failed = at("10:00:00", "2:5020/1");
  failed.completed = false;
  SessionText password = at("11:00:00", "2:5020/2");
  password.password = true;
  writeSettings({writeLog("glyphs.log", logOf({failed, password, at("12:00:00", "2:5020/3")}))});
  open();
  window->List1->setRow(3);  // neither glyph's row is selected: drawn on black
  // The box of the pixels that are not black in the cell.
  const auto glyphBox = [&](int col, int row) {
    const QImage image = grabGrid();
    const QRect r = cell(col, row);
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (QColor(image.pixel(x, y)) != kBlack) box |= QRect(x - r.left(), y - r.top(), 1, 1);
    return box;
  };
  const QRect flag = glyphBox(ColFailed, 1);
  const QRect padlock = glyphBox(ColPassword, 2);
  ASSERT_FALSE(flag.isEmpty());
  ASSERT_FALSE(padlock.isEmpty());
  for (const int percent : {150, 200, 100}) {
    SCOPED_TRACE(percent);
    while (TextZoom::instance().percent() < percent) zoomKey(Qt::Key_Plus);
    if (percent == 100) zoomKey(Qt::Key_0);
    QApplication::processEvents();
    for (const auto& [col, row, at100] :
         {std::tuple{int(ColFailed), 1, flag}, std::tuple{int(ColPassword), 2, padlock}}) {
      const QRect box = glyphBox(col, row);
      const auto scaled = [&](int px) { return (px * percent + 50) / 100; };
      EXPECT_NEAR(box.width(), scaled(at100.width()), 2) << "column " << col;
      EXPECT_NEAR(box.height(), scaled(at100.height()), 2) << "column " << col;
      if (percent == 100) {
        EXPECT_EQ(box, at100) << "column " << col;
      }
    }
  }
}

TEST_F(TextZoomTest, AStoredZoomIsTheNextStartsAndEveryTextStaysWhole) {
  for (const int percent : {150, 200}) {
    SCOPED_TRACE(percent);
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
      reg.WriteInteger("TextZoom", percent);
    }
    GaugeWatch gauges;
    open();
    ASSERT_EQ(TextZoom::instance().percent(), percent);
    // The load's progress window grew with the text.
    EXPECT_EQ(gauges.lastGeometry.size(),
              QSize((115 * percent + 50) / 100, (67 * percent + 50) / 100));
    TStringGrid* grid = window->List1;
    EXPECT_EQ(grid->DefaultRowHeight(), (15 * percent + 50) / 100);
    EXPECT_GE(QFontInfo(grid->font()).pixelSize(), 11 * percent / 100 - 2);
    // Drawn 2 pixels right of the cell's edge, each text fits its column.
    const QFontMetrics metrics(TCanvas::drawingFont(grid->font()));
    const QFontMetrics titles(TCanvas::drawingFont(grid->FixedFont()));
    for (int c = 0; c < grid->ColCount(); ++c) {
      EXPECT_LE(titles.horizontalAdvance(grid->Cells(c, 0)) + 3, grid->ColWidths(c)) << c;
      for (int row = 1; row < grid->RowCount() && c >= ColDate; ++row)
        EXPECT_LE(metrics.horizontalAdvance(grid->accessibleText(c, row)) + 2, grid->ColWidths(c))
            << c << "," << row;
    }
    window.reset();
  }
}

TEST_F(TextZoomTest, TheViewerAndTheStatisticsTablesFollow) {
  open();
  TForm1 viewer;
  window->showStatistics();
  TStatsForm* stats = window->statsForm();
  ASSERT_NE(stats, nullptr);
  const int viewerAt100 = QFontInfo(viewer.Memo1->font()).pixelSize();
  const int tableAt100 = QFontInfo(stats->AddressView->font()).pixelSize();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  zoomKey(Qt::Key_Plus);
  zoomKey(Qt::Key_Plus);
  zoomKey(Qt::Key_Plus);
  ASSERT_EQ(TextZoom::instance().percent(), 150);
  EXPECT_GT(QFontInfo(viewer.Memo1->font()).pixelSize(), viewerAt100);
  EXPECT_GT(QFontInfo(stats->AddressView->font()).pixelSize(), tableAt100);
  EXPECT_GE(stats->AddressView->verticalHeader()->defaultSectionSize(),
            QFontMetrics(stats->AddressView->font()).height());
  zoomKey(Qt::Key_0);
  EXPECT_EQ(QFontInfo(viewer.Memo1->font()).pixelSize(), viewerAt100);
  EXPECT_EQ(QFontInfo(stats->AddressView->font()).pixelSize(), tableAt100);
}

}  // namespace
}  // namespace karvex::test
