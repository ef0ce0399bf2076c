#include "platform/qt/application.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <vector>

#include "platform/exceptions.h"
#include "platform/qt/app_errors.h"

namespace karvex {
namespace {

// An object whose event handler fails, as a handler without guarded() would.
class Failing : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw EConvertError("'12x' is not a valid integer value");
    if (e->type() == QEvent::Type(QEvent::User + 1)) throw 42;
    return QObject::event(e);
  }
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setErrorReporter([this](const QString& text) { reports.push_back(text); });
  }
  void TearDown() override { setErrorReporter({}); }
  std::vector<QString> reports;
};

TEST_F(ApplicationTest, ReportsAnExceptionThatEscapedAHandler) {
  Failing failing;
  QEvent event(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front(), QStringLiteral("'12x' is not a valid integer value"));
}

TEST_F(ApplicationTest, ReportsFromTheEventLoopAndGoesOn) {
  Failing failing;
  QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&failing, new QEvent(QEvent::Type(QEvent::User + 1)));
  QCoreApplication::processEvents();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], QStringLiteral("'12x' is not a valid integer value"));
  EXPECT_FALSE(reports[1].isEmpty());
}

TEST_F(ApplicationTest, IsNamedKarvex) {
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Karvex"));
}

}  // namespace
}  // namespace karvex

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  karvex::TApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
