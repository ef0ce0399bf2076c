#pragma once
// A fixed time format, so that durations read the same whatever the machine's locale.

#include "platform/convert.h"

namespace karvex::test {

inline FormatSettings pinnedFormat() {
  FormatSettings fs;
  fs.TimeSeparator = ':';
  fs.LongTimeFormat = "h:mm:ss";
  return fs;
}

}  // namespace karvex::test
