// Integer and clock-time conversion on arbitrary text, checked against std::from_chars and
// against TimeToStr: whatever is accepted must mean what a plain reading says.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/convert.h"
#include "platform/exceptions.h"

namespace {

using karvex::EConvertError;

// The expected value by a reading of our own: blanks, a sign, a base prefix, digits.
template <typename Int>
std::optional<Int> expectedInteger(std::string_view t) {
  std::size_t i = t.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
  int base = 10;
  if (t.substr(i, 1) == "$" || t.substr(i, 1) == "x" || t.substr(i, 1) == "X") {
    base = 16;
    i += 1;
  } else if (t.substr(i, 2) == "0x" || t.substr(i, 2) == "0X") {
    base = 16;
    i += 2;
  }
  const std::string_view digits = t.substr(i);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    const bool ok =
        base == 10 ? (c >= '0' && c <= '9')
                   : ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    if (!ok) return std::nullopt;
  }
  // Read with the sign in front, so that the most negative value is in range.
  std::string signedDigits = negative ? "-" : "";
  signedDigits += digits;
  Int value{};
  const auto [end, ec] =
      std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value, base);
  if (ec != std::errc() || end != signedDigits.data() + signedDigits.size()) return std::nullopt;
  return value;
}

template <typename Int, typename F>
void checkInteger(std::string_view text, F convert) {
  const std::optional<Int> expected = expectedInteger<Int>(text);
  try {
    const Int got = convert(text);
    if (!expected || *expected != got) std::abort();
  } catch (const EConvertError& e) {
    if (expected) std::abort();
    if (std::string(e.what()) !=
            std::string("'").append(text).append("' is not a valid integer value") &&
        text.find('\0') == std::string_view::npos)
      std::abort();
  }
}

void checkTime(std::string_view text, const karvex::FormatSettings& fs) {
  double t;
  try {
    t = karvex::StrToTime(text, fs);
  } catch (const EConvertError& e) {
    if (text.find('\0') == std::string_view::npos &&
        std::string(e.what()) != std::string("'").append(text).append("' is not a valid time"))
      std::abort();
    return;
  }
  if (!(t >= 0.0 && t < 1.0)) std::abort();
  if (text.find_first_of("0123456789") == std::string_view::npos) std::abort();
  // Written out to the millisecond, an accepted time reads back as the very same value.
  karvex::FormatSettings full = fs;
  full.LongTimeFormat = std::string("hh:nn:ss\"") + fs.DecimalSeparator + "\"zzz";
  const std::string again = karvex::TimeToStr(t, full);
  if (karvex::StrToTime(again, full) != t) std::abort();
  const karvex::TimeParts p = karvex::DecodeTime(t);
  if (p.Hour > 23 || p.Min > 59 || p.Sec > 59 || p.MSec > 999) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkInteger<std::int32_t>(text, [](std::string_view t) { return karvex::StrToInt(t); });
  checkInteger<std::int64_t>(text, [](std::string_view t) { return karvex::StrToInt64(t); });

  karvex::FormatSettings fs;
  checkTime(text, fs);
  fs.TimeSeparator = '.';
  fs.DecimalSeparator = ',';
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  checkTime(text, fs);
  // Whatever the format, rendering never fails and reads no more than it should.
  fs.LongTimeFormat.assign(text.substr(0, 64));
  (void)karvex::TimeToStr(size > 0 ? data[0] / 256.0 : 0.0, fs);
  return 0;
}
