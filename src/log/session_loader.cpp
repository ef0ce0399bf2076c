#include "log/session_loader.h"

#include <algorithm>
#include <string_view>

#include "log/session_cutter.h"
#include "log/session_index.h"
#include "log/session_parser.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"

namespace karvex {

namespace {

// Sessions are read through one large block instead of one read per session. Only the
// indexed range is ever read, so text appended since the index was made is not seen.
class ReadAheadWindow {
 public:
  ReadAheadWindow(TFileStream& file, Offset indexedEnd, std::size_t size)
      : file_(file), indexedEnd_(indexedEnd), size_(size) {}

  // What a read of the range [offset, offset + length) gives now: all of it, or less
  // when the file has been cut short since it was indexed.
  std::string_view bytes(Offset offset, std::size_t length) {
    if (length > size_) {
      // A session larger than the window gets a buffer of its own.
      large_.resize(length);
      return {large_.data(), file_.ReadAt(offset, large_.data(), length)};
    }
    const Offset end = offset + static_cast<Offset>(length);
    const bool inside = offset >= start_ && end <= start_ + static_cast<Offset>(asked_);
    if (!inside) fill(offset);
    const Offset got = start_ + static_cast<Offset>(got_);
    if (offset >= got) return {};
    const auto from = static_cast<std::size_t>(offset - start_);
    return {buffer_.data() + from, static_cast<std::size_t>(std::min(end, got) - offset)};
  }

 private:
  void fill(Offset offset) {
    start_ = offset;
    asked_ = static_cast<std::size_t>(
        std::min<Offset>(static_cast<Offset>(size_), std::max<Offset>(indexedEnd_ - offset, 0)));
    if (buffer_.size() < asked_) buffer_.resize(asked_);
    got_ = file_.ReadAt(offset, buffer_.data(), asked_);
  }

  TFileStream& file_;
  const Offset indexedEnd_;
  const std::size_t size_;
  std::vector<char> buffer_;
  std::vector<char> large_;
  Offset start_ = 0;
  std::size_t asked_ = 0;
  std::size_t got_ = 0;
};

}  // namespace

std::vector<SessionError> loadSessions(TFileStream& file, const std::vector<Offset>& offsets,
                                       std::vector<TRec>& sessions, const FormatSettings& fs,
                                       const std::function<void(std::size_t)>& afterSession,
                                       std::size_t windowSize) {
  std::vector<SessionError> errors;
  const std::size_t n = sessionCount(offsets);
  if (n == 0) return errors;
  if (sessions.size() < n) sessions.resize(n);

  ReadAheadWindow window(file, offsets.back(), std::max<std::size_t>(windowSize, 1));
  std::vector<std::string_view> lines;
  for (std::size_t k = 0; k < n; ++k) {
    const auto length = static_cast<std::size_t>(offsets[k + 1] - offsets[k]);
    const std::string_view bytes = window.bytes(offsets[k], length);
    TRec& rec = sessions[k];
    const SessionCut cut = cutSession(bytes, lines);
    if (cut.failed) rec.Failed = true;
    try {
      ParseSession(lines, rec, fs);
    } catch (const EConvertError& e) {
      errors.push_back({k, e.what()});
    }
    if (afterSession) afterSession(k);
  }
  return errors;
}

void FreeTransfers(std::vector<TRec>& sessions, const std::vector<Offset>& offsets) {
  const std::size_t n = std::min(sessionCount(offsets), sessions.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (auto& files = sessions[k].Files) {
      files->clear();
      files->shrink_to_fit();
    }
  }
}

}  // namespace karvex
