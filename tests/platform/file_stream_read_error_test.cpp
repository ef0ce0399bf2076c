// A read the disk fails is an error, not the end of the file. The program runs with
// reads that fail on demand preloaded (tests/fail_reads): KARVEX_FAIL_READS names the file
// and the offset from which its reads fail.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/file_stream.h"

namespace karvex {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSize = 3 * 4096;  // the log's size

class FailingDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("karvex_read_error_" + std::to_string(std::random_device{}()) + ".log");
    std::ofstream(path_, std::ios::binary) << std::string(kSize, 'x');
  }
  void TearDown() override {
    ::unsetenv("KARVEX_FAIL_READS");
    std::error_code ec;
    fs::remove(path_, ec);
  }
  // Reads of the file fail from offset on.
  void failFrom(std::int64_t offset) const {
    const std::string rule = std::to_string(offset) + ":" + path_.string();
    ::setenv("KARVEX_FAIL_READS", rule.c_str(), 1);
  }

  fs::path path_;
};

struct FailCase {
  const char* name;
  std::int64_t failFrom;  // where the disk fails
  std::int64_t offset;    // what is read
  std::size_t count;
  std::int64_t got;  // what comes, or -1 for the error
};

void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadsOverABadBlock : public FailingDisk, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ReadsOverABadBlock, FailWhereTheyReachIt) {
  const FailCase& c = GetParam();
  TFileStream file(path_.string());
  failFrom(c.failFrom);
  std::vector<char> buffer(c.count);
  if (c.got >= 0) {
    EXPECT_EQ(file.ReadAt(c.offset, buffer.data(), c.count), static_cast<std::size_t>(c.got));
    return;
  }
  try {
    file.ReadAt(c.offset, buffer.data(), c.count);
    ADD_FAILURE() << "the read did not fail";
  } catch (const EReadError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read " + path_.string() + ": Input/output error");
    EXPECT_EQ(e.fileName(), path_.string());
    EXPECT_EQ(e.reason(), "Input/output error");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Disk, ReadsOverABadBlock,
    ::testing::Values(FailCase{"first_byte", 0, 0, 4096, -1},
                      FailCase{"inside_the_read", 5000, 4096, 4096, -1},
                      FailCase{"at_the_read", 8192, 8192, 100, -1},
                      FailCase{"after_the_read", 8192, 0, 8192, 8192},
                      // The end of the file is no error, even where the disk fails.
                      FailCase{"past_the_end", 0, static_cast<std::int64_t>(kSize) + 10, 10, 0},
                      FailCase{"up_to_the_end", static_cast<std::int64_t>(kSize), 4096, 2 * kSize,
                               2 * 4096}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FailingDisk, ASequentialReadFailsAsWellAndKeepsItsPosition) {
  TFileStream file(path_.string());
  char buffer[4096];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), sizeof buffer);
  failFrom(4096);
  EXPECT_THROW(file.Read(buffer, sizeof buffer), EReadError);
  ::unsetenv("KARVEX_FAIL_READS");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), sizeof buffer);  // the disk came back
}

}  // namespace
}  // namespace karvex
