// Whether the loaded log is still the file its name stands for, as indexed: a second
// writer appends, rewrites in place, cuts short, renames another file over it or removes it.

#include "log/log_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

namespace fs = std::filesystem;

struct ChangeCase {
  const char* name;
  std::function<void(const test::TempLogFile& log)> writer;
  LogChange change;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string Indexed = "^ 22 Dec 2026 10:00:00 Calling\r\n^ 22 Dec 2026 11:00:00 Calling\r\n";

class LogChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(LogChangeTest, TellsWhatBecameOfTheLoadedLog) {
  test::TempLogFile log(Indexed);
  TFileStream file(log.name());
  SessionOffsets offsets;
  indexSessions(file, offsets);
  ASSERT_EQ(offsets.back(), static_cast<Offset>(Indexed.size()));
  GetParam().writer(log);
  EXPECT_EQ(logChangeSince(file, offsets.back()), GetParam().change);
}

std::vector<ChangeCase> changeCases() {
  return {
      ChangeCase{"Untouched", [](const test::TempLogFile&) {}, LogChange::None},
      ChangeCase{"Appended", [](const test::TempLogFile& log) { log.append("^ more\r\n"); },
                 LogChange::None},
      ChangeCase{"RewrittenInPlace",
                 [](const test::TempLogFile& log) { log.write(std::string(Indexed.size(), 'x')); },
                 LogChange::None},
      ChangeCase{"CutShort", [](const test::TempLogFile& log) { fs::resize_file(log.path(), 40); },
                 LogChange::Shorter},
      ChangeCase{"Emptied", [](const test::TempLogFile& log) { log.write(""); },
                 LogChange::Shorter},
      ChangeCase{"RotatedAndReplaced",
                 [](const test::TempLogFile& log) {
                   fs::rename(log.path(), log.path().string() + ".old");
                   log.write(Indexed + "^ longer\r\n");
                 },
                 LogChange::Replaced},
      // The stream holds nothing open between reads, on Windows too, so a file can be
      // renamed over the log and the log can be removed.
      ChangeCase{"RenamedOver",
                 [](const test::TempLogFile& log) {
                   const fs::path other = log.path().string() + ".new";
                   std::ofstream(other, std::ios::binary) << Indexed << "^ longer\r\n";
                   fs::rename(other, log.path());
                 },
                 LogChange::Replaced},
      ChangeCase{"RotatedAway",
                 [](const test::TempLogFile& log) {
                   fs::rename(log.path(), log.path().string() + ".old");
                 },
                 LogChange::Replaced},
      ChangeCase{"Removed", [](const test::TempLogFile& log) { fs::remove(log.path()); },
                 LogChange::Replaced},
  };
}

INSTANTIATE_TEST_SUITE_P(Writers, LogChangeTest, testing::ValuesIn(changeCases()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace karvex
