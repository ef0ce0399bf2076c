#pragma once
// The offsets of a log's sessions, in file order, then its end offset: an index. A log of
// millions of sessions keeps one per session for as long as it is shown, so each takes 4
// bytes: its distance from the first offset of its block of 4,096, which keeps its full
// 64-bit value. A block whose offsets lie 4 GiB or more apart (sessions that large, or
// offsets in no order) keeps them whole instead.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace karvex {

using Offset = std::int64_t;

class SessionOffsets {
 public:
  // Reads the offsets by index; an offset is a value, not a place to write to.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Offset;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Offset;

    const_iterator() = default;
    const_iterator(const SessionOffsets* offsets, std::size_t i) : offsets_(offsets), i_(i) {}
    Offset operator*() const { return (*offsets_)[i_]; }
    Offset operator[](difference_type d) const { return (*offsets_)[at(d)]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) { return {offsets_, i_++}; }
    const_iterator& operator--() {
      --i_;
      return *this;
    }
    const_iterator operator--(int) { return {offsets_, i_--}; }
    const_iterator& operator+=(difference_type d) {
      i_ = at(d);
      return *this;
    }
    const_iterator& operator-=(difference_type d) { return *this += -d; }
    friend const_iterator operator+(const_iterator it, difference_type d) { return it += d; }
    friend const_iterator operator+(difference_type d, const_iterator it) { return it += d; }
    friend const_iterator operator-(const_iterator it, difference_type d) { return it -= d; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.i_ == b.i_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.i_ <=> b.i_;
    }

   private:
    std::size_t at(difference_type d) const {
      return static_cast<std::size_t>(static_cast<difference_type>(i_) + d);
    }
    const SessionOffsets* offsets_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = Offset;
  using size_type = std::size_t;

  SessionOffsets() = default;
  SessionOffsets(std::initializer_list<Offset> offsets) { append(offsets.begin(), offsets.end()); }
  template <typename It>
  SessionOffsets(It first, It last) {
    append(first, last);
  }

  std::size_t size() const { return distances_.size(); }
  bool empty() const { return distances_.empty(); }
  Offset operator[](std::size_t i) const {
    const Block& block = blocks_[i >> BlockBits];
    return block.whole == NotWhole ? block.base + distances_[i]
                                   : whole_[block.whole + (i & BlockMask)];
  }
  Offset front() const { return (*this)[0]; }
  Offset back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(Offset offset);
  template <typename It>
  void append(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  // The last offset replaced by offset.
  void setBack(Offset offset);
  // Keeps the first count offsets; count is at most size().
  void resize(std::size_t count);
  void clear();
  void reserve(std::size_t count);
  void shrink_to_fit();

  friend bool operator==(const SessionOffsets& a, const SessionOffsets& b);

 private:
  static constexpr unsigned BlockBits = 12;
  static constexpr std::size_t BlockMask = (std::size_t{1} << BlockBits) - 1;
  static constexpr std::size_t NotWhole = ~std::size_t{0};

  struct Block {
    Offset base = 0;               // the block's first offset
    std::size_t whole = NotWhole;  // where its offsets start in whole_, when kept whole
  };

  std::vector<std::uint32_t> distances_;  // from the block's base; 0 in a block kept whole
  std::vector<Block> blocks_;
  std::vector<Offset> whole_;  // the blocks kept whole, in order
};

// N, the number of sessions that offsets describe.
inline std::size_t sessionCount(const SessionOffsets& offsets) {
  return offsets.empty() ? 0 : offsets.size() - 1;
}

}  // namespace karvex
