#include "platform/qt/app_errors.h"

#include <QApplication>
#include <QSet>

#include "platform/exceptions.h"
#include "platform/qt/message_box.h"

namespace karvex {

namespace {

std::function<void(const QString&)>& reporterSlot() {
  static std::function<void(const QString&)> reporter;
  return reporter;
}

QSet<QString>& shownOnce() {
  static QSet<QString> texts;
  return texts;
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

void reportErrorOnce(const QString& text) {
  if (shownOnce().contains(text)) return;
  shownOnce().insert(text);
  reportError(text);
}

void reportException(const std::exception& e) {
  if (const auto* settings = dynamic_cast<const ESettingsNotWritable*>(&e)) {
    reportErrorOnce(QString::fromStdString(settings->why()));
    return;
  }
  reportError(QString::fromUtf8(e.what()));
}

void setErrorReporter(std::function<void(const QString&)> reporter) {
  reporterSlot() = std::move(reporter);
  shownOnce().clear();
}

}  // namespace karvex
