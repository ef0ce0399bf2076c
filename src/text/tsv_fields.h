#pragma once
// The grid's columns of a session as tab-separated fields: what `karvex-report --tsv`
// prints and what the window copies.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "log/session_record.h"

namespace karvex::text {

// Tabs and line ends inside a text would break the columns; they become blanks. In UTF-8
// each of them is one byte that is never part of another character.
std::string tsvField(std::string utf8);

// The ten columns of gridRow(rec) (log/grid_columns.h), each decoded from the log's code
// page into UTF-8 by decode.
std::vector<std::string> gridTsvFields(const TRec& rec,
                                       const std::function<std::string(std::string_view)>& decode);

}  // namespace karvex::text
