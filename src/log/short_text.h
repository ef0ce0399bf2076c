#pragma once
// A text of fixed small capacity kept inline in the record: longer values are cut to
// the first N characters when stored.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace karvex {

template <std::size_t N>
class ShortText {
  static_assert(N < 256);

 public:
  ShortText() = default;
  ShortText(std::string_view text) { assign(text); }  // NOLINT: stored like a string field

  ShortText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  std::string_view view() const { return {data_.data(), size_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  static constexpr std::size_t capacity() { return N; }

  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

 private:
  void assign(std::string_view text) {
    size_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), size_, data_.data());
  }

  std::array<char, N> data_{};
  std::uint8_t size_ = 0;
};

}  // namespace karvex
