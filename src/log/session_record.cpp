#include "log/session_record.h"

#include <algorithm>

#include "platform/convert.h"

namespace karvex {

namespace {

std::uint64_t getVarint(const std::uint8_t*& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return value;
  }
}

std::int64_t unzigzag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

}  // namespace

void TransferList::iterator::read() {
  if (left_ == 0) return;
  const std::uint8_t kind = *next_++;
  const std::int64_t cps = unzigzag(getVarint(next_));
  const std::int64_t size = unzigzag(getVarint(next_));
  if ((kind & 1) != 0) {
    current_ = TSRFile::received(cps, size);
    return;
  }
  std::string_view name;
  if ((kind & 2) != 0) {
    const auto length = static_cast<std::size_t>(getVarint(next_));
    name = {reinterpret_cast<const char*>(next_), length};
    next_ += length;
  }
  current_ = TSRFile::sent(cps, size, name);
}

TSRFile TransferList::operator[](std::size_t i) const {
  auto at = begin();
  for (; i > 0; --i) ++at;
  return *at;
}

std::string TRec::duration() const {
  if (!hasDuration_) return {};
  return durationText(DurationSeconds, separator_, hoursLeadingZero_);
}

bool operator==(const TRec& a, const TRec& b) {
  return a.Failed == b.Failed && a.PwdProtected == b.PwdProtected && a.parsed_ == b.parsed_ &&
         a.duration() == b.duration() && a.Date.view() == b.Date.view() &&
         a.Time.view() == b.Time.view() && a.RecvCount == b.RecvCount &&
         a.SentCount == b.SentCount && a.DurationSeconds == b.DurationSeconds &&
         a.RecvCps == b.RecvCps && a.SentCps == b.SentCps && a.address() == b.address() &&
         std::ranges::equal(a.files(), b.files());
}

}  // namespace karvex
