#include "platform/qt/app_errors.h"

#include <QApplication>

#include "platform/qt/message_box.h"

namespace karvex {

namespace {

std::function<void(const QString&)>& reporterSlot() {
  static std::function<void(const QString&)> reporter;
  return reporter;
}

QString applicationTitle() {
  if (QCoreApplication::instance() != nullptr) {
    if (!QGuiApplication::applicationDisplayName().isEmpty())
      return QGuiApplication::applicationDisplayName();
    if (!QCoreApplication::applicationName().isEmpty()) return QCoreApplication::applicationName();
  }
  return QStringLiteral("Karvex");
}

}  // namespace

void reportError(const QString& text) {
  if (const auto& reporter = reporterSlot()) {
    reporter(text);
    return;
  }
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  MessageBoxA(owner, text, applicationTitle(), MB_OK | MB_ICONHAND);
}

void reportException(const std::exception& e) {
  reportError(QString::fromUtf8(e.what()));
}

void setErrorReporter(std::function<void(const QString&)> reporter) {
  reporterSlot() = std::move(reporter);
}

}  // namespace karvex
