// Following a rotated set through its copy: what the live log gains, and each way a
// rotation leaves the live log's text (renamed, compressed at once, copied and emptied),
// ends the copy with exactly the bytes a fresh read of the set gives, without reading the
// older files; a change that cannot be followed so says so.

#include "log/log_set_follow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "gzip_text.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

namespace fs = std::filesystem;

std::string readAll(TFileStream& stream) {
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  text.resize(stream.ReadAt(0, text.data(), text.size()));
  return text;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void appendFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

const std::string kOldest = "text before\r\n^ one\r\n  line\r\n^ two, cut by a ro";
const std::string kOlder = "tation\r\n  rest of two\r\n";
const std::string kLive = "^ three\r\n  its first line\r\n^ four, being writ";
const std::string kTail = "ten\r\n  its end\r\n";        // appended just before the rotation
const std::string kNewLive = "^ five\r\n  new log\r\n";  // the new live log's text

struct Rotation {
  const char* name;
  // Changes the files; live is the live log's path.
  std::function<void(const fs::path& live)> change;
  SetGrowth growth;
  std::string added;    // what the copy gains
  bool likeAFreshRead;  // the copy equals openLogSet(rotatedSet(live))
};

void PrintTo(const Rotation& rotation, std::ostream* out) {
  *out << rotation.name;
}

fs::path sibling(const fs::path& live, const std::string& suffix) {
  return live.parent_path() / (live.filename().string() + suffix);
}

// The numbered files one further, as a rotation moves them before it takes the live log.
void shiftNumbered(const fs::path& live) {
  fs::rename(sibling(live, ".2.gz"), sibling(live, ".3.gz"));
  fs::rename(sibling(live, ".1"), sibling(live, ".2"));
}

class LogSetFollowTest : public ::testing::TestWithParam<Rotation> {};

TEST_P(LogSetFollowTest, TheCopyGainsWhatTheLiveLogGained) {
  const Rotation& rotation = GetParam();
  const test::TempLogFile live(kLive);
  writeFile(sibling(live.path(), ".2.gz"), gzipMember(kOldest));
  writeFile(sibling(live.path(), ".1"), kOlder);
  OpenedLog set = openLogSet(rotatedSet(live.name()));
  ASSERT_EQ(readAll(*set.stream), kOldest + kOlder + kLive);

  rotation.change(live.path());
  EXPECT_EQ(followLogSet(set), rotation.growth);
  if (rotation.growth == SetGrowth::Lost) return;
  EXPECT_EQ(readAll(*set.stream), kOldest + kOlder + kLive + rotation.added);
  if (rotation.likeAFreshRead) {
    EXPECT_EQ(readAll(*set.stream), readAll(*openLogSet(rotatedSet(live.name())).stream));
  }

  // The new live log is followed on from there.
  if (!fs::exists(live.path())) return;
  live.append("^ six\r\n");
  EXPECT_EQ(followLogSet(set), SetGrowth::Appended);
  EXPECT_EQ(readAll(*set.stream), kOldest + kOlder + kLive + rotation.added + "^ six\r\n");
  EXPECT_EQ(followLogSet(set), SetGrowth::Unchanged);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LogSetFollowTest,
    ::testing::Values(
        Rotation{"Nothing", [](const fs::path&) {}, SetGrowth::Unchanged, "", true},
        Rotation{"Appended", [](const fs::path& live) { appendFile(live, kTail); },
                 SetGrowth::Appended, kTail, true},
        Rotation{"RenamedAndANewOneBegun",
                 [](const fs::path& live) {
                   appendFile(live, kTail);
                   shiftNumbered(live);
                   fs::rename(live, sibling(live, ".1"));
                   writeFile(live, kNewLive);
                 },
                 SetGrowth::Rotated, kTail + kNewLive, true},
        Rotation{"RenamedToADatedName",
                 [](const fs::path& live) {
                   appendFile(live, kTail);
                   fs::rename(live, sibling(live, "-20270102"));
                   writeFile(live, kNewLive);
                 },
                 SetGrowth::Rotated, kTail + kNewLive, false},
        Rotation{"CompressedAtOnce",
                 [](const fs::path& live) {
                   shiftNumbered(live);
                   writeFile(sibling(live, ".1.gz"), gzipMember(fileText(live) + kTail));
                   fs::remove(live);
                   writeFile(live, kNewLive);
                 },
                 SetGrowth::Rotated, kTail + kNewLive, true},
        Rotation{"CopiedAndEmptied",
                 [](const fs::path& live) {
                   shiftNumbered(live);
                   writeFile(sibling(live, ".1"), fileText(live) + kTail);
                   fs::resize_file(live, 0);
                   appendFile(live, kNewLive);
                 },
                 SetGrowth::Rotated, kTail + kNewLive, true},
        Rotation{"RenamedAndNoNewOneYet",
                 [](const fs::path& live) { fs::rename(live, sibling(live, ".1.new")); },
                 SetGrowth::Unchanged, "", false},
        Rotation{"GoneWithoutARotatedCopy",
                 [](const fs::path& live) {
                   fs::remove(live);
                   writeFile(live, kNewLive);
                 },
                 SetGrowth::Lost, "", false},
        Rotation{"EmptiedWithoutARotatedCopy",
                 [](const fs::path& live) {
                   fs::resize_file(live, 0);
                   appendFile(live, kNewLive);
                 },
                 SetGrowth::Lost, "", false},
        Rotation{"RewrittenFromItsStart",
                 [](const fs::path& live) { writeFile(live, "^ other\r\n" + kLive + kTail); },
                 SetGrowth::Lost, "", false}),
    [](const ::testing::TestParamInfo<Rotation>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace karvex
