// Inflating gzip logs: single and concatenated members, and where damage stops the text.
#include "log/gzip_log.h"

#include "log/log_open.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gzip_text.h"
#include "platform/exceptions.h"
#include "temp_log_file.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace karvex {
namespace {

// One gzip member holding text, as gzip or a rotation's compressor writes it.

// A text long enough to span several input and output blocks, not too regular to compress
// to nothing.
std::string manySessions(int count) {
  // Equal counts give equal texts. The address number is i * 7919 % 10007, so i = 2 gives 15838 %
  // 10007 = 5831. The product fits a 32-bit int up to i = 271181, above the largest count used
  // below, 200000.
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "^ 21 Dec 09:12:" + std::to_string(i % 60) + " Calling 2:5020/" +
            std::to_string(i * 7919 % 10007) + "\r\n  Session " + std::to_string(i) + " done\r\n";
  return text;
}

struct Inflated {
  std::string text;
  GunzipOutcome outcome;
};

// Runs gunzipLog over a temporary file holding bytes. The sink may get the text in pieces, so it
// appends each by its size; what came through before a stop is kept beside the outcome. The file
// is declared before the stream and so outlives it.
Inflated inflateFile(const std::string& bytes) {
  test::TempLogFile file(bytes);
  TFileStream stream(file.name());
  Inflated result;
  result.outcome = gunzipLog(
      stream, [&](const char* data, std::size_t size) { result.text.append(data, size); });
  return result;
}

// Both magic bytes must be there: 0x1F alone is not enough, while 0x1F 0x8B counts as gzip even
// with nothing after it to inflate.
TEST(GzipLog, MagicBytesDecideNotTheName) {
  struct Case {
    std::string bytes;
    bool gzip;
  } cases[] = {{gzipMember("^ x\r\n"), true},
               {"^ 21 Dec\r\n", false},
               {"\x1F", false},
               {"", false},
               {"\x1F\x8B", true}};
  for (const auto& c : cases) {
    test::TempLogFile file(c.bytes);
    TFileStream stream(file.name());
    EXPECT_EQ(isGzipFile(stream), c.gzip) << c.bytes.size() << " bytes";
  }
}

// The outcome counts over all members: inflated is the length of the joined text, compressedRead
// the whole file with headers and trailers. An empty member adds nothing to the first and its own
// bytes to the second.
TEST(GzipLog, MembersReadAsOneText) {
  const std::string a = manySessions(40000), b = manySessions(3), z = manySessions(25000);
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"one member", gzipMember(a), a},
      {"three members", gzipMember(a) + gzipMember(b) + gzipMember(z), a + b + z},
      {"an empty member between", gzipMember(b) + gzipMember("") + gzipMember(z), b + z},
  };
  for (const auto& c : cases) {
    const Inflated got = inflateFile(c.bytes);
    EXPECT_TRUE(got.outcome.complete) << c.what << ": " << got.outcome.problem;
    EXPECT_EQ(got.text, c.text) << c.what;
    EXPECT_EQ(got.outcome.inflated, c.text.size()) << c.what;
    EXPECT_EQ(got.outcome.compressedRead, c.bytes.size()) << c.what;
  }
}

TEST(GzipLog, DamageStopsTheTextAndSaysWhere) {
  const std::string first = manySessions(30000), second = manySessions(30000);
  const std::string one = gzipMember(first), two = gzipMember(second);
  std::string flipped = one + two;
  flipped[one.size() + two.size() / 2] ^= 0x55;  // inside the second member's data
  std::string badCrc = one;
  // A gzip trailer is eight bytes, four of CRC and then four of length, so size() - 6 is the CRC's
  // third byte and the length stays right.
  badCrc[badCrc.size() - 6] ^= 0x01;  // the trailer's CRC
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
    std::size_t atLeast;  // text that must have come through whole
    // Part of a damaged member may still come through, so this is a loose upper bound: one byte
    // short of both texts for a cut in the second member, and twice the second text where flipped
    // data may decode to more than was there. A wrong CRC shows only after the data, so any amount
    // up to the whole text is accepted.
    std::size_t atMost;
    // A flipped bit can decode to other text until the member's CRC says so, which is
    // only at its end: then only the members before it are sure to be the real text.
    bool onlyRealText = true;
  } cases[] = {
      {"cut inside the second member", one + two.substr(0, two.size() / 2), "ends early",
       first.size(), first.size() + second.size() - 1},
      {"cut inside the first member's header", one.substr(0, 5), "ends early", 0, 0},
      {"a byte flipped in the second member", flipped, "damaged", first.size(),
       first.size() + 2 * second.size(), false},
      {"a wrong CRC", badCrc, "damaged", 0, first.size()},
      {"text after the last member", one + "^ plain text\r\n", "not compressed", first.size(),
       first.size()},
  };
  for (const auto& c : cases) {
    const Inflated got = inflateFile(c.bytes);
    EXPECT_FALSE(got.outcome.complete) << c.what;
    EXPECT_NE(got.outcome.problem.find(c.problem), std::string::npos)
        << c.what << ": " << got.outcome.problem;
    EXPECT_NE(got.outcome.problem.find("at byte "), std::string::npos) << c.what;
    EXPECT_GE(got.text.size(), c.atLeast) << c.what;
    EXPECT_LE(got.text.size(), c.atMost) << c.what;
    // Whatever came through is the start of the real text, never other bytes.
    const std::size_t sure = c.onlyRealText ? got.text.size() : first.size();
    EXPECT_EQ(got.text.substr(0, sure), (first + second).substr(0, sure)) << c.what;
  }
}

TEST(GzipLog, ProgressReachesTheFileSize) {
  const std::string bytes = gzipMember(manySessions(60000));
  test::TempLogFile file(bytes);
  TFileStream stream(file.name());
  std::uint64_t last = 0;
  bool forward = true;
  gunzipLog(
      stream, [](const char*, std::size_t) {},
      [&](std::uint64_t done, std::int64_t size) {
        // The callback only gathers: done must not fall back or pass the file size. A run that
        // reports nothing leaves last at 0 and fails the check on it below.
        forward = forward && done >= last && static_cast<std::int64_t>(done) <= size;
        last = done;
      });
  EXPECT_TRUE(forward);
  EXPECT_EQ(last, bytes.size());
}

std::size_t filesIn(const std::filesystem::path& folder) {
  std::size_t n = 0;
  std::error_code missing;
  // Subfolders count as one entry each and are not entered. With the error_code overload a missing
  // folder gives the end iterator, so it counts as 0 instead of throwing.
  for (std::filesystem::directory_iterator it(folder, missing), end; it != end; ++it) ++n;
  return n;
}

// Points the user's cache folder at folder while it lives.
class CacheFolderAt {
 public:
  explicit CacheFolderAt(const std::filesystem::path& folder) {
#ifdef _WIN32
    const char* old = std::getenv("LOCALAPPDATA");
    old_ = old != nullptr ? old : "";
    _putenv_s("LOCALAPPDATA", folder.string().c_str());
#else
    // The value is copied into old_ before setenv, which may invalidate the pointer from getenv.
    // An unset variable is kept as an empty string.
    const char* old = std::getenv("XDG_CACHE_HOME");
    old_ = old != nullptr ? old : "";
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
#endif
  }
  ~CacheFolderAt() {
#ifdef _WIN32
    _putenv_s("LOCALAPPDATA", old_.c_str());
#else
    // Empty stands for unset, so the variable is removed. On Windows _putenv_s does that by itself
    // when given an empty value.
    if (old_.empty())
      unsetenv("XDG_CACHE_HOME");
    else
      setenv("XDG_CACHE_HOME", old_.c_str(), 1);
#endif
  }
  CacheFolderAt(const CacheFolderAt&) = delete;
  CacheFolderAt& operator=(const CacheFolderAt&) = delete;

 private:
  std::string old_;
};

TEST(GzipLogOpen, ReadsAsThePlainLogAndLeavesNothingBehind) {
  const std::string text = manySessions(50000);
  test::TempLogFile log(gzipMember(text) + gzipMember(text));
  const std::filesystem::path cache = log.path().parent_path() / "cache";
  const CacheFolderAt cacheHere(cache);
  const std::filesystem::path copies = std::filesystem::path(cacheFolder());
  EXPECT_EQ(copies.parent_path().parent_path(), cache);
  {
    // The block ends the life of opened before the files are counted, as the copy need only be
    // gone once the log is closed.
    OpenedLog opened = openLog(log.name());
    EXPECT_TRUE(opened.inflated);
    EXPECT_FALSE(opened.followable);
    EXPECT_TRUE(opened.stoppedEarly.empty()) << opened.stoppedEarly;
    ASSERT_TRUE(opened.stream);
    EXPECT_EQ(opened.stream->Size(), static_cast<std::int64_t>(2 * text.size()));
    std::string back(2 * text.size(), '\0');
    EXPECT_EQ(opened.stream->ReadAt(0, back.data(), back.size()), back.size());
    EXPECT_EQ(back, text + text);
  }
  EXPECT_EQ(filesIn(copies), 0u);
  // The two entries are the log and the cache folder itself.
  EXPECT_EQ(filesIn(log.path().parent_path()), 2u) << "nothing is written beside the log";
}

TEST(GzipLogOpen, ALogCutShortOpensWithWhereItStops) {
  const std::string text = manySessions(50000);
  const std::string member = gzipMember(text);
  test::TempLogFile log(member.substr(0, member.size() / 2));
  const CacheFolderAt cacheHere(log.path().parent_path() / "cache");
  OpenedLog opened = openLog(log.name());
  EXPECT_NE(opened.stoppedEarly.find("ends early"), std::string::npos) << opened.stoppedEarly;
  const auto size = static_cast<std::size_t>(opened.stream->Size());
  // With no text at all the comparison below would pass on nothing.
  EXPECT_GT(size, 0u);
  std::string back(size, '\0');
  opened.stream->ReadAt(0, back.data(), size);
  EXPECT_EQ(back, text.substr(0, size));
}

TEST(GzipLogOpen, ACopyThatCannotBeMadeNamesTheLogAndTheFolder) {
  // Each session takes at least 53 bytes, so the text is over 10 million bytes, about ten times
  // the 1 MiB file size limit set further down, and its copy must hit that limit.
  test::TempLogFile log(gzipMember(manySessions(200000)));
  const std::filesystem::path notAFolder = log.path().parent_path() / "file";
  std::filesystem::copy_file(log.path(), notAFolder);
  {
    // A regular file stands where the cache folder should be, so no folder can be made below it.
    // The error's what() names the log, its reason() the folder.
    const CacheFolderAt cacheInAFile(notAFolder);
    try {
      openLog(log.name());
      ADD_FAILURE() << "a copy inside a file was made";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file " + log.name());
      EXPECT_NE(e.reason().find(cacheFolder()), std::string::npos) << e.reason();
    }
  }
#ifndef _WIN32
  // A copy that stops part way (here at a file size limit, as at a full disk) is removed.
  const std::filesystem::path cache = log.path().parent_path() / "cache";
  const CacheFolderAt cacheHere(cache);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered; the hard one stays, so the saved value can be put back without
  // privileges.
  rlimit small = saved;
  small.rlim_cur = 1 << 20;
  // SIGXFSZ ends the process by default. Once it is ignored, a write past the limit fails with
  // EFBIG instead, so this must come before the limit is lowered.
  auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  bool threw = false;
  try {
    openLog(log.name());
  } catch (const EFOpenError& e) {
    threw = true;
    EXPECT_NE(e.reason().find(cacheFolder()), std::string::npos) << e.reason();
  }
  // The limit holds for the whole process, so it is lifted before the remaining checks, and before
  // the signal gets its old handler back.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(threw);
  EXPECT_EQ(filesIn(cacheFolder()), 0u);
#endif
}

}  // namespace
}  // namespace karvex
