#pragma once
// One session of the log (TRec) and one file transfer within it (TSRFile).
// Texts are the log's single-byte text as it stands; nothing here converts code pages.
//
// Widths: counts are 32-bit unsigned and speeds 64-bit, so nothing wraps at 65536;
// speeds are signed like the sizes they come from (a negative size gives a negative
// speed); sizes are 64-bit so files of several GiB parse; offsets are 64-bit so logs of
// 2 GiB and more load.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "log/short_text.h"

namespace karvex {

using Offset = std::int64_t;

struct TSRFile {
  std::string Name;  // set only for a sent file whose name was matched
  std::int64_t Cps = 0;
  bool Received = false;
  std::int64_t Size = 0;
};

struct TRec {
  bool Failed = false;
  bool PwdProtected = false;
  ShortText<11> Date;
  ShortText<8> Time;
  std::string Address;
  ShortText<10> Duration;
  std::uint32_t RecvCount = 0;
  std::uint32_t SentCount = 0;
  // The duration in whole seconds, set with Duration, for output that needs a number:
  // the text uses the user's time separator.
  std::uint32_t DurationSeconds = 0;
  std::int64_t RecvCps = 0;
  std::int64_t SentCps = 0;
  // Null until the session is parsed: a session whose load never reached it has no list.
  std::unique_ptr<std::vector<TSRFile>> Files;
};

}  // namespace karvex
