#include "platform/qt/application.h"

#include "platform/qt/app_errors.h"

namespace karvex {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Karvex"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    reportException(e);
  } catch (...) {
    reportError(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace karvex
