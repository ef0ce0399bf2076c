// The program: the four windows, created in this order, then the message loop.
// The main window loads the first log while it is created, before the others exist.

#include <cstdio>
#include <memory>

#include "platform/allocator.h"
#include "platform/qt/application.h"
#include "ui/Karvex_ps.h"
#include "ui/Karvex_ps2.h"
#include "ui/Karvex_ps3.h"
#include "ui/Karvex_psSetup.h"
#include "ui/command_line.h"

int main(int argc, char** argv) {
  using namespace karvex;
  if (const auto answered = answerInfoOptions(argc, argv)) return *answered;
  setUpAllocator();
  const std::unique_ptr<TApplication> app = startApplication(argc, argv);
  TApplication::setApplicationName("Karvex");
  TApplication::setApplicationVersion(programVersion());
  const CommandLine line = parseCommandLine(TApplication::arguments());
  if (!line.error.isEmpty()) {
    std::fputs(line.error.toLocal8Bit().constData(), stderr);
    return 2;
  }

  // These references own the windows for the whole run.
  const auto mainWindow = std::make_unique<TKarvex>(line.files);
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
