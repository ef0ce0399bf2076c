#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "karvex_licence.h"
#include "platform/console_output.h"
#include "platform/qt/application.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef KARVEX_VERSION
#error "KARVEX_VERSION must name the project's version"
#endif

namespace karvex {

namespace {

struct Parser {
  QCommandLineParser parser;
  QCommandLineOption help;
  QCommandLineOption version;

  Parser()
      : help(QStringList{"h", "help"}, "Shows this help and exits."),
        version(QStringList{"v", "version"}, "Shows the version and the licence and exits.") {
    parser.setApplicationDescription(
        "Shows the sessions of a mailer's session log, one row per call; sessions appended\n"
        "while it is shown appear within about a second (it is looked at every second).\n"
        "FILE is shown at once; further files join the drop-down list. Files named here are\n"
        "listed for this run only: Setup stores them when they are added there.");
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument("FILE", "A session log to show.", "[FILE...]");
  }
};

QStringList argumentList(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// False when the text could not be written whole (a full disk, a closed pipe).
bool print(std::FILE* to, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  const std::size_t size = static_cast<std::size_t>(bytes.size());
  const bool written = std::fwrite(bytes.constData(), 1, size, to) == size;
  return std::fflush(to) == 0 && written;
}

#ifdef _WIN32
bool hasStream(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}
#endif

// The answer to --help, --version or a usage error. A window program started from a
// console has no standard streams unless they were redirected: it then writes to the
// console it was started from (its parent's), and, started without one (from the desktop),
// shows the text in a message box. Redirected, the text goes to the stream in UTF-8, as the
// report's does. False when the text could not be written whole.
bool answer(std::FILE* to, const QString& text, bool error) {
#ifdef _WIN32
  const std::string utf8 = text.toStdString();
  if (hasStream(to == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE))
    return writeUtf8(to, utf8) && std::fflush(to) == 0;
  // Denied: the process has a console already (Wine gives a window program its parent's).
  const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (attached || GetLastError() == ERROR_ACCESS_DENIED) {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      const bool written = writeConsoleUtf8(console, utf8);
      CloseHandle(console);
      if (attached) FreeConsole();
      return written;
    }
    if (attached) FreeConsole();
  }
  MessageBoxW(nullptr, text.trimmed().toStdWString().c_str(), L"Karvex",
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
  return true;
#else
  (void)error;
  return print(to, text);
#endif
}

// The options of Qt's own that the application object takes (QGuiApplication's and
// QApplication's), and whether each takes a value: they are no usage error here.
struct QtOption {
  const char* name;
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// arguments without Qt's own options (and their values), as parseCommandLine sees them
// once the application has taken those.
QStringList withoutQtOptions(const QStringList& arguments) {
  QStringList left;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    bool taken = false;
    if (i > 0 && a.startsWith('-') && !a.startsWith("--")) {
      const QString name = a.mid(1).section('=', 0, 0);
      for (const QtOption& o : kQtOptions) {
        if (name != QLatin1String(o.name)) continue;
        taken = true;
        if (o.takesValue && !a.contains('=')) ++i;
        break;
      }
    }
    if (a == "--") {
      left << arguments.mid(i);
      break;
    }
    if (!taken) left << a;
  }
  return left;
}

// While the application is being created: Qt reports a window system that it cannot reach
// with warnings and then a fatal message, after which it would abort. The warnings wait
// here; they are passed on once the application stands, and dropped when it cannot.
struct HeldMessage {
  QtMsgType type;
  QString message;
};
std::vector<HeldMessage>* heldMessages = nullptr;

void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    if (heldMessages != nullptr) heldMessages->push_back({type, message});
    return;
  }
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  QString where = " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  if (!display.isEmpty())
    where = " (DISPLAY is " + QString::fromLocal8Bit(display) + ")";
  else if (!wayland.isEmpty())
    where = " (WAYLAND_DISPLAY is " + QString::fromLocal8Bit(wayland) + ")";
  print(stderr, "karvex: cannot connect to a display" + where +
                    "; start it on a desktop, or use karvex-report for text output\n");
  // Nothing of the half-made application may run its clean-up now.
  std::_Exit(1);
}

}  // namespace

const char* programVersion() {
  return KARVEX_VERSION;
}

std::optional<int> answerInfoOptions(int argc, char** argv) {
  Parser p;
  // Options of Qt's own (-platform, -style, ...) are left to the application; any other
  // unknown option is a usage error before a display is needed, so it exits 2 with or
  // without one.
  const QStringList arguments = argumentList(argc, argv);
  p.parser.parse(arguments);
  if (p.parser.isSet(p.help)) {
    // Without an application object the parser cannot name the program itself.
    QString text = p.parser.helpText();
    text.replace("<executable_name>", "karvex");
    return answer(stdout, text, false) ? 0 : 1;
  }
  if (p.parser.isSet(p.version)) {
    const QString text = QString("karvex %1\n" KARVEX_LICENCE_LINES).arg(programVersion());
    return answer(stdout, text, false) ? 0 : 1;
  }
  const CommandLine line = parseCommandLine(withoutQtOptions(arguments));
  if (!line.error.isEmpty()) {
    answer(stderr, line.error, true);
    return 2;
  }
  return std::nullopt;
}

std::unique_ptr<TApplication> startApplication(int& argc, char** argv) {
  std::vector<HeldMessage> held;
  heldMessages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
  auto app = std::make_unique<TApplication>(argc, argv);
  qInstallMessageHandler(previous);
  heldMessages = nullptr;
  const QMessageLogContext context;
  for (const HeldMessage& m : held) qt_message_output(m.type, context, m.message);
  return app;
}

CommandLine parseCommandLine(const QStringList& arguments) {
  Parser p;
  CommandLine result;
  if (!p.parser.parse(arguments)) {
    result.error = "karvex: " + p.parser.errorText() + "\nTry 'karvex --help'.\n";
    return result;
  }
  for (const QString& name : p.parser.positionalArguments())
    result.files << QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(name).absoluteFilePath()));
  return result;
}

}  // namespace karvex
