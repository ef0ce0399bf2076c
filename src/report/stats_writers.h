#pragma once
// The report's sums by address or by date, in its three output forms.

#include <cstdio>

#include "report/report_writers.h"
#include "stats/session_stats.h"
#include "text/text_decoder.h"

namespace karvex::report {

enum class GroupBy { Address, Date };

// One row per group, in the table's order; the aligned table ends with a total line.
// terminal: out is a terminal, where the log's control characters are written escaped.
void writeGroups(ReportFormat format, std::FILE* out, text::TextDecoder& decoder, GroupBy by,
                 const StatsTable& table, const GroupStats& total, bool terminal);

}  // namespace karvex::report
