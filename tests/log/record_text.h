#pragma once
// A session record as text, every field, so that two loads compare field for field and a
// difference shows in the failure message.

#include <sstream>
#include <string>

#include "log/session_record.h"

namespace karvex::test {

inline std::string describe(const TRec& r) {
  std::ostringstream out;
  out << r.Failed << r.PwdProtected << '|' << r.Date.view() << '|' << r.Time.view() << '|'
      << r.address() << '|' << r.duration() << '|' << r.RecvCount << '|' << r.SentCount << '|'
      << r.DurationSeconds << '|' << r.RecvCps << '|' << r.SentCps;
  if (!r.parsed()) {
    out << "|no list";
  } else {
    for (const TSRFile& f : r.files())
      out << "|(" << f.name() << ',' << f.Cps << ',' << f.received() << ',' << f.Size << ')';
  }
  return out.str();
}

}  // namespace karvex::test
