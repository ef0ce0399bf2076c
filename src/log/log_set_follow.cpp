#include "log/log_set_follow.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/gzip_log.h"
#include "log/log_follow.h"
#include "platform/exceptions.h"

namespace karvex {

namespace {

// Below glibc's mmap threshold, as gzip_log.cpp's blocks are, for the same reason.
constexpr std::size_t CopyBlock = std::size_t{96} << 10;
constexpr std::size_t CompareBlock = std::size_t{64} << 10;

// Appends file's bytes from offset from to its end as it is now; returns how many.
std::int64_t appendFrom(TFileStream& file, std::int64_t from, TemporaryFile& copy) {
  std::vector<char> buffer(CopyBlock);
  std::int64_t at = from;
  for (;;) {
    const std::size_t n = file.ReadAt(at, buffer.data(), buffer.size());
    if (n == 0) break;
    copy.write(buffer.data(), n);
    at += static_cast<std::int64_t>(n);
  }
  return at - from;
}

// Whether file's text begins with the length bytes the copy holds from start.
bool beginsWith(TFileStream& file, TFileStream& copy, std::int64_t start, std::int64_t length) {
  std::vector<char> ours(CompareBlock);
  std::vector<char> theirs(CompareBlock);
  for (std::int64_t at = 0; at < length;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(length - at, static_cast<std::int64_t>(CompareBlock)));
    const std::size_t a = copy.ReadAt(start + at, ours.data(), want);
    const std::size_t b = file.ReadAt(at, theirs.data(), want);
    if (a != want || b != want || std::memcmp(ours.data(), theirs.data(), want) != 0) return false;
    at += static_cast<std::int64_t>(want);
  }
  return true;
}

// Where the old live log went: the same file under a rotated name, or (compressed at once,
// or copied before the live log was emptied) the newest rotated file, when its text begins
// with what the copy holds of the live log. Its whole text, inflated when compressed.
std::optional<OpenedLog> findRotatedLive(const OpenedLog& set) {
  const OpenedLog::Live& live = set.live;
  std::vector<std::string> names = rotatedSet(live.name);
  names.pop_back();
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (fileIdentityOf(*name) != std::optional<FileIdentity>(live.identity)) continue;
    OpenedLog found;
    found.stream = std::make_unique<TFileStream>(*name);
    if (found.stream->Identity() != live.identity || found.stream->Size() < live.copied)
      return std::nullopt;
    return found;
  }
  // An empty live log's text would begin any file.
  if (names.empty() || live.copied == 0) return std::nullopt;
  OpenedLog found = openLog(names.back());
  if (found.stream->Size() < live.copied ||
      !beginsWith(*found.stream, *set.stream, live.start, live.copied))
    return std::nullopt;
  return found;
}

// The copy's write failures are said as openLogSet says them.
template <class F>
auto writingCopy(const OpenedLog& set, F&& write) {
  try {
    return write();
  } catch (const EReadError&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw EFOpenError("Cannot open file " + set.live.name,
                      std::string(e.what()) + " in " + cacheFolder());
  }
}

}  // namespace

SetGrowth followLogSet(OpenedLog& set) {
  OpenedLog::Live& live = set.live;
  if (live.copied < 0 || !set.storage || !set.stream) return SetGrowth::Unchanged;
  if (live.broken) return SetGrowth::Lost;
  const std::optional<FileIdentity> now = fileIdentityOf(live.name);
  // While a log is rotated its name stands for no file for a moment.
  if (!now) return SetGrowth::Unchanged;

  std::unique_ptr<TFileStream> fresh;
  try {
    fresh = std::make_unique<TFileStream>(live.name);
  } catch (const EFOpenError&) {
    return SetGrowth::Unchanged;  // gone again since: the next call sees
  }
  const std::int64_t size = fresh->Size();
  if (fresh->Identity() == live.identity && size >= live.copied) {
    if (size == live.copied) return SetGrowth::Unchanged;
    // The same file rewritten from its start is another log.
    const auto head = std::min<std::int64_t>(live.copied, LogHeadSize);
    if (!beginsWith(*fresh, *set.stream, live.start, head)) return SetGrowth::Lost;
    live.broken = true;
    const std::int64_t added = writingCopy(set, [&] {
      const std::int64_t n = appendFrom(*fresh, live.copied, *set.storage);
      set.storage->flush();
      return n;
    });
    live.copied += added;
    live.broken = false;
    return added > 0 ? SetGrowth::Appended : SetGrowth::Unchanged;
  }

  // Another file under the name, or the same one emptied: a rotation, when the old text is
  // found whole in a rotated file.
  std::optional<OpenedLog> old = findRotatedLive(set);
  if (!old || isGzipFile(*fresh)) return SetGrowth::Lost;
  live.broken = true;
  writingCopy(set, [&] {
    const std::int64_t rest = appendFrom(*old->stream, live.copied, *set.storage);
    live.start += live.copied + rest;
    live.identity = fresh->Identity();
    live.copied = appendFrom(*fresh, 0, *set.storage);
    set.storage->flush();
  });
  live.broken = false;
  return SetGrowth::Rotated;
}

}  // namespace karvex
