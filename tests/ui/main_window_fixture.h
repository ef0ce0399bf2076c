#pragma once
// What the main window's tests share: a settings key of their own (SettingsRoot) naming
// the logs to open, log files written from session texts, the error reports
// collected instead of shown, and a watch on the progress windows that loads open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/app_errors.h"
#include "platform/qt/gauge.h"
#include "platform/registry.h"
#include "platform/settings_key.h"
#include "support/modal.h"
#include "support/settings_root.h"
#include "ui/Karvex_Gauge.h"
#include "ui/Karvex_ps.h"

namespace karvex::test {

// The colours the grid paints with, as the tests read them back from its pixels.
inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kRed(255, 0, 0);       // a failed session's texts
inline const QColor kGreen(48, 181, 15);   // a plain successful session's texts
inline const QColor kPale(224, 223, 160);  // the grid's font colour
inline const QColor kGrey(153, 153, 153);  // the header row
inline const QColor kBlue(0, 0, 255);
inline const QColor kFlagRed(255, 2, 2);
inline const QColor kFlagCyan(0, 253, 253);

// The entries of a list, in order.
inline QStringList items(const QComboBox& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.itemText(i);
  return out;
}
inline QStringList items(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

// The raw viewer's and the pane's text of a session's bytes: the log's single-byte text
// with its line ends as line breaks.
inline QString shownAs(const std::string& bytes) {
  QString text = TKarvex::logText(bytes);
  text.replace("\r\n", "\n");
  return text;
}

// Log lines: a mark line, then lines with the clock time at offsets 14-21.
inline std::string markLine(const std::string& time, const std::string& date = "21 Dec 2026") {
  return "^ " + date + " " + time + " Calling 2:5020/1\r\n";
}
inline std::string logLine(const std::string& time, const std::string& message) {
  return "  21 Dec 2026 " + time + message + "\r\n";
}

struct SessionText {
  std::string time = "10:00:00";
  std::string address{};  // "" for a session whose log names none
  bool password = false;
  bool completed = true;            // ends with the success marker, else aborted
  std::string received{};           // name of one received file, "" for none
  int receivedSize = 12000;         // bytes, received in 60 s
  bool brokenTransfer = false;      // a " Received " line with no size: a conversion error
  std::vector<std::string> sent{};  // names of the files sent, each in 20 s
  int sentSize = 3000;              // bytes of each
};

// A session of the defaults that starts at time and names address ("" for none).
inline SessionText at(const char* time, const char* address = "") {
  SessionText s;
  s.time = time;
  s.address = address;
  return s;
}

inline std::string sessionText(const SessionText& s) {
  std::string text = markLine(s.time);
  if (!s.address.empty()) text += logLine("10:00:01", "    Address : " + s.address);
  if (s.password) text += logLine("10:00:02", " Password-protected session");
  if (!s.received.empty()) {
    text += logLine("10:00:03",
                    " Receiving '" + s.received + "' (" + std::to_string(s.receivedSize) + "b)");
    text += logLine("10:01:03", " Received '" + s.received + "'");
  }
  if (s.brokenTransfer) text += logLine("10:01:10", " Received 'NOSIZE'");
  for (const std::string& name : s.sent) {
    text += logLine("10:01:20", " Sending '" + name + "' (" + std::to_string(s.sentSize) + "b)");
    text += logLine("10:01:40", " Sent '" + name + "'");
  }
  text += logLine("10:02:00", s.completed ? " Session completed successfully" : " Session aborted");
  return text;
}

inline std::string logOf(const std::vector<SessionText>& sessions) {
  std::string text = "log of the test\r\n";  // bytes before the first mark belong to no session
  for (const SessionText& s : sessions) text += sessionText(s);
  return text;
}

// Records every progress window that a load shows, and what its gauge showed whenever it
// painted.
class GaugeWatch : public QObject {
 public:
  struct Paint {
    int maxValue = 0;
    int progress = 0;
    int percent = 0;
    QImage image;
  };

  GaugeWatch() { qApp->installEventFilter(this); }
  ~GaugeWatch() override { qApp->removeEventFilter(this); }

  int shown = 0;       // progress windows shown
  QRect lastGeometry;  // where the last one was shown
  QWidget* lastOwner = nullptr;
  std::vector<Paint> paints;  // of every gauge, in order

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* form = qobject_cast<TGaugeForm*>(watched)) {
        ++shown;
        lastOwner = form->parentWidget();
      }
    } else if (event->type() == QEvent::Paint && !grabbing_) {
      if (auto* gauge = qobject_cast<TGauge*>(watched)) {
        lastGeometry = gauge->window()->geometry();
        grabbing_ = true;
        paints.push_back({gauge->MaxValue(), gauge->Progress(), gauge->percent(), grab(gauge)});
        grabbing_ = false;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool grabbing_ = false;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    setErrorReporter([this](const QString& text) { errors.push_back(text); });
  }
  void TearDown() override {
    window.reset();
    setErrorReporter({});
  }

  // A log file in the test's folder.
  std::string writeLog(const std::string& name, const std::string& bytes) {
    const QString path = config_.filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path.toStdString();
  }
  std::string missingLog() const { return config_.filePath("missing.log").toStdString(); }

  // The settings the window reads at creation: its outer size and the list of logs.
  void writeSettings(const std::vector<std::string>& logs, int width = 571, int height = 343) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("LRWidth", width);
    reg.WriteInteger("LRHeight", height);
    for (std::size_t i = 0; i < logs.size(); ++i)
      reg.WriteString("Log" + std::to_string(i), logs[i]);
  }
  QString settingsFile() const { return settingsRoot.settingsFile(); }
  // The stored list of logs, read as the window reads it: Log0, Log1, ... to the first gap.
  QStringList storedList() const {
    QStringList out;
    for (int i = 0;; ++i) {
      const std::optional<std::string> text = settingsRoot.text("Log" + std::to_string(i));
      if (!text || text->empty()) return out;
      out << QString::fromStdString(*text);
    }
  }

  // Creates the main window (its creation loads the selected log) and shows it.
  void open() {
    window = std::make_unique<TKarvex>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // The user picks the next entry of the drop-down list with the keyboard.
  void pickNextLog() {
    window->ComboBox1->setFocus();
    QTest::keyClick(window->ComboBox1, Qt::Key_Down);
  }

  // The grid's fills, texts and glyphs, without the focus rectangle that lies over the
  // current row while the grid has the focus (its own test checks it over these pictures).
  QImage grabGrid() {
    TStringGrid* grid = window->List1;
    const bool focused = grid->hasFocus();
    if (focused) grid->clearFocus();
    QImage image = grab(grid);
    if (focused) grid->setFocus();
    return image;
  }
  QRect cell(int col, int row) const { return window->List1->CellRect(col, row); }

  SettingsRoot settingsRoot;
  std::unique_ptr<TKarvex> window;
  std::vector<QString> errors;

 private:
  const QTemporaryDir& config_ = settingsRoot.folder();
};

}  // namespace karvex::test
