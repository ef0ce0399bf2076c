#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "karvex_licence.h"
#include "platform/qt/application.h"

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
        version(QStringList{"v", "version"}, "Shows the version and exits.") {
    parser.setApplicationDescription(
        "Shows the sessions of a mailer's session log, one row per call.\n"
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

void print(std::FILE* to, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
  std::fflush(to);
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
  // Options of Qt's own (-platform, -style, ...) are unknown here and not an error yet:
  // the application takes them, and parseCommandLine judges what is left.
  p.parser.parse(argumentList(argc, argv));
  if (p.parser.isSet(p.help)) {
    // Without an application object the parser cannot name the program itself.
    QString text = p.parser.helpText();
    text.replace("<executable_name>", "karvex");
    print(stdout, text);
    return 0;
  }
  if (p.parser.isSet(p.version)) {
    print(stdout, QString("karvex %1\n" KARVEX_LICENCE_LINES).arg(programVersion()));
    return 0;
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
