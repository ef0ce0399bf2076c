#pragma once
// The grid's columns of a session as tab-separated fields: what `karvex-report --tsv`
// prints and what the window copies.

#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

#include "log/session_record.h"

namespace karvex::report {

// Tabs and line ends inside a text would break the columns; they become blanks.
QString tsvField(QString text);

// The ten columns of gridRow(rec) (log/grid_columns.h), each decoded from the log's code page by
// decode.
QStringList gridTsvFields(const TRec& rec, const std::function<QString(std::string_view)>& decode);

}  // namespace karvex::report
