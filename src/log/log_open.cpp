#include "log/log_open.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace karvex {

namespace {

// All of standard input in a new temporary file.
std::unique_ptr<TemporaryFile> copyStandardInput() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);  // the log's bytes as they come, CR LF included
#endif
  auto file = std::make_unique<TemporaryFile>("karvex-report-", ".log");
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), stdin);
    if (n > 0) file->write(buffer.data(), n);
    if (n < buffer.size()) break;
  }
  if (std::ferror(stdin)) throw std::runtime_error("Cannot read standard input");
  file->close();
  return file;
}

}  // namespace

OpenedLog openLog(const std::string& name, const LogOpenOptions& options) {
  OpenedLog log;
  if (options.dashReadsStandardInput && name == "-") {
    log.storage = copyStandardInput();
    log.followable = false;
  }
  log.stream = std::make_unique<TFileStream>(log.storage ? log.storage->fileName() : name);
  return log;
}

}  // namespace karvex
