#pragma once
// What the grid's ten columns show for a session, as single-byte log text.

#include <array>
#include <string>

#include "log/session_record.h"

namespace karvex::report {

// Columns 0 and 1 hold a mark instead of a glyph: "F" for a failed session, "P" for a
// password-protected one.
using GridRow = std::array<std::string, 10>;

// The grid's headings, in UTF-8.
const std::array<const char*, 10>& gridHeadings();

// The address the grid shows: "Unknown" for a failed or plain successful session whose
// log gave none; a password-protected successful session keeps its own, even empty.
std::string shownAddress(const TRec& rec);

GridRow gridRow(const TRec& rec);

}  // namespace karvex::report
