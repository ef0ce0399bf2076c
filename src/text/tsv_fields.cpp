#include "text/tsv_fields.h"

#include "log/grid_columns.h"

namespace karvex::text {

std::string tsvField(std::string utf8) {
  for (char& ch : utf8)
    if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
  return utf8;
}

std::vector<std::string> gridTsvFields(const TRec& rec,
                                       const std::function<std::string(std::string_view)>& decode) {
  std::vector<std::string> fields;
  fields.reserve(kGridColumns);
  for (const std::string& cell : gridRow(rec)) fields.push_back(tsvField(decode(cell)));
  return fields;
}

}  // namespace karvex::text
