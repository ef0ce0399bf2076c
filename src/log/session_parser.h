#pragma once
// The grammar of a session's lines: date and start time, address, password protection,
// received and sent files with their speeds, duration and average speeds.

#include <cstdint>
#include <string_view>
#include <vector>

#include "log/session_record.h"
#include "platform/convert.h"

namespace karvex {

// The sizes of a session's transfers summed by direction, for a caller that needs no more
// of them than that.
struct TransferSums {
  std::int64_t received = 0;
  std::int64_t sent = 0;
};

// rec arrives as the index made it (only Failed set). What the record points to (its
// transfers, address and sent names) is kept in arena, which must outlive it. Throws
// EConvertError on a number or clock time that cannot be converted; rec then keeps what was
// written before. keywordCandidates, when given, are those cutSession gathered with the
// lines; without them every line is searched for its keywords. With sums, the record keeps
// no transfers (an empty list) and the sums of their sizes are written there instead, as
// adding the sizes of the list in order would give them.
void ParseSession(const std::vector<std::string_view>& lines, TRec& rec, const FormatSettings& fs,
                  RecordArena& arena, const std::vector<const char*>* keywordCandidates = nullptr,
                  TransferSums* sums = nullptr);

// Time from start to end as a fraction of a day, counting past midnight.
double GetTimeL(std::string_view start, std::string_view end, const FormatSettings& fs);

}  // namespace karvex
