#include "log/log_follow.h"

#include <algorithm>
#include <iterator>

#include "platform/file_stream.h"

namespace karvex {

std::string readLogHead(const BlockReader& read, Offset end) {
  std::string head(static_cast<std::size_t>(std::clamp<Offset>(end, 0, LogHeadSize)), '\0');
  head.resize(head.empty() ? 0 : read(0, head.data(), head.size()));
  return head;
}

IndexUpdate extendIndex(const BlockReader& read, Offset fileSize, std::string& head,
                        SessionOffsets& offsets, std::size_t blockSize) {
  const Offset end = offsets.empty() ? 0 : offsets.back();
  if (fileSize >= 0 && fileSize < end) return {LogGrowth::Replaced, 0};
  if (readLogHead(read, static_cast<Offset>(head.size())) != head) return {LogGrowth::Replaced, 0};
  if (fileSize == end) return {LogGrowth::Unchanged, 0};

  // The scan of the appended bytes is the scan of a file that begins at the old end: the
  // block rules depend only on how many bytes each read returns, not on where it starts.
  SessionOffsets tail;
  indexSessions([&](Offset offset, char* buffer,
                    std::size_t count) { return read(end + offset, buffer, count); },
                fileSize < 0 ? -1 : fileSize - end, tail, blockSize);
  if (tail.empty() || tail.back() == 0) return {LogGrowth::Unchanged, 0};

  const std::size_t before = sessionCount(offsets);
  if (!offsets.empty()) offsets.resize(offsets.size() - 1);
  for (const Offset at : tail) offsets.push_back(end + at);
  if (head.size() < LogHeadSize) head = readLogHead(read, offsets.back());
  return {LogGrowth::Appended, before == 0 ? 0 : before - 1};
}

LoadResult loadSessionsFrom(TFileStream& file, const SessionOffsets& offsets, std::size_t first,
                            SessionArray& sessions, const FormatSettings& fs,
                            const std::function<void(std::size_t)>& afterSession) {
  const std::size_t n = sessionCount(offsets);
  sessions.resize(offsets.size());
  if (first >= n) return {{}, n, false};
  for (std::size_t k = first; k < n; ++k) sessions[k] = TRec{};

  // The loader counts from the start of the offsets it is given: hand it the tail alone.
  const SessionOffsets slice(offsets.begin() + static_cast<std::ptrdiff_t>(first), offsets.end());
  // Kept in the sessions' own storage, so that the records can move into place.
  std::vector<TRec> loaded(slice.size());
  const BlockReader read = [&file](Offset offset, char* buffer, std::size_t count) {
    return file.ReadAt(offset, buffer, count);
  };
  LoadResult result = loadSessions(read, slice, loaded, sessions.store(), fs, [&](std::size_t k) {
    sessions[first + k] = loaded[k];
    if (afterSession) afterSession(first + k);
  });
  for (SessionError& e : result.errors) e.index += first;
  result.sessions += first;
  return result;
}

}  // namespace karvex
