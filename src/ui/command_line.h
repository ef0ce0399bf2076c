#pragma once
// The program's command line: `karvex [FILE...]`, --help and --version, and the start of
// the application with a plain message instead of Qt's abort when there is no display.

#include <QStringList>
#include <memory>
#include <optional>

namespace karvex {

class TApplication;

// The version CMake's project() gives.
const char* programVersion();

// --help, --version and usage errors are answered before any window system is needed: the
// text goes to standard output (standard error for an error) and the result is the exit
// code (0; 1 when the text could not be written; 2 for a usage error). nullopt otherwise.
std::optional<int> answerInfoOptions(int argc, char** argv);

// Creates the application. When the window system cannot be reached, prints one line
// ("karvex: cannot connect to a display ...") on standard error and ends the process with
// exit code 1.
std::unique_ptr<TApplication> startApplication(int& argc, char** argv);

struct CommandLine {
  QStringList files;  // absolute paths, in the order given
  QString error;      // a usage error, for standard error; empty when none
};

// The logs named on the command line; arguments holds the program name first and no options
// of Qt's own (the application has taken those).
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace karvex
