// Opening a log by name: the named file itself, or standard input through a copy that
// lives exactly as long as the opened log.

#include "log/log_open.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gzip_text.h"
#include "platform/exceptions.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

// Sizes the buffer from the stream's Size, then shrinks it to what one ReadAt from offset 0
// returned, so a short read gives a shorter text and fails the comparison instead of leaving zero
// bytes at the end.
std::string readAll(TFileStream& stream) {
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  text.resize(stream.ReadAt(0, text.data(), text.size()));
  return text;
}

TEST(LogOpenTest, ANamedFileIsReadItselfAndCanBeFollowed) {
  const test::TempLogFile log("one session\r\n");
  OpenedLog opened = openLog(log.name());
  ASSERT_NE(opened.stream, nullptr);
  EXPECT_EQ(opened.storage, nullptr);
  EXPECT_TRUE(opened.followable);
  // Equal text would not tell the file from a copy of it; equal identity does.
  EXPECT_EQ(opened.stream->Identity(), fileIdentityOf(log.name()));
  EXPECT_EQ(readAll(*opened.stream), "one session\r\n");
}

TEST(LogOpenTest, AFileThatCannotBeOpenedSaysSoByItsName) {
  const test::TempLogFile log;
  // A missing file, a directory, and a bare dash. POSIX lets a directory be opened for reading, so
  // refusing one needs a case of its own. The dash case relies on the working folder holding no
  // file of that name.
  for (const std::string& name : {(log.path().parent_path() / "missing.log").string(),
                                  log.path().parent_path().string(), std::string("-")}) {
    SCOPED_TRACE(name);
    try {
      openLog(name);  // "-" is a file of that name unless standard input is asked for
      ADD_FAILURE() << "opened";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file " + name);
      EXPECT_FALSE(e.reason().empty());
    }
  }
}

TEST(LogOpenTest, StandardInputIsReadThroughACopyRemovedWithTheOpenedLog) {
  // Bytes a text-mode read would change (CR LF, a Ctrl+Z), and more than one read block.
  std::string bytes = "line\r\n\x1a\r\n";
  // 9 + 1,048,576 + 7 = 1,048,592 bytes, so reading in blocks of, say, 64 KiB or 1 MiB ends on a
  // partly filled one.
  bytes += std::string((std::size_t{1} << 20) + 7, 'x');
  const test::TempLogFile input(bytes);
  // Redirects standard input for the whole process, so a test that reads it must reopen it first.
  ASSERT_NE(std::freopen(input.name().c_str(), "rb", stdin), nullptr);
  // Declared outside the inner block so that the path can still be checked once the opened log is
  // destroyed.
  std::filesystem::path copy;
  {
    OpenedLog opened = openLog("-", {.dashReadsStandardInput = true, .inflating = {}});
    ASSERT_NE(opened.storage, nullptr);
    EXPECT_FALSE(opened.followable);
    copy = opened.storage->fileName();
    EXPECT_NE(copy, input.path());
    EXPECT_EQ(opened.stream->FileName(), opened.storage->fileName());
    EXPECT_EQ(readAll(*opened.stream), bytes);
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::exists(copy));  // deleted with its last handle
#else
    // Nameless as soon as it is open: no way of ending the program leaves it behind.
    EXPECT_FALSE(std::filesystem::exists(copy));
#endif
  }
  EXPECT_FALSE(std::filesystem::exists(copy));
}

#ifndef _WIN32
TEST(LogOpenTest, TheCopyOfStandardInputGoesWhereTmpdirSays) {
  const test::TempLogFile input("one session\r\n");
  const std::filesystem::path folder = input.path().parent_path() / "tmpdir";
  std::filesystem::create_directories(folder);
  const char* saved = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe)
  // Copied because setenv may invalidate the pointer getenv returned; afterwards that pointer is
  // only compared with null.
  const std::string before = saved == nullptr ? "" : saved;
  ::setenv("TMPDIR", folder.c_str(), 1);
  ASSERT_NE(std::freopen(input.name().c_str(), "rb", stdin), nullptr);
  {
    OpenedLog opened = openLog("-", {.dashReadsStandardInput = true, .inflating = {}});
    EXPECT_EQ(std::filesystem::path(opened.storage->fileName()).parent_path(), folder);
    EXPECT_EQ(readAll(*opened.stream), "one session\r\n");
    // Checked while the log is still open: the text was read although the folder no longer lists
    // the copy.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  // A variable that was unset is removed again, since restoring it as an empty string would leave
  // it set.
  if (saved == nullptr)
    ::unsetenv("TMPDIR");
  else
    ::setenv("TMPDIR", before.c_str(), 1);
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
}  // namespace karvex

namespace karvex {
namespace {

TEST(LogSetTest, TheRotatedFilesComeOldestFirstAndTheLiveOneLast) {
  const test::TempLogFile live("live\r\n");
  const std::filesystem::path dir = live.path().parent_path();
  const std::string base = live.path().filename().string();
  // The first five names belong to the set; the last four miss the pattern, "-2026120" by having
  // seven digits instead of eight. Each file holds a plain "x", even those ending in .gz, so the
  // names must decide and not the contents.
  for (const char* suffix :
       {".1", ".2.gz", ".10.gz", "-20261201.gz", "-20261115", ".old", ".1.bak", "-2026120", ".3x"})
    std::ofstream(dir / (base + suffix)) << "x";
  std::filesystem::create_directory(dir / (base + ".4"));  // not a file
  std::vector<std::string> expected;
  // Dated files by rising date, then numbered ones by falling number, compared as numbers: 10
  // comes before 2.
  for (const char* suffix : {"-20261115", "-20261201.gz", ".10.gz", ".2.gz", ".1"})
    expected.push_back((dir / (base + suffix)).string());
  expected.push_back(live.name());
  EXPECT_EQ(rotatedSet(live.name()), expected);
}

TEST(LogSetTest, SeveralFilesReadAsOneTextWhateverEachIs) {
  const test::TempLogFile live("^ third part\r\n  its end\r\n");
  const std::filesystem::path dir = live.path().parent_path();
  // The cut falls inside a word, "ro" + "tation", so anything put between the parts would show in
  // the joined text.
  const std::string first = "text before\r\n^ one\r\n  line\r\n^ two, cut by a ro";
  const std::string second = "tation\r\n  rest of two\r\n";
  std::ofstream(dir / "a.2.gz", std::ios::binary) << gzipMember(first);
  std::ofstream(dir / "a.1", std::ios::binary) << second;
  OpenedLog set = openLogSet({(dir / "a.2.gz").string(), (dir / "a.1").string(), live.name()});
  EXPECT_FALSE(set.followable);
  EXPECT_TRUE(set.stoppedEarly.empty()) << set.stoppedEarly;
  EXPECT_EQ(readAll(*set.stream), first + second + "^ third part\r\n  its end\r\n");

  // A damaged part is named, and what follows it is read all the same.
  std::ofstream(dir / "a.2.gz", std::ios::binary) << gzipMember(first).substr(0, 12);
  // A gzip header takes at least 10 bytes, so 12 leave at most two of compressed data.
  OpenedLog damaged = openLogSet({(dir / "a.2.gz").string(), live.name()});
  // rfind from position 0 matches only at the start, which leaves the rest of the message free.
  EXPECT_EQ(
      damaged.stoppedEarly.rfind((dir / "a.2.gz").string() + ": the compressed data ends early", 0),
      0u)
      << damaged.stoppedEarly;
  // Only the ending is compared, as text recovered from the damaged part may stand before it.
  EXPECT_TRUE(readAll(*damaged.stream).ends_with("^ third part\r\n  its end\r\n"));
}

}  // namespace
}  // namespace karvex
