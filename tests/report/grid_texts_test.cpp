#include "report/grid_texts.h"

#include <gtest/gtest.h>

namespace karvex::report {
namespace {

struct RowCase {
  const char* name;
  bool failed, password;
  std::string address;
  std::uint32_t recvCount, sentCount;
  std::uint64_t recvCps, sentCps;
  std::size_t files;  // transfer records in the session
  GridRow expected;
};
void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.name;
}

class GridRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(GridRowTest, ColumnsShowWhatTheGridShows) {
  const RowCase& c = GetParam();
  TRec rec;
  rec.Failed = c.failed;
  rec.PwdProtected = c.password;
  rec.Date = "21 Dec 2026";
  rec.Time = "10:00:00";
  RecordArena arena;
  if (!std::string_view(c.address).empty()) rec.setAddress(arena.intern(c.address));
  rec.setDuration(9, ':', false);
  rec.RecvCount = c.recvCount;
  rec.SentCount = c.sentCount;
  rec.RecvCps = c.recvCps;
  rec.SentCps = c.sentCps;
  const std::vector<TSRFile> files(c.files);
  rec.setFiles(arena.keep(files));
  EXPECT_EQ(gridRow(rec), c.expected);
}

const char* D = "21 Dec 2026";
const char* T = "10:00:00";
const char* L = "0:00:09";

INSTANTIATE_TEST_SUITE_P(
    Kinds, GridRowTest,
    testing::Values(RowCase{"FailedWithoutAddress",
                            true,
                            false,
                            "",
                            0,
                            0,
                            0,
                            0,
                            0,
                            {"F", "", D, T, "Unknown", L, "", "", "", ""}},
                    RowCase{"FailedPasswordProtected",
                            true,
                            true,
                            "",
                            2,
                            0,
                            7,
                            0,
                            2,
                            {"F", "P", D, T, "Unknown", L, "2", "", "7", ""}},
                    RowCase{"PlainWithoutAddress",
                            false,
                            false,
                            "",
                            0,
                            1,
                            0,
                            300,
                            1,
                            {"", "", D, T, "Unknown", L, "", "1", "", "300"}},
                    RowCase{"PasswordWithoutAddressStaysEmpty",
                            false,
                            true,
                            "",
                            0,
                            0,
                            0,
                            0,
                            0,
                            {"", "P", D, T, "", L, "", "", "", ""}},
                    RowCase{"PasswordAverageZeroShows",
                            false,
                            true,
                            "1:2/3",
                            1,
                            0,
                            0,
                            0,
                            1,
                            {"", "P", D, T, "1:2/3", L, "1", "", "0", ""}},
                    // A parse that failed on the first received file counted it but kept no record:
                    // the stored texts of a password-protected row then have no speed.
                    RowCase{"PasswordCountWithoutRecords",
                            false,
                            true,
                            "1:2/3",
                            1,
                            0,
                            0,
                            0,
                            0,
                            {"", "P", D, T, "1:2/3", L, "1", "", "", ""}},
                    RowCase{"PlainCountWithoutRecords",
                            false,
                            false,
                            "1:2/3",
                            1,
                            0,
                            0,
                            0,
                            0,
                            {"", "", D, T, "1:2/3", L, "1", "", "0", ""}}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace karvex::report
