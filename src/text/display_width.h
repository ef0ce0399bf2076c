#pragma once
// How many cells of a terminal a UTF-8 text takes, for tables that line up: East Asian
// wide and fullwidth characters take two, combining marks and other zero-width
// characters none, everything else one.

#include <cstddef>
#include <string_view>

namespace karvex::text {

std::size_t displayWidth(std::string_view utf8);

}  // namespace karvex::text
