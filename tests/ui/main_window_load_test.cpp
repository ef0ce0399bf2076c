// Loading a log into the main window: at creation and on the user's change of log, the
// empty log, the log without a session, errors, the progress window, and the close.

#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "main_window_fixture.h"

#include <sys/stat.h>

namespace karvex::test {
namespace {

using LoadTest = MainWindowTest;

struct MessageSeen {
  bool shown = false;
  QString text, caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers a message box with OK and records what it said.
ModalWatch answerMessage(MessageSeen& seen) {
  return ModalWatch([&seen](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    seen = {true, box->text(), box->windowTitle(), box->icon()};
    clickButton(box, "OK");
  });
}

TEST_F(LoadTest, EmptyLogShowsTheMessageAndTwoEmptyRows) {
  writeSettings({writeLog("empty.log", "")});
  GaugeWatch gauges;
  MessageSeen seen;
  const ModalWatch answer = answerMessage(seen);
  open();
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, "Лог-файл пуст или почти пуст ;-)");
  EXPECT_EQ(seen.caption, "Karvex");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(gauges.shown, 0);
  EXPECT_TRUE(errors.empty());

  TStringGrid* grid = window->List1;
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->storedRowCount(), 0u);
  const QImage image = grabGrid();
  for (int col = 0; col < 10; ++col) {
    EXPECT_EQ(grid->Cells(col, 1), "");
    // Nothing but the grid's own fill: no text, no glyph of the handler.
    const QRect r = cell(col, 1);
    const QColor fill = pixel(image, r.left() + 1, r.top() + 1);
    EXPECT_TRUE(allPixels(image, r.adjusted(0, 0, -1, 0), fill)) << col;
  }
}

TEST_F(LoadTest, LogWithoutMarkLeavesTheHeaderAlone) {
  writeSettings({writeLog("nomark.log", "no session here\r\n")});
  GaugeWatch gauges;
  open();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(window->List1->RowCount(), 1);
  EXPECT_EQ(window->FOffsets.size(), 1u);
  // The progress window came and went, with nothing to count.
  EXPECT_EQ(gauges.shown, 1);
  ASSERT_FALSE(gauges.paints.empty());
  EXPECT_EQ(gauges.paints.back().maxValue, 0);
  EXPECT_EQ(gauges.paints.back().percent, 0);
  EXPECT_TRUE(window->findChildren<TGaugeForm*>().empty());

  const QImage image = grabGrid();
  const QRect header = cell(2, 0);
  EXPECT_GT(countPixels(image, header, kGrey), header.width() * header.height() / 2);
}

// Whether the gauge's picture is blue right of its centre (the first half of the turn)
// and white left of it.
bool blueOnTheRight(const QImage& gauge) {
  const QPoint c = gauge.rect().center();
  return pixel(gauge, c.x() + 30, c.y()) == kBlue;
}
bool whiteOnTheLeft(const QImage& gauge) {
  const QPoint c = gauge.rect().center();
  return pixel(gauge, c.x() - 30, c.y()) == kWhite;
}

TEST_F(LoadTest, TwoSessionsDriveTheGaugeToHalf) {
  writeSettings({writeLog("two.log", logOf({{}, {}}))});
  GaugeWatch gauges;
  open();
  ASSERT_EQ(gauges.shown, 1);
  EXPECT_EQ(gauges.lastOwner, window.get());
  std::vector<int> percents;
  for (const auto& p : gauges.paints)
    if (p.maxValue == 2) percents.push_back(p.percent);
  // Shown at 0 of 2 once the range is set, then at 1 of 2; destroyed before 100%.
  ASSERT_EQ(percents, (std::vector<int>{0, 50}));
  const auto& last = gauges.paints.back();
  EXPECT_EQ(last.progress, 1);
  EXPECT_TRUE(blueOnTheRight(last.image));
  EXPECT_TRUE(whiteOnTheLeft(last.image));
  const auto zero = std::find_if(gauges.paints.begin(), gauges.paints.end(),
                                 [](const auto& p) { return p.maxValue == 2; });
  EXPECT_FALSE(blueOnTheRight(zero->image));
  EXPECT_TRUE(window->findChildren<TGaugeForm*>().empty());
  EXPECT_EQ(window->List1->RowCount(), 3);
  EXPECT_EQ(window->List1->Row(), 2);
}

TEST_F(LoadTest, ProgressWindowIsCentredOnScreenThenOverTheWindow) {
  const std::string a = writeLog("a.log", logOf({{}}));
  const std::string b = writeLog("b.log", logOf({{}, {}}));
  writeSettings({a, b}, 500, 300);
  GaugeWatch gauges;
  open();
  // The first load runs before the main window is on the screen.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(gauges.lastGeometry.topLeft(),
            QPoint((screen.width() - 115) / 2, (screen.height() - 67) / 2));
  EXPECT_EQ(gauges.lastGeometry.size(), QSize(115, 67));

  window->move(40, 30);
  const QRect frame = window->frameGeometry();
  pickNextLog();
  ASSERT_EQ(gauges.shown, 2);
  EXPECT_EQ(gauges.lastGeometry.topLeft(), QPoint(frame.left() + (frame.width() - 115) / 2,
                                                  frame.top() + (frame.height() - 67) / 2));
}

TEST_F(LoadTest, ReloadShowsNoTextOfTheEarlierLog) {
  const std::string a = writeLog("a.log", logOf({{.password = true, .received = "A"},
                                                 {.password = true},
                                                 {.address = "2:1/1", .password = true}}));
  const std::string b = writeLog("b.log", logOf({{.address = "2:2/2"}, {}}));
  writeSettings({a, b});
  open();
  TStringGrid* grid = window->List1;
  ASSERT_EQ(grid->RowCount(), 4);
  ASSERT_EQ(grid->Cells(2, 1), "21 Dec 2026");

  pickNextLog();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(window->loadedFile().toStdString(), b);
  EXPECT_TRUE(grid->isVisible());
  ASSERT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->storedRowCount(), 0u);
  for (int col = 0; col < 10; ++col) EXPECT_EQ(grid->Cells(col, 1), "") << col;
  // Row 1 is not the current row: its green texts are drawn over whatever else is there.
  ASSERT_EQ(grid->Row(), 2);
  const QImage image = grabGrid();
  for (int col = 2; col < 10; ++col)
    EXPECT_EQ(countPixels(image, cell(col, 1), kPale), 0) << "text of a.log in column " << col;

  // Back to the first log, read again from the disk with what was appended since.
  {
    QFile file(QString::fromStdString(a));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray::fromStdString(sessionText({.password = true})));
  }
  window->ComboBox1->setFocus();
  QTest::keyClick(window->ComboBox1, Qt::Key_Up);
  EXPECT_EQ(window->loadedFile().toStdString(), a);
  EXPECT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(grid->Cells(2, 4), "21 Dec 2026");
}

TEST_F(LoadTest, SelectionSetByTheProgramDoesNotReload) {
  const std::string a = writeLog("a.log", logOf({{}}));
  const std::string b = writeLog("b.log", logOf({{}, {}, {}}));
  writeSettings({a, b});
  open();
  window->ComboBox1->setCurrentIndex(1);
  EXPECT_EQ(window->loadedFile().toStdString(), a);
  EXPECT_EQ(window->List1->RowCount(), 2);
}

TEST_F(LoadTest, UnreadableLogIsReportedWithTheGridHiddenThenAReadableOneShows) {
  const std::string a = writeLog("a.log", logOf({{}, {}}));
  const std::string b = writeLog("b.log", logOf({{}, {}, {}}));
  writeSettings({a, missingLog(), b});
  open();
  ASSERT_TRUE(errors.empty());

  pickNextLog();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].toStdString(), "Cannot open file " + missingLog());
  EXPECT_TRUE(window->List1->isHidden());
  EXPECT_TRUE(window->FOffsets.empty());
  EXPECT_TRUE(window->FSessions.empty());
  EXPECT_EQ(window->loadedFile(), "");

  pickNextLog();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(window->List1->isHidden());
  EXPECT_EQ(window->List1->RowCount(), 4);
  EXPECT_EQ(window->loadedFile().toStdString(), b);
}

// Between the index and the load a second writer removes the log, or renames another log
// over it. Elsewhere the load reads the file the index read, whatever became of its name.
// On Windows the log is held open only while it is read, so the mailer can do either: the
// load then reads no byte of another file, and says the log became shorter.
class LoadIndexedFileTest : public LoadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LoadIndexedFileTest, TheLoadReadsTheFileThatWasIndexedOrNothing) {
  const bool renamedOver = GetParam();
  const std::string a = writeLog("a.log", logOf({{.password = true}, {}, {}}));
  writeSettings({a});
  open();
  ASSERT_EQ(window->List1->RowCount(), 4);
  // Indexed afresh, as a change of log does; then the name changes hands before the load.
  window->FreeTransfers();
  window->FOffsets.clear();
  window->FSessions.clear();
  window->IndexSessions();
  ASSERT_EQ(window->FOffsets.size(), 4u);
  // The other log is written while the first still exists, so that the file system
  // cannot give it the first one's number.
  const std::string other =
      renamedOver ? writeLog("other.log", logOf({{.completed = false}}) + "garbage") : "";
  ASSERT_TRUE(QFile::remove(QString::fromStdString(a)));
  if (renamedOver) {
    ASSERT_TRUE(QFile::rename(QString::fromStdString(other), QString::fromStdString(a)));
  }

  window->LoadSessions();
#ifdef _WIN32
  EXPECT_EQ(window->List1->RowCount(), 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains("The log file became shorter while it was read"))
      << errors[0].toStdString();
#else
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(window->List1->RowCount(), 4);
  // The rows keep the kinds of the indexed file's sessions (rows made again from the file
  // would find it gone, and a reload would follow).
  EXPECT_TRUE(window->FSessions.pwdProtected(0));
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FALSE(window->FSessions.failed(k)) << k;
#endif
}

INSTANTIATE_TEST_SUITE_P(Writers, LoadIndexedFileTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "RenamedOver" : "Removed"; });

// Cut short by a second writer after the index: the sessions past the new end get no row,
// and the one message of the load says so, after the load's conversion errors.
TEST_F(LoadTest, ALogCutShortIsSaidSoInTheLoadsOneMessage) {
  const std::string a =
      writeLog("a.log", logOf({{.brokenTransfer = true}, {.address = "2:1/2"}, {}, {}}));
  writeSettings({a});
  open();
  ASSERT_EQ(window->List1->RowCount(), 5);
  errors.clear();
  window->FreeTransfers();
  window->FOffsets.clear();
  window->FSessions.clear();
  window->IndexSessions();
  // Into the third session's first line: it keeps its date, and lacks its time.
  std::filesystem::resize_file(a, static_cast<std::uintmax_t>(window->FOffsets[2] + 12));

  window->LoadSessions();
  EXPECT_EQ(window->List1->RowCount(), 4);
  EXPECT_EQ(window->FOffsets.size(), 4u);
  EXPECT_EQ(window->List1->Row(), 3);
  EXPECT_EQ(window->FSessions.address(1), "2:1/2");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].toStdString(),
            "'' is not a valid integer value\n\nRow 1 could not be read completely; sessions "
            "with errors: 2.\n\nThe log file became shorter while it was read: the sessions "
            "past its new end are not shown.");
}

// Text of the log in the message is text: a size that reads like the message's own
// placeholders fills none of them.
TEST_F(LoadTest, PlaceholdersInTheLogAreNotFilledIn) {
  std::string log =
      "head\r\n" + markLine("10:00:00") + logLine("10:00:03", " Receiving 'A' (%2 %1 %3b)") +
      logLine("10:01:03", " Received 'A'") + logLine("10:02:00", " Session completed successfully");
  writeSettings({writeLog("a.log", log)});
  open();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].toStdString(),
            "'%2 %1 %3' is not a valid integer value\n\nRow 1 could not be read completely; "
            "sessions with errors: 1.");
}

#ifndef _WIN32  // FIFOs and /dev are POSIX
// What is no regular file is refused at once, also a FIFO without a writer (whose open
// would wait for one) and a device that never ends.
class NotALogFileTest : public LoadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NotALogFileTest, IsRefusedWithoutWaiting) {
  std::string name = GetParam();
  if (name == "fifo") {
    name = writeLog("placeholder", "") + ".fifo";
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
  }
  writeSettings({name});
  open();
  EXPECT_EQ(errors, std::vector<QString>{"Cannot open file " + QString::fromStdString(name)});
  EXPECT_EQ(window->List1->RowCount(), 2);
  EXPECT_TRUE(window->loadedFile().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Paths, NotALogFileTest, ::testing::Values("fifo", "/dev/zero"),
                         [](const auto& p) {
                           return std::string(p.param) == "fifo" ? "Fifo" : "Device";
                         });
#endif

TEST_F(LoadTest, UnreadableFirstLogStillCreatesTheWindow) {
  writeSettings({missingLog()});
  open();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].toStdString(), "Cannot open file " + missingLog());
  EXPECT_TRUE(window->isVisible());
  // The steps before the failing one took effect.
  EXPECT_EQ(window->List1->Cells(2, 0), "Дата");
  EXPECT_NE(window->FFailGlyph, nullptr);
  EXPECT_EQ(window->ComboBox1->count(), 1);
  EXPECT_EQ(window->List1->RowCount(), 2);
}

TEST_F(LoadTest, ConversionErrorsEndNoLoadAndAreReportedOnce) {
  writeSettings({writeLog("bad.log", logOf({{.address = "2:1/1"},
                                            {.brokenTransfer = true},
                                            {.address = "2:1/3"},
                                            {.brokenTransfer = true},
                                            {.address = "2:1/5"}}))});
  open();
  ASSERT_EQ(errors.size(), 1u);
  const QString& message = errors[0];
  EXPECT_TRUE(message.contains("'' is not a valid integer value")) << message.toStdString();
  EXPECT_TRUE(message.contains("Row 2")) << message.toStdString();
  EXPECT_TRUE(message.contains("sessions with errors: 2")) << message.toStdString();
  // Every session has its row, those after the errors parsed in full.
  EXPECT_EQ(window->List1->RowCount(), 6);
  EXPECT_EQ(window->List1->Row(), 5);
  EXPECT_EQ(window->shownRecord(4)->address(), "2:1/5");
  EXPECT_EQ(window->shownRecord(4)->duration(),
            durationText(120.0 / 86400, FormatSettings::fromUserLocale()));
  // The broken session keeps what came before its error.
  EXPECT_EQ(window->shownRecord(1)->Date, "21 Dec 2026");
  EXPECT_EQ(window->shownRecord(1)->address(), "Unknown");
}

TEST_F(LoadTest, CloseStoresTheSizeAndReleasesTheGlyphs) {
  writeSettings({writeLog("a.log", logOf({{.received = "A"}}))});
  open();
  window->resize(600, 400);
  const QSize outer = window->frameGeometry().size();
  ASSERT_EQ(window->shownRecord(0)->files().size(), 1u);
  window->OkBut->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(window->FFailGlyph, nullptr);
  EXPECT_EQ(window->FPwdGlyph, nullptr);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  EXPECT_EQ(reg.ReadInteger("LRWidth"), outer.width());
  EXPECT_EQ(reg.ReadInteger("LRHeight"), outer.height());
}

TEST_F(LoadTest, CloseWhenTheSizeCannotBeStoredReportsAndClosesAllTheSame) {
  writeSettings({writeLog("a.log", logOf({{.received = "A"}}))});
  open();
#ifdef _WIN32
  // The key is gone: a write that opens it without creating it fails.
  settingsRoot.removeKey();
#else
  // Settings that cannot be read back are never written over.
  {
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a settings file\n");
  }
#endif
  window->close();
  ASSERT_EQ(errors.size(), 1u);
#ifdef _WIN32
  EXPECT_EQ(errors[0], "Failed to set data for 'LRWidth'");
#else
  EXPECT_TRUE(errors[0].contains(settingsFile() + " is damaged")) << errors[0].toStdString();
#endif
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->FFailGlyph, nullptr);
}

}  // namespace
}  // namespace karvex::test
