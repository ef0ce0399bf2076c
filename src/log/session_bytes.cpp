#include "log/session_bytes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace karvex {

namespace {

constexpr std::string_view Markers[] = {"Session completed successfully", "Session aborted"};
constexpr std::size_t LongestMarker = 30;

const char* find(const char* from, const char* to, char byte) {
  return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
}

bool holdsMarker(std::string_view text) {
  return std::any_of(std::begin(Markers), std::end(Markers),
                     [&](std::string_view m) { return text.find(m) != std::string_view::npos; });
}

// What cutSession uses of a session's bytes, taken block by block.
class KeptBytes {
 public:
  explicit KeptBytes(std::vector<char>& kept) : kept_(kept) { kept_.clear(); }

  // Takes the next bytes [p, end); true once a marker has come, after which nothing more
  // is kept.
  bool add(const char* p, const char* const end) {
    if (decided_) return true;
    if (!zeroSeen_) {
      const char* zero = find(p, end, '\0');
      const char* upTo = zero != nullptr ? zero + 1 : end;
      const std::size_t before = kept_.size();
      kept_.insert(kept_.end(), p, upTo);
      // A marker may begin in the block before: look back by less than its length.
      const std::size_t from = before >= LongestMarker ? before - (LongestMarker - 1) : 0;
      const std::size_t textEnd = kept_.size() - (zero != nullptr ? 1 : 0);
      if (holdsMarker(std::string_view(kept_.data() + from, textEnd - from))) {
        decided_ = true;
        return true;
      }
      p = upTo;
      zeroSeen_ = skipping_ = zero != nullptr;
    }
    while (p < end) {
      if (skipping_) {
        const char* lf = find(p, end, '\n');
        if (lf == nullptr) break;
        kept_.push_back('\n');
        p = lf + 1;
        skipping_ = false;
      } else {
        const char* zero = find(p, end, '\0');
        const char* upTo = zero != nullptr ? zero + 1 : end;
        kept_.insert(kept_.end(), p, upTo);
        p = upTo;
        skipping_ = zero != nullptr;
      }
    }
    return false;
  }

 private:
  std::vector<char>& kept_;
  bool zeroSeen_ = false;  // the text (where markers count) ended at a zero byte
  bool skipping_ = false;  // after a zero byte, up to the line feed that ends its line
  bool decided_ = false;   // a marker came
};

}  // namespace

SessionRead readSessionBytes(const BlockReader& read, Offset start, std::size_t length,
                             std::vector<char>& kept, std::size_t blockSize) {
  KeptBytes keep(kept);
  SessionRead result;
  std::vector<char> block(std::min(std::max<std::size_t>(blockSize, 1), length));
  while (result.got < length) {
    const std::size_t want = std::min(block.size(), length - result.got);
    const std::size_t n = read(start + static_cast<Offset>(result.got), block.data(), want);
    result.got += n;
    if (n < want) result.cutShort = true;
    if (keep.add(block.data(), block.data() + n)) return result;
    if (n < want) break;
  }
  return result;
}

SessionRead readSessionToMark(const BlockReader& read, Offset start, std::vector<char>& kept,
                              std::size_t blockSize) {
  KeptBytes keep(kept);
  SessionRead result;
  std::vector<char> block(std::max<std::size_t>(blockSize, 1));
  for (;;) {
    std::size_t n = read(start + static_cast<Offset>(result.got), block.data(), block.size());
    const bool full = n == block.size();
    // The session's own mark is its first byte; the next one ends it.
    const std::size_t from = result.got == 0 ? std::min<std::size_t>(n, 1) : 0;
    const char* mark = find(block.data() + from, block.data() + n, '^');
    if (mark != nullptr) n = static_cast<std::size_t>(mark - block.data());
    keep.add(block.data(), block.data() + n);
    result.got += n;
    if (mark != nullptr) return result;
    if (!full) {
      result.cutShort = true;
      return result;
    }
  }
}

bool sessionHasOutcome(const BlockReader& read, Offset start, std::size_t length,
                       std::size_t blockSize) {
  std::vector<char> kept;
  readSessionBytes(read, start, length, kept, blockSize);
  const char* zero = find(kept.data(), kept.data() + kept.size(), '\0');
  const std::size_t text =
      zero != nullptr ? static_cast<std::size_t>(zero - kept.data()) : kept.size();
  return holdsMarker(std::string_view(kept.data(), text));
}

std::string readSessionText(const BlockReader& read, Offset start, std::size_t length,
                            std::size_t blockSize) {
  std::string text;
  blockSize = std::max<std::size_t>(blockSize, 1);
  std::size_t got = 0;
  while (got < length) {
    const std::size_t want = std::min(blockSize, length - got);
    const std::size_t before = text.size();
    text.resize(before + want);
    const std::size_t n = read(start + static_cast<Offset>(got), text.data() + before, want);
    text.resize(before + n);
    got += n;
    const auto zero = text.find('\0', before);
    if (zero != std::string::npos) {
      text.resize(zero);
      break;
    }
    if (n < want) break;
  }
  return text;
}

}  // namespace karvex
