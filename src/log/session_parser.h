#pragma once
// The grammar of a session's lines: date and start time, address, password protection,
// received and sent files with their speeds, duration and average speeds.

#include <string_view>
#include <vector>

#include "log/session_record.h"
#include "platform/convert.h"

namespace karvex {

// rec arrives as the index made it (only Failed set). What the record points to (its
// transfers, address and sent names) is kept in arena, which must outlive it. Throws
// EConvertError on a number or clock time that cannot be converted; rec then keeps what was
// written before. keywordCandidates, when given, are those cutSession gathered with the
// lines; without them every line is searched for its keywords.
void ParseSession(const std::vector<std::string_view>& lines, TRec& rec, const FormatSettings& fs,
                  RecordArena& arena, const std::vector<const char*>* keywordCandidates = nullptr);

// Time from start to end as a fraction of a day, counting past midnight.
double GetTimeL(std::string_view start, std::string_view end, const FormatSettings& fs);

}  // namespace karvex
