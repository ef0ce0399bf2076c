#pragma once
// A small checksum of what the parse of a session reads, kept beside a row that is made
// again from the file when it is painted: a row made again from other bytes than the
// load's would show another session, so the window reloads instead.

#include <cstdint>
#include <string_view>
#include <vector>

namespace karvex {

// Of the lines cutSession made and whether it found the session failed: the same for
// every way of reading the session that gives those lines (whole, or in blocks).
std::uint32_t sessionCheck(const std::vector<std::string_view>& lines, bool failed);

}  // namespace karvex
