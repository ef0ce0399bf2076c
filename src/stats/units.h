#pragma once
// Sums as people read them: sizes with binary units.

#include <cstdint>
#include <string>

namespace karvex {

// "512 B", "1.5 KiB", "12.0 MiB", "3.25 GiB": below 1024 bytes in bytes, else in the
// largest unit (KiB, MiB, GiB, TiB) that leaves at least 1, with three significant
// digits. Negative sizes keep their sign.
std::string bytesWithUnit(std::int64_t bytes);

}  // namespace karvex
