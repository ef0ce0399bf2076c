#pragma once
// The application object. Its last line of defence reports any exception that escaped an
// event handler instead of letting it cross the event loop; handlers themselves still run
// inside guarded() so that the report names the failing handler's error at once.

#include <QApplication>

namespace karvex {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace karvex
