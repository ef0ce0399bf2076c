#pragma once
// Where the records of a load keep what does not fit in them: transfer lists (with the
// names of sent files) and addresses. Everything is allocated in blocks that never move, so a
// pointer into them stays valid for as long as the storage, and a million sessions cost a
// few thousand allocations instead of several each.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace karvex {

class TSRFile;
class TransferList;

// A pooled text is a pointer to its length followed by its bytes: one byte for a length
// below 255, else 255 and four bytes of length. Null stands for "".
inline std::string_view pooledText(const char* text) {
  if (text == nullptr) return {};
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 255) return {text + 1, first};
  std::uint32_t size = 0;
  std::memcpy(&size, text + 1, sizeof size);
  return {text + 5, size};
}

// A pooled text in static storage, for a short literal: PooledLiteral<"Unknown">.
template <std::size_t N>
struct PooledLiteral {
  static_assert(N - 1 < 255);
  constexpr PooledLiteral(const char (&text)[N]) {  // NOLINT: made from a literal
    bytes[0] = static_cast<char>(N - 1);
    for (std::size_t i = 0; i + 1 < N; ++i) bytes[i + 1] = text[i];
  }
  const char* get() const { return bytes; }
  char bytes[N] = {};
};

// Storage used by one thread at a time.
class RecordArena {
 public:
  // interning: whether intern() looks for a text already held; without it, it stores each
  // text as text() does (for storage that lives too short for repeats to pay).
  explicit RecordArena(bool interning = true);
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;
  RecordArena(RecordArena&&) = default;
  RecordArena& operator=(RecordArena&&) = default;

  // files in the compact form of a session's list (names included); empty for none.
  TransferList keep(std::span<const TSRFile> files);
  // A pooled copy of text.
  const char* text(std::string_view text);
  // The same as text, but a text this arena already holds is not stored again.
  const char* intern(std::string_view text);
  // Forgets everything it holds.
  void clear();

  // What the parse of one session gathers before keeping it; here so that each thread
  // has one without a thread-local object.
  std::vector<TSRFile>& scratch() { return scratch_; }

 private:
  void* allocate(std::size_t bytes, std::size_t align);

  static constexpr std::size_t BlockBytes = std::size_t{64} << 10;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
  std::unordered_map<std::string_view, const char*> interned_;
  std::vector<TSRFile> scratch_;
  bool interning_ = true;
};

// The storage of a load into a caller's records: an arena per thread of the load, kept
// and lent again to the next load into the same records.
class RecordStore {
 public:
  RecordStore();
  ~RecordStore();
  RecordStore(RecordStore&&) noexcept;
  RecordStore& operator=(RecordStore&&) noexcept;

  // An arena no other thread uses until it is given back.
  RecordArena& lend();
  void giveBack(RecordArena& arena);
  // Frees everything; no arena may be lent.
  void clear();

 private:
  std::unique_ptr<std::mutex> mutex_;
  std::vector<std::unique_ptr<RecordArena>> arenas_;
  std::vector<RecordArena*> free_;
};

// An arena lent for a scope.
class ArenaLease {
 public:
  explicit ArenaLease(RecordStore& store) : store_(store), arena_(store.lend()) {}
  ~ArenaLease() { store_.giveBack(arena_); }
  ArenaLease(const ArenaLease&) = delete;
  ArenaLease& operator=(const ArenaLease&) = delete;
  RecordArena& arena() { return arena_; }

 private:
  RecordStore& store_;
  RecordArena& arena_;
};

}  // namespace karvex
