#pragma once
// The application's default error report: an exception that leaves an event handler is
// shown in a message box captioned with the application's title, and the program goes on.
// No exception may cross Qt's event loop, so every handler runs inside guarded().

#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace karvex {

// Shows text as the application reports errors (or hands it to the reporter a test set).
void reportError(const QString& text);
// The same, unless this text was already shown in this run: for a cause that every later
// attempt meets again, such as a settings file that cannot be written.
void reportErrorOnce(const QString& text);
// A settings write refused for its file's sake is shown by that cause, once.
void reportException(const std::exception& e);

// Tests replace the message box with their own sink; pass {} to restore it. Either way
// the texts shown once are forgotten.
void setErrorReporter(std::function<void(const QString&)> reporter);

template <class F>
void guarded(F&& handler) {
  try {
    std::forward<F>(handler)();
  } catch (const std::exception& e) {
    reportException(e);
  }
}

}  // namespace karvex
