#include "platform/qt/message_box.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QMessageBox>
#include <optional>
#include <stdexcept>
#include <vector>

#include "modal.h"
#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"

namespace karvex {
namespace {

// What a modal message box showed before the test pressed its OK button.
struct Shown {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  QString caption;
};

template <class F>
std::optional<Shown> showAndAnswer(F&& show) {
  std::optional<Shown> shown;
  const test::ModalWatch watch([&shown](QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
      shown = Shown{box->icon(), box->text(), box->windowTitle()};
      if (!test::clickButton(box, QStringLiteral("OK"))) box->close();
    } else {
      window->close();
    }
  });
  show();
  return shown;
}

struct FlagsCase {
  const char* name;
  unsigned flags;
  QMessageBox::Icon icon;
};

// Test names in CTest show the case by its name.
void PrintTo(const FlagsCase& c, std::ostream* os) {
  *os << c.name;
}

class MessageBoxFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(MessageBoxFlags, ShowTheIconTheFlagsName) {
  const FlagsCase& c = GetParam();
  int result = 0;
  const auto shown = showAndAnswer([&] {
    result =
        MessageBoxA(nullptr, QStringLiteral("Лог-файл пуст"), QStringLiteral("Karvex"), c.flags);
  });
  ASSERT_TRUE(shown.has_value()) << "no message box showed";
  EXPECT_EQ(shown->icon, c.icon);
  EXPECT_EQ(shown->text, QStringLiteral("Лог-файл пуст"));
  EXPECT_EQ(shown->caption, QStringLiteral("Karvex"));
  EXPECT_EQ(result, IDOK);
}

INSTANTIATE_TEST_SUITE_P(
    MessageBox, MessageBoxFlags,
    ::testing::Values(FlagsCase{"plain_ok", MB_OK, QMessageBox::NoIcon},
                      FlagsCase{"exclamation", MB_OK | MB_ICONEXCLAMATION, QMessageBox::Warning},
                      FlagsCase{"hand", MB_ICONHAND, QMessageBox::Critical},
                      FlagsCase{"question", MB_ICONQUESTION, QMessageBox::Question},
                      FlagsCase{"asterisk", MB_ICONASTERISK, QMessageBox::Information}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ErrorReport, GuardedHandsTheErrorToTheReporterAndGoesOn) {
  std::vector<QString> reports;
  setErrorReporter([&](const QString& text) { reports.push_back(text); });
  bool after = false;
  guarded([] { throw EFOpenError("Cannot open file /no/such.log"); });
  guarded([&] { after = true; });
  setErrorReporter({});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front(), QStringLiteral("Cannot open file /no/such.log"));
  EXPECT_TRUE(after);
}

TEST(ErrorReport, ShowsAMessageBoxCaptionedWithTheApplicationTitle) {
  const QString savedName = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Karvex Test Title"));
  const auto shown = showAndAnswer(
      [] { guarded([] { throw ERegistryException("Failed to set data for 'LRWidth'"); }); });
  QGuiApplication::setApplicationDisplayName(savedName);
  ASSERT_TRUE(shown.has_value()) << "no message box showed";
  EXPECT_EQ(shown->caption, QStringLiteral("Karvex Test Title"));
  EXPECT_EQ(shown->text, QStringLiteral("Failed to set data for 'LRWidth'"));
  EXPECT_EQ(shown->icon, QMessageBox::Critical);
}

TEST(ErrorReport, UtfTextOfAnErrorArrivesWhole) {
  std::vector<QString> reports;
  setErrorReporter([&](const QString& text) { reports.push_back(text); });
  reportException(std::runtime_error("Нет файла"));
  setErrorReporter({});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front(), QStringLiteral("Нет файла"));
}

}  // namespace
}  // namespace karvex
