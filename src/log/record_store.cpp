#include "log/record_store.h"

#include <algorithm>
#include <bit>

#include "log/session_record.h"

namespace karvex {

void* RecordArena::allocate(std::size_t bytes, std::size_t align) {
  const auto misalign = reinterpret_cast<std::uintptr_t>(next_) % align;
  const std::size_t pad = misalign == 0 ? 0 : align - misalign;
  if (next_ == nullptr || pad + bytes > left_) {
    // A request larger than a quarter block gets a block of its own, so that the current
    // block's rest is not wasted.
    if (bytes > BlockBytes / 4) {
      // Before the current block, which stays the last one.
      const auto at = blocks_.insert(blocks_.end() - (next_ != nullptr ? 1 : 0),
                                     std::make_unique_for_overwrite<std::byte[]>(bytes));
      return at->get();
    }
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(BlockBytes));
    next_ = blocks_.back().get();
    left_ = BlockBytes;
    return allocate(bytes, align);
  }
  std::byte* at = next_ + pad;
  next_ = at + bytes;
  left_ -= pad + bytes;
  return at;
}

namespace {

// The bytes value takes as a varint: seven bits each.
std::size_t varintBytes(std::uint64_t value) {
  return value < 0x80 ? 1 : (static_cast<std::size_t>(std::bit_width(value)) + 6) / 7;
}

std::uint8_t* putVarint(std::uint8_t* out, std::uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<std::uint8_t>(value);
  return out;
}

// Small magnitudes of either sign in few bytes.
std::uint64_t zigzag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

}  // namespace

TransferList RecordArena::keep(std::span<const TSRFile> files) {
  if (files.empty()) return {};
  // Measured first and written in place: a session keeps its list once, and growing a
  // buffer byte by byte cost more than the parse of its lines.
  std::size_t bytes = 0;
  for (const TSRFile& f : files) {
    bytes += 1 + varintBytes(zigzag(f.Cps)) + varintBytes(zigzag(f.Size));
    if (!f.name().empty()) bytes += varintBytes(f.name().size()) + f.name().size();
  }
  auto* const to = static_cast<std::uint8_t*>(allocate(bytes, 1));
  std::uint8_t* at = to;
  for (const TSRFile& f : files) {
    const bool named = !f.name().empty();
    *at++ = static_cast<std::uint8_t>((f.received() ? 1 : 0) | (named ? 2 : 0));
    at = putVarint(at, zigzag(f.Cps));
    at = putVarint(at, zigzag(f.Size));
    if (named) {
      at = putVarint(at, f.name().size());
      std::memcpy(at, f.name().data(), f.name().size());
      at += f.name().size();
    }
  }
  return {to, static_cast<std::uint32_t>(files.size())};
}

const char* RecordArena::text(std::string_view text) {
  const bool shortText = text.size() < 255;
  const std::size_t header = shortText ? 1 : 5;
  auto* to = static_cast<char*>(allocate(header + text.size(), 1));
  if (shortText) {
    to[0] = static_cast<char>(text.size());
  } else {
    to[0] = static_cast<char>(255);
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(to + 1, &size, sizeof size);
  }
  std::memcpy(to + header, text.data(), text.size());
  return to;
}

RecordArena::RecordArena(bool interning) : interning_(interning) {}

const char* RecordArena::intern(std::string_view text) {
  if (!interning_) return this->text(text);
  if (const auto found = interned_.find(text); found != interned_.end()) return found->second;
  const char* kept = this->text(text);
  interned_.emplace(pooledText(kept), kept);
  return kept;
}

void RecordArena::clear() {
  interned_.clear();
  blocks_.clear();
  next_ = nullptr;
  left_ = 0;
}

RecordStore::RecordStore() : mutex_(std::make_unique<std::mutex>()) {}
RecordStore::~RecordStore() = default;
RecordStore::RecordStore(RecordStore&&) noexcept = default;
RecordStore& RecordStore::operator=(RecordStore&&) noexcept = default;

RecordArena& RecordStore::lend() {
  const std::lock_guard lock(*mutex_);
  if (free_.empty()) {
    arenas_.push_back(std::make_unique<RecordArena>());
    return *arenas_.back();
  }
  RecordArena* arena = free_.back();
  free_.pop_back();
  return *arena;
}

void RecordStore::giveBack(RecordArena& arena) {
  const std::lock_guard lock(*mutex_);
  free_.push_back(&arena);
}

void RecordStore::clear() {
  const std::lock_guard lock(*mutex_);
  free_.clear();
  arenas_.clear();
}

}  // namespace karvex
