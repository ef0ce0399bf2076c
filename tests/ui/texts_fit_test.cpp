// Every text of the small windows shows whole, measured by the font it is drawn in: the
// About window's labels inside the window and clear of the Close button, the Setup list's
// rows as tall as a line of its font, the statistics window on the screen with its line of
// totals whole, the find window's options and a pattern's error whole, the buttons' captions
// whole (their descenders too). Offscreen at 96
// DPI everywhere; under Wine the e2e test windows_dpi runs this program on Wine's display
// at 120, 144 and 192 DPI too (KARVEX_EXPECTED_DPI names the DPI it must find, so a setting
// that did not take fails instead of passing at 96; with KARVEX_SHOTS naming a folder, each
// window's picture is saved there to be looked at).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QtMath>

#include "main_window_fixture.h"
#include "ui/Karvex_ps3.h"
#include "ui/Karvex_psSetup.h"
#include "ui/find_window.h"
#include "ui/stats_window.h"

namespace karvex::test {
namespace {

// The screen's DPI as the windows are scaled for it.
double screenDpi(const QWidget& w) {
  return 96.0 * w.screen()->devicePixelRatio();
}

void expectDpi(const QWidget& w) {
  const QByteArray expected = qgetenv("KARVEX_EXPECTED_DPI");
  if (!expected.isEmpty()) {
    EXPECT_DOUBLE_EQ(screenDpi(w), expected.toDouble());
  }
}

void saveShot(QWidget& w, const char* name) {
  const QString folder = qEnvironmentVariable("KARVEX_SHOTS");
  if (folder.isEmpty()) return;
  const QString file =
      QDir(folder).filePath(QString("%1-%2dpi.png").arg(name).arg(qRound(screenDpi(w))));
  EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
}

// The label's text, in its own font, fits the label, and the label the window.
void expectWhole(const QLabel& label) {
  SCOPED_TRACE(label.objectName().toStdString());
  const QFontMetrics metrics(label.font());
  const QRect needed = metrics.boundingRect(label.text());
  EXPECT_GE(label.contentsRect().width(), metrics.horizontalAdvance(label.text()));
  EXPECT_GE(label.contentsRect().height(), metrics.height());
  EXPECT_GE(label.contentsRect().width(), needed.width());
  EXPECT_TRUE(label.parentWidget()->rect().contains(label.geometry()))
      << "the label reaches out of the window";
}

TEST(TextsFit, AboutShowsEveryLabelWholeAndClearOfTheCloseButton) {
  TForm2 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  expectDpi(form);
  for (const QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4})
    expectWhole(*label);
  // The address is the widest; it runs towards the button.
  for (const QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4})
    EXPECT_FALSE(label->geometry().intersects(form.Button1->geometry()))
        << label->objectName().toStdString() << " under the Close button";
  const QFontMetrics button(form.Button1->font());
  EXPECT_GE(form.Button1->width(), button.horizontalAdvance("Close") + 8);
  EXPECT_GE(form.Button1->height(), button.height() + 4);
  EXPECT_TRUE(form.rect().contains(form.Button1->geometry()));
  saveShot(form, "about");
}

TEST(TextsFit, SetupListRowsAreAsTallAsALineOfTheirFont) {
  TFSetup form;
  for (const char* name : {"C:\\Logs\\mailer.log", "C:\\Logs\\Outbound\\gyp.log"})
    form.ListBox1->addItem(name);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  expectDpi(form);
  const QFontMetrics metrics(form.ListBox1->font());
  for (int row = 0; row < form.ListBox1->count(); ++row) {
    const QRect item = form.ListBox1->visualItemRect(form.ListBox1->item(row));
    SCOPED_TRACE(row);
    EXPECT_GE(item.height(), metrics.height()) << "the row clips its text";
  }
  saveShot(form, "setup");
}

// The options side by side within the fixed width, and the status below them whole: the
// window grows for a long one and comes back to its size after it.
TEST(TextsFit, TheFindWindowShowsItsOptionsAndAPatternsErrorWhole) {
  QWidget owner;
  TFindForm form(&owner);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  expectDpi(form);
  const QSize size = form.size();
  for (const QCheckBox* box : {form.CheckBox1, form.CheckBox2, form.CheckBox3}) {
    SCOPED_TRACE(box->text().toStdString());
    EXPECT_GE(box->width(), box->sizeHint().width()) << "the option's text is cut";
    EXPECT_TRUE(form.rect().contains(box->geometry())) << "the option reaches out of the window";
  }
  EXPECT_FALSE(form.CheckBox2->geometry().intersects(form.CheckBox3->geometry()));
  for (const QString& pattern :
       {QString("MAIL\\d+(\\.PKT"),
        "(Received|Sent) '[a-z]+\\.(zip|pkt|tic)' \\(" + QString(40, 'x')}) {
    SCOPED_TRACE(pattern.toStdString());
    form.setStatus(invalidPatternMessage(pattern, "missing closing parenthesis", pattern.size()));
    QApplication::processEvents();
    const QLabel& status = *form.Label1;
    const QRect needed = QFontMetrics(status.font())
                             .boundingRect(status.contentsRect(), Qt::TextWordWrap, status.text());
    EXPECT_LE(needed.height(), status.contentsRect().height()) << status.text().toStdString();
    EXPECT_TRUE(form.rect().contains(status.geometry()));
    EXPECT_EQ(form.width(), size.width());
    saveShot(form, pattern.size() < 20 ? "find" : "find-long");
  }
  form.setStatus({});
  EXPECT_EQ(form.size(), size);
}

// The rows of area in image that hold ink: a pixel much darker than a button's face.
int inkRows(const QImage& image, const QRect& area) {
  int rows = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 96) {
        ++rows;
        break;
      }
  return rows;
}

// The button shows its caption as tall as the caption drawn alone in the button's font, with
// nothing to clip it (a row less for where the glyphs fall between pixels): a caption cut at
// the bottom has lost its descenders' rows.
void expectCaptionWhole(QPushButton& button) {
  SCOPED_TRACE(button.objectName().toStdString());
  const QImage shot = button.grab().toImage();
  const qreal ratio = shot.devicePixelRatio();
  const QString caption = QString(button.text()).remove(QLatin1Char('&'));
  const QFontMetrics metrics(button.font());
  const int width = metrics.horizontalAdvance(caption);
  // Across the caption's width only, clear of the frame's sides; its top and bottom lines
  // are lighter than ink.
  const int captionLeft = qFloor((button.width() - width) / 2.0 * ratio);
  const QRect inside(captionLeft, 0, qCeil(width * ratio), shot.height());
  QImage alone((QSizeF(width + 8, 2 * metrics.height()) * ratio).toSize(), QImage::Format_RGB32);
  alone.setDevicePixelRatio(ratio);
  alone.fill(Qt::white);
  {
    QPainter painter(&alone);
    painter.setFont(button.font());
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, metrics.height()), caption);
  }
  const int whole = inkRows(alone, alone.rect());
  ASSERT_GT(whole, 0);
  EXPECT_GE(inkRows(shot, inside), whole - 1) << caption.toStdString() << " is cut";
}

class ButtonsFitTest : public MainWindowTest {};

TEST_F(ButtonsFitTest, TheMainWindowsButtonsShowTheirCaptionsWhole) {
  writeSettings({writeLog("one.log", logOf({at("10:00:00", "2:5020/1")}))}, 423, 329);
  open();
  expectDpi(*window);
  for (QPushButton* button : {window->bSetup, window->Button1, window->OkBut})
    expectCaptionWhole(*button);
}

class StatsFitTest : public MainWindowTest {};

TEST_F(StatsFitTest, TheStatisticsWindowOpensOnTheScreen) {
  writeSettings({writeLog("one.log", logOf({at("10:00:00", "2:5020/1")}))}, 423, 329);
  open();
  window->showStatistics();
  TStatsForm* stats = window->statsForm();
  ASSERT_NE(stats, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(stats));
  expectDpi(*stats);
  const QRect area = stats->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(stats->frameGeometry()))
      << "frame " << stats->frameGeometry().x() << "," << stats->frameGeometry().y() << " "
      << stats->frameGeometry().width() << "x" << stats->frameGeometry().height()
      << " on a screen of " << area.width() << "x" << area.height();
  // The line of totals, wrapped where the window is narrower, shows whole.
  QApplication::processEvents();
  const QLabel& total = *stats->TotalLabel;
  const QRect needed =
      QFontMetrics(total.font()).boundingRect(total.contentsRect(), Qt::TextWordWrap, total.text());
  EXPECT_LE(needed.width(), total.contentsRect().width()) << total.text().toStdString();
  EXPECT_LE(needed.height(), total.contentsRect().height()) << total.text().toStdString();
  saveShot(*stats, "statistics");
  saveShot(*window, "main");
}

}  // namespace
}  // namespace karvex::test
