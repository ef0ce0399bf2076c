// A gzip-compressed log in the window: the rows and the raw texts of the plain log, one
// progress window while it is inflated, and one message when its text stops early.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "gzip_text.h"
#include "main_window_fixture.h"
#include "support/modal.h"
#include "ui/Karvex_ps2.h"

namespace karvex::test {
namespace {

class CompressedLogTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (int i = 0; i < 40; ++i) {
      SessionText s = at("10:00:00", "2:5020/1");
      s.address = "2:5020/" + std::to_string(i);
      s.completed = i % 3 != 0;
      s.password = i % 5 == 0;
      if (i % 2 == 0) s.received = "file" + std::to_string(i);
      sessions.push_back(sessionText(s));
    }
    plain = "log of the test\r\n";
    for (const std::string& s : sessions) plain += s;
    viewer = std::make_unique<TForm1>();
    Form1 = viewer.get();
  }
  void TearDown() override {
    window.reset();
    Form1 = nullptr;
    viewer.reset();
    MainWindowTest::TearDown();
  }
  // The raw text of every row, through the viewer.
  QStringList rawTexts() {
    QStringList out;
    for (int row = 1; row < window->List1->RowCount(); ++row) {
      window->List1->setRow(row);
      window->Button1->click();
    }
    out.swap(texts);
    return out;
  }

  std::vector<std::string> sessions;
  std::string plain;
  std::unique_ptr<TForm1> viewer;
  QStringList texts;
  ModalWatch modals{[this](QWidget* modal) {
    if (modal == viewer.get()) {
      texts << viewer->Memo1->toPlainText();
      viewer->Button1->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      clickButton(box, "OK");
    }
  }};
};

TEST_F(CompressedLogTest, ShowsThePlainLogsRowsAndRawTexts) {
  writeSettings({writeLog("plain.log", plain)});
  open();
  const int rows = window->List1->RowCount();
  const QStringList plainTexts = rawTexts();
  ASSERT_EQ(rows, 41);
  // Members that split a session in two: the text is one all the same.
  const std::size_t inside = plain.find("Address", plain.size() / 2);
  writeSettings({writeLog("mailer.log.2", gzipMembers(plain, {plain.size() / 3, inside}))});
  GaugeWatch gauges;
  open();
  EXPECT_EQ(window->List1->RowCount(), rows);
  EXPECT_EQ(gauges.shown, 2) << "one progress window inflates, one loads";
  EXPECT_EQ(rawTexts(), plainTexts);
  EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

TEST_F(CompressedLogTest, ALogCutShortShowsTheSessionsBeforeAndSaysSoOnce) {
  writeSettings({writeLog("plain.log", plain)});
  open();
  const QStringList plainTexts = rawTexts();
  const std::string member = gzipMember(plain);
  writeSettings({writeLog("cut.gz", member.substr(0, member.size() * 2 / 3))});
  open();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors.front().startsWith(
      "The compressed log cannot be read to its end: the compressed data ends early at byte "))
      << errors.front().toStdString();
  const int rows = window->List1->RowCount() - 1;
  EXPECT_GT(rows, 10);
  EXPECT_LT(rows, 40);
  const QStringList got = rawTexts();
  for (int i = 0; i + 1 < rows; ++i)  // the last one may have been cut
    EXPECT_EQ(got[i], plainTexts[i]) << i;
}

}  // namespace
}  // namespace karvex::test
