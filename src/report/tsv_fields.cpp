#include "report/tsv_fields.h"

#include "log/grid_columns.h"

namespace karvex::report {

QString tsvField(QString text) {
  for (QChar& ch : text)
    if (ch == u'\t' || ch == u'\r' || ch == u'\n') ch = u' ';
  return text;
}

QStringList gridTsvFields(const TRec& rec, const std::function<QString(std::string_view)>& decode) {
  QStringList fields;
  for (const std::string& cell : gridRow(rec)) fields << tsvField(decode(cell));
  return fields;
}

}  // namespace karvex::report
