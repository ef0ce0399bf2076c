/*
 * Turns a log's name, or several names, into an OpenedLog whose stream reads plain text. openLog
 * reads the named file itself, unless the bytes come from standard input or are gzip: those go
 * into a TemporaryFile first. openLogSet passes each name through openLog and joins the texts in
 * one copy, noting in live where the last one lies so that followLogSet can extend it. rotatedSet
 * lists names in the order openLogSet expects.
 */
#include "log/log_open.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <utility>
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
    // fread gives less than a full block only at the end of input or on an error; ferror below
    // tells the two apart.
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
  // For compressed standard input this stream reads the file that log.storage holds, so it is
  // closed before the next line destroys that file.
  log.stream.reset();
  log.storage = std::move(text);  // the earlier copy of standard input, if any, goes
  log.stream = log.storage->reader();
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
  log.stream = log.storage ? log.storage->reader() : std::make_unique<TFileStream>(name);
  if (isGzipFile(*log.stream)) inflate(log, name, options);
  return log;
}

}  // namespace karvex

namespace karvex {

namespace {
// Below glibc's mmap threshold, as gzip_log.cpp's blocks are, for the same reason.
constexpr std::size_t CopyBlock = std::size_t{96} << 10;
}  // namespace

OpenedLog openLogSet(const std::vector<std::string>& names, const LogOpenOptions& options) {
  if (names.size() == 1 && !options.oneIsASet) return openLog(names.front(), options);
  const std::string folder = cacheFolder();
  auto whole = std::make_unique<TemporaryFile>(
      "history-", ".log", std::filesystem::path(std::u8string(folder.begin(), folder.end())));
  std::string stopped;
  std::vector<char> buffer(CopyBlock);
  OpenedLog::Live live;
  std::int64_t start = 0;  // of the part in the copy
  for (const std::string& name : names) {
    OpenedLog part = openLog(name, options);
    // Overwritten for each name, so after the loop it describes the last one. The identity comes
    // from the open stream, so it belongs to the bytes copied even if the name is rotated
    // meanwhile.
    live = {.name = name,
            .identity = part.stream->Identity(),
            .start = start,
            .copied = 0,
            .broken = false};
    if (!part.stoppedEarly.empty())
      stopped += (stopped.empty() ? "" : "; ") + name + ": " + part.stoppedEarly;
    try {
      // Reads until ReadAt gives nothing, not up to a size taken beforehand, so bytes appended
      // during the copy come along and copied counts what was written.
      for (std::int64_t at = 0;;) {
        const std::size_t n = part.stream->ReadAt(at, buffer.data(), buffer.size());
        if (n == 0) break;
        whole->write(buffer.data(), n);
        at += static_cast<std::int64_t>(n);
        live.copied = at;
      }
      // Must come before copied may become -1, or start would move back by one. Parts of 100 and
      // 40 bytes leave live.start at 100 and live.copied at 40.
      start += live.copied;
      // A compressed live log is not followed, as a compressed log alone is not.
      if (part.inflated) live.copied = -1;
    } catch (const std::runtime_error& e) {
      throw EFOpenError("Cannot open file " + name, std::string(e.what()) + " in " + folder);
    }
  }
  try {
    // Flushed, not closed: the reader made below has to see every byte, while followLogSet still
    // writes to this file.
    whole->flush();
  } catch (const std::runtime_error& e) {
    throw EFOpenError("Cannot open file " + names.back(), std::string(e.what()) + " in " + folder);
  }
  OpenedLog log;
  log.storage = std::move(whole);
  log.stream = log.storage->reader();
  log.followable = false;
  log.stoppedEarly = stopped;
  log.live = std::move(live);
  return log;
}

namespace {

std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> rotatedSet(const std::string& live) {
  const std::filesystem::path livePath = pathOf(live);
  const std::string base = utf8Of(livePath.filename());
  std::filesystem::path folder = livePath.parent_path();
  // A bare name has no parent to list. The results are joined to parent_path() all the same, so
  // they stay bare too: app.log.1, not ./app.log.1.
  if (folder.empty()) folder = ".";
  std::vector<std::pair<std::string, std::string>> dated;            // date, name
  std::vector<std::pair<unsigned long long, std::string>> numbered;  // N, name
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = utf8Of(it->path().filename());
    // Asks for at least two characters after the base, which leaves out the live log itself and
    // lets rest.front() be read below.
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0) continue;
    std::string_view rest = std::string_view(name).substr(base.size());
    if (rest.size() > 3 && rest.substr(rest.size() - 3) == ".gz") rest.remove_suffix(3);
    const std::string full = utf8Of(livePath.parent_path() / it->path().filename());
    // A dot and at most nine digits, so stoull cannot overflow: app.log.12.gz gives .12 and N =
    // 12.
    if (rest.front() == '.' && allDigits(rest.substr(1)) && rest.size() <= 10)
      numbered.emplace_back(std::stoull(std::string(rest.substr(1))), full);
    else if (rest.front() == '-' && rest.size() == 9 && allDigits(rest.substr(1)))
      dated.emplace_back(std::string(rest.substr(1)), full);
  }
  std::sort(dated.begin(), dated.end());
  // Compared as numbers: 10, 2, 1, where descending text would give 2, 10, 1. The name settles
  // equal numbers, as a directory is listed in no set order.
  std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::string> set;
  set.reserve(dated.size() + numbered.size() + 1);
  for (auto& [date, name] : dated) set.push_back(std::move(name));
  for (auto& [n, name] : numbered) set.push_back(std::move(name));
  // Added even when no such file exists, so the set is never empty; findRotatedLive relies on that
  // when it pops the last name.
  set.push_back(live);
  return set;
}

}  // namespace karvex
