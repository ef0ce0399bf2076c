// The program: the four windows, created in this order, then the message loop.
// The main window loads the first log while it is created, before the others exist.

#include <memory>

#include "platform/qt/application.h"
#include "ui/Karvex_ps.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_ps3.h"
#include "ui/Karvex_psSetup.h"

int main(int argc, char** argv) {
  using namespace karvex;
  TApplication app(argc, argv);
  TApplication::setApplicationName("Karvex");

  // These references own the windows for the whole run.
  const auto mainWindow = std::make_unique<TKarvex>();
  Karvex = mainWindow.get();
  const auto viewer = std::make_unique<TForm1>();
  Form1 = viewer.get();
  const auto about = std::make_unique<TForm2>();
  Form2 = about.get();
  const auto setup = std::make_unique<TFSetup>();
  FSetup = setup.get();

  mainWindow->show();
  const int result = TApplication::exec();
  FSetup = nullptr;
  Form2 = nullptr;
  Form1 = nullptr;
  Karvex = nullptr;
  return result;
}
