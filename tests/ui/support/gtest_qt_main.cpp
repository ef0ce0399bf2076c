// Runs the GoogleTest cases of a window test program inside one application object, on the
// offscreen platform unless the environment names another (so listing the tests needs no
// display either).

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Karvex"));
  return RUN_ALL_TESTS();
}
