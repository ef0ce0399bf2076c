#pragma once
// What the grid's ten columns show for a session, as single-byte log text.

#include <array>
#include <string>

#include "log/session_record.h"
#include "stats/session_stats.h"

namespace karvex::report {

// Columns 0 and 1 hold a mark instead of a glyph: "F" for a failed session, "P" for a
// password-protected one.
using GridRow = std::array<std::string, 10>;

// The grid's headings, in UTF-8.
const std::array<const char*, 10>& gridHeadings();

GridRow gridRow(const TRec& rec);

}  // namespace karvex::report
