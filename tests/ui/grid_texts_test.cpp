// The grid's texts in its columns, whatever face stands in for the designed one: every title
// and every ordinary text fits its column as created, and a number wider than its column
// widens the column instead of being cut. "Whole" is read from the pixels: a text drawn in
// its cell has as many pixels of its colour as the same text drawn on its own.

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace karvex::test {
namespace {

// The pixels of colour ink that text has when drawn on its own, as the grid draws texts.
int inkOf(const QString& text, const QFont& font, const QColor& ink, const QColor& ground) {
  const QFont drawn = TCanvas::drawingFont(font);
  const QFontMetrics metrics(drawn);
  QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 4, QImage::Format_RGB32);
  image.fill(ground);
  QPainter painter(&image);
  painter.setFont(drawn);
  painter.setPen(ink);
  painter.drawText(2, 2 + metrics.ascent(), text);
  painter.end();
  return countPixels(image, image.rect(), ink);
}

using GridTextsTest = MainWindowTest;

TEST_F(GridTextsTest, EveryTitleIsWhole) {
  writeSettings({writeLog("one.log", logOf({{}}))});
  open();
  TStringGrid* grid = window->List1;
  const QImage image = grabGrid();
  for (int col = 0; col < 10; ++col) {
    const QString title = grid->Cells(col, 0);
    const int whole = inkOf(title, grid->FixedFont(), kPale, kGrey);
    ASSERT_GT(whole, 0) << col;
    EXPECT_EQ(countPixels(image, cell(col, 0), kPale), whole)
        << "the title " << title.toStdString() << " is cut";
  }
}

// The widest texts an ordinary log gives each column, measured in the font the rows are
// drawn in, 2 pixels right of the cell's edge.
TEST_F(GridTextsTest, OrdinaryTextsFitTheirColumnsAsCreated) {
  writeSettings({writeLog("one.log", logOf({{}}))});
  open();
  TStringGrid* grid = window->List1;
  const QFontMetrics metrics(TCanvas::drawingFont(grid->font()));
  struct Text {
    int col;
    const char* text;
  };
  const Text texts[] = {{2, "28 May 2026"}, {2, "30 Dec 2026"}, {3, "23:59:59"}, {5, "99:59:59"},
                        {6, "99"},          {7, "88"},          {8, "65535"},    {9, "48888"}};
  for (const Text& t : texts)
    EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(t.text)) + 2, grid->ColWidths(t.col))
        << t.text << " in column " << t.col;
}

struct WideNumberCase {
  const char* name;
  std::string session;  // the log text of the session that shows the number
  int col;
  const char* text;
};
void PrintTo(const WideNumberCase& c, std::ostream* os) {
  *os << c.name;
}

std::string withSentFiles(int count) {
  SessionText s{.address = "2:5020/7"};
  for (int i = 0; i < count; ++i) s.sent.push_back("F" + std::to_string(i) + ".PKT");
  return sessionText(s);
}

// 5620260480 bytes in 60 seconds.
std::string fastReceive() {
  return markLine("10:00:00") + logLine("10:00:01", "    Address : 2:5020/8") +
         logLine("10:00:03", " Receiving 'BIG.ZIP' (5620260480b)") +
         logLine("10:01:03", " Received 'BIG.ZIP'") +
         logLine("10:02:00", " Session completed successfully");
}

class WideNumberTest : public MainWindowTest,
                       public ::testing::WithParamInterface<WideNumberCase> {};

TEST_P(WideNumberTest, WidensItsColumnAndIsShownWhole) {
  const WideNumberCase& c = GetParam();
  // The session is followed by another, so that its row is not the selected one. A window
  // wider than designed, where column 4 has room to give (address_column_test: where it
  // has none).
  writeSettings({writeLog("wide.log", "log\r\n" + c.session + sessionText({}))}, 700, 343);
  open();
  TStringGrid* grid = window->List1;
  const int others = [&] {
    int sum = 0;
    for (int col = 0; col < 10; ++col)
      if (col != 4) sum += grid->ColWidths(col);
    return sum;
  }();
  // Column 4 gave the room, so the columns still fill the grid.
  EXPECT_EQ(grid->ColWidths(4), grid->ClientWidth() - others - 8);
  QApplication::processEvents();
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());

  const QImage image = grabGrid();
  const int whole = inkOf(QString::fromLatin1(c.text), grid->font(), kGreen, kBlack);
  EXPECT_EQ(countPixels(image, cell(c.col, 1), kGreen), whole) << c.text << " is cut";
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, WideNumberTest,
    ::testing::Values(WideNumberCase{"ReceiveSpeedOfEightDigits", fastReceive(), 8, "93671008"},
                      WideNumberCase{"SendSpeedOfEightDigits",
                                     sessionText({.address = "2:5020/9",
                                                  .sent = {"S.PKT"},
                                                  .sentSize = 1873420160}),
                                     9, "93671008"},
                      WideNumberCase{"HundredSentFiles", withSentFiles(100), 7, "100"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GridTextsTest, NumbersThatFitLeaveTheColumnsAsCreated) {
  writeSettings({writeLog("small.log", logOf({{.received = "A.ZIP"}, {.sent = {"B.PKT"}}}))});
  open();
  const int created[] = {20, 20, 41, 44};
  for (int col = 6; col <= 9; ++col) EXPECT_EQ(window->List1->ColWidths(col), created[col - 6]);
}

}  // namespace
}  // namespace karvex::test
