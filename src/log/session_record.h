#pragma once
// One session of the log (TRec) and one file transfer within it (TSRFile), in the compact
// form a window keeps millions of: a record points into the storage of its load (transfers
// encoded in a few bytes each, addresses interned) instead of owning lists and strings.
// Texts are the log's single-byte text as it stands; nothing here converts code pages.
//
// Widths: counts are 32-bit unsigned and speeds 64-bit, so nothing wraps at 65536;
// speeds are signed like the sizes they come from (a negative size gives a negative
// speed); sizes are 64-bit so files of several GiB parse; offsets are 64-bit so logs of
// 2 GiB and more load.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/record_store.h"
#include "log/session_offsets.h"
#include "log/short_text.h"

namespace karvex {

// One file transfer of a session, as the parse makes it and as its session's list reads it
// back.
class TSRFile {
 public:
  TSRFile() = default;
  static TSRFile received(std::int64_t cps, std::int64_t size) { return {cps, size, true, {}}; }
  // name: set only for a sent file whose name was matched.
  static TSRFile sent(std::int64_t cps, std::int64_t size, std::string_view name = {}) {
    return {cps, size, false, name};
  }

  std::int64_t Cps = 0;
  std::int64_t Size = 0;
  bool received() const { return received_; }
  std::string_view name() const { return name_; }

  friend bool operator==(const TSRFile& a, const TSRFile& b) = default;

 private:
  TSRFile(std::int64_t cps, std::int64_t size, bool received, std::string_view name)
      : Cps(cps), Size(size), received_(received), name_(name) {}

  bool received_ = false;
  std::string_view name_;  // in the list's storage (or, while parsing, in the log's bytes)
};

// A session's transfers as its storage keeps them: a few bytes each instead of a record of
// their own (RecordArena::keep writes them). Each transfer is a byte of kind (bit 0:
// received, bit 1: has a name), the speed and the size as zigzag varints, and for a named
// one the name's length as a varint and its bytes. Read front to back.
class TransferList {
 public:
  TransferList() = default;
  TransferList(const std::uint8_t* data, std::uint32_t count) : data_(data), count_(count) {}

  class iterator {
   public:
    using value_type = TSRFile;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const std::uint8_t* at, std::uint32_t left) : next_(at), left_(left) { read(); }
    const TSRFile& operator*() const { return current_; }
    const TSRFile* operator->() const { return &current_; }
    iterator& operator++() {
      --left_;
      read();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.left_ == b.left_; }

   private:
    void read();  // the transfer at next_, when any is left
    const std::uint8_t* next_ = nullptr;
    std::uint32_t left_ = 0;
    TSRFile current_;
  };

  iterator begin() const { return {data_, count_}; }
  iterator end() const { return {}; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Reads from the first one on.
  TSRFile operator[](std::size_t i) const;
  const std::uint8_t* data() const { return data_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t count_ = 0;
};

struct TRec {
  // Fields in an order that packs them into 72 bytes.
  bool Failed : 1 = false;
  bool PwdProtected : 1 = false;

 private:
  bool parsed_ : 1 = false;
  bool hasDuration_ : 1 = false;
  bool hoursLeadingZero_ : 1 = false;
  char separator_ = ':';

 public:
  ShortText<11> Date;
  ShortText<8> Time;
  std::uint32_t RecvCount = 0;
  std::uint32_t SentCount = 0;
  // The duration in whole seconds, for output that needs a number; meaningful with
  // hasDuration().
  std::uint32_t DurationSeconds = 0;

 private:
  std::uint32_t fileCount_ = 0;

 public:
  std::int64_t RecvCps = 0;
  std::int64_t SentCps = 0;

  // "" until an address is found.
  std::string_view address() const { return pooledText(address_); }
  // text: a pooled text (RecordArena::intern, or a PooledLiteral), null for none.
  void setAddress(const char* text) { address_ = text; }

  // Whether the parse reached the duration (a parse that ended early has none).
  bool hasDuration() const { return hasDuration_; }
  // The duration as the grid shows it ("" without one): whole hours, the user's time
  // separator, two-digit minutes and seconds.
  std::string duration() const;
  void setDuration(std::uint32_t seconds, char separator, bool hoursLeadingZero) {
    DurationSeconds = seconds;
    separator_ = separator;
    hoursLeadingZero_ = hoursLeadingZero;
    hasDuration_ = true;
  }

  // Whether the session was parsed: a session whose load never reached it has no list.
  bool parsed() const { return parsed_; }
  // The transfers in the order of the log; none before the parse.
  TransferList files() const { return {files_, fileCount_}; }
  // files: kept by the storage of the load (RecordArena::keep).
  void setFiles(TransferList files) {
    files_ = files.data();
    fileCount_ = static_cast<std::uint32_t>(files.size());
    parsed_ = true;
  }
  // Forgets the transfers; the record stays parsed.
  void clearFiles() {
    files_ = nullptr;
    fileCount_ = 0;
  }

  // Every field, texts and transfers by their values: two loads of one log compare equal
  // wherever their storage lies.
  friend bool operator==(const TRec& a, const TRec& b);

 private:
  const std::uint8_t* files_ = nullptr;
  const char* address_ = nullptr;
};

// A field added to TRec must join operator== (session_record.cpp); this size says when.
static_assert(sizeof(void*) != 8 || sizeof(TRec) == 72, "TRec changed: update operator==");

// The records of a load with the storage they point into, which lives as long as the
// array (or until clear()). Indexed like the vector of records it holds.
class SessionArray {
 public:
  SessionArray() = default;
  explicit SessionArray(std::size_t n) : records_(n) {}
  SessionArray(const SessionArray&) = delete;
  SessionArray& operator=(const SessionArray&) = delete;
  SessionArray(SessionArray&&) = default;
  SessionArray& operator=(SessionArray&&) = default;

  TRec& operator[](std::size_t k) { return records_[k]; }
  const TRec& operator[](std::size_t k) const { return records_[k]; }
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  // Records past n are dropped; what they pointed to stays until clear().
  void resize(std::size_t n) { records_.resize(n); }
  // The records and their storage.
  void clear() {
    records_.clear();
    records_.shrink_to_fit();
    store_.clear();
  }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

  std::vector<TRec>& records() { return records_; }
  const std::vector<TRec>& records() const { return records_; }
  RecordStore& store() { return store_; }

 private:
  std::vector<TRec> records_;
  RecordStore store_;
};

}  // namespace karvex
