// Runs the GoogleTest cases of a window test program inside one application object, on the
// offscreen platform unless the environment names another (so listing the tests needs no
// display either).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace {

// A modal window that a test never answers (a key lost on a busy machine) would block the
// whole program until the runner kills it. After a minute such a window is closed and the
// test that left it open fails, so the run goes on and names the culprit.
class ModalWatchdog : public ::testing::EmptyTestEventListener {
 public:
  static constexpr qint64 LimitMs = 60000;

  void OnTestStart(const ::testing::TestInfo&) override { clock_.start(); }

  void check() {
    if (!clock_.isValid() || clock_.elapsed() < LimitMs) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    ADD_FAILURE() << "a modal window (" << modal->objectName().toStdString()
                  << ") was left unanswered for a minute";
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    clock_.start();
  }

 private:
  QElapsedTimer clock_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Karvex"));

  auto* watchdog = new ModalWatchdog;  // the listener list owns it
  ::testing::UnitTest::GetInstance()->listeners().Append(watchdog);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [watchdog] { watchdog->check(); });
  watch.start(1000);

  return RUN_ALL_TESTS();
}
