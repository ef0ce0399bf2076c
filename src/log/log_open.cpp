#include "log/log_open.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "log/gzip_log.h"
#include "platform/exceptions.h"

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

// The inflated text of the compressed log that log.stream reads, in place of it.
void inflate(OpenedLog& log, const std::string& name, const LogOpenOptions& options) {
  const std::string folder = cacheFolder();
  std::unique_ptr<TemporaryFile> text;
  GunzipOutcome outcome;
  try {
    text = std::make_unique<TemporaryFile>(
        "inflated-", ".log", std::filesystem::path(std::u8string(folder.begin(), folder.end())));
    outcome = gunzipLog(
        *log.stream, [&](const char* data, std::size_t size) { text->write(data, size); },
        options.inflating);
    text->close();
  } catch (const std::runtime_error& e) {
    throw EFOpenError("Cannot open file " + name, std::string(e.what()) + " in " + folder);
  }
  log.stream.reset();
  log.storage = std::move(text);  // the earlier copy of standard input, if any, goes
  log.stream = std::make_unique<TFileStream>(log.storage->fileName());
  log.followable = false;
  log.inflated = true;
  if (!outcome.complete) log.stoppedEarly = outcome.problem;
}

}  // namespace

OpenedLog openLog(const std::string& name, const LogOpenOptions& options) {
  OpenedLog log;
  if (options.dashReadsStandardInput && name == "-") {
    log.storage = copyStandardInput();
    log.followable = false;
  }
  log.stream = std::make_unique<TFileStream>(log.storage ? log.storage->fileName() : name);
  if (isGzipFile(*log.stream)) inflate(log, name, options);
  return log;
}

}  // namespace karvex
