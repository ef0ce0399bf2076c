#include "platform/file_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/exceptions.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#endif

namespace karvex {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names of parameterized tests contain slashes, such as "Offsets/ReadAtOffsets", which would
    // turn into nested folders; they are replaced below.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // A random part as well: another run of the same test, from another checkout of the
    // machine, may be at work at the same time.
    dir_ = fs::temp_directory_path() /
           ("karvex_fs_" + name + "_" + std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be deleted does not fail a test
    // that has already passed.
    fs::remove_all(dir_, ec);
  }

  // Creates the file or replaces its content. The stream closes when the function returns, so the
  // bytes are in the file before the caller opens it.
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p.string();
  }
  // ASSERT macros need a function returning void, and a failure ends only this helper, not the
  // calling test. The close comes before the check because buffered bytes may be written only
  // then.
  static void append(const std::string& path, const std::string& bytes) {
    std::ofstream out(fs::path(path), std::ios::binary | std::ios::app);
    ASSERT_TRUE(out.is_open()) << "the writer could not open " << path;
    out << bytes;
    out.close();
    ASSERT_FALSE(out.fail()) << "the writer could not write " << path;
  }
  // Eight guard characters follow the requested count, so a read that writes too much is noticed.
  // The result is cut to the number of bytes reported, which lets callers compare short reads
  // directly.
  static std::string readAt(TFileStream& f, std::int64_t offset, std::size_t count) {
    std::string buf(count + 8, '#');
    const std::size_t got = f.ReadAt(offset, buf.data(), count);
    EXPECT_EQ(buf.substr(count), std::string(8, '#')) << "wrote past the count";
    buf.resize(got);
    return buf;
  }

  fs::path dir_;
};

// The character at index i is the last digit of i, so the expected text at an offset can be worked
// out by hand: index 1998 holds '8'.
std::string digits(std::size_t n) {
  std::string s(n, '0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('0' + i % 10);
  return s;
}

struct ReadCase {
  std::int64_t offset;
  std::size_t count;
  std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.offset << "+" << c.count;
}

class ReadAtOffsets : public FileStreamTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadAtOffsets, GiveTheBytesThere) {
  const std::string content = "^ 12 Dec 2026 23:58:10\r\nline two\r\n" + digits(4000);
  const std::string path = write("log.txt", content);
  TFileStream f(path);
  const ReadCase& c = GetParam();
  EXPECT_EQ(readAt(f, c.offset, c.count), c.expected);
}

// Has to equal the beginning of the content in GiveTheBytesThere, since the offsets below are
// counted from its size of 24 + 10 = 34 bytes.
const std::string kHead = "^ 12 Dec 2026 23:58:10\r\nline two\r\n";

// The file has 34 + 4000 = 4034 bytes, so the read at 34 + 3996 = 4030 gets 4 of the 1024 it asks
// for. A count of zero and a negative offset give no bytes and raise no error.
INSTANTIATE_TEST_SUITE_P(
    Offsets, ReadAtOffsets,
    ::testing::Values(ReadCase{0, 1, "^"}, ReadCase{0, 24, "^ 12 Dec 2026 23:58:10\r\n"},
                      ReadCase{14, 8, "23:58:10"}, ReadCase{24, 10, "line two\r\n"},
                      ReadCase{0, 0, ""},
                      ReadCase{static_cast<std::int64_t>(kHead.size()) + 1020, 8, "01234567"},
                      // short read at the end, then nothing at and past the end
                      ReadCase{static_cast<std::int64_t>(kHead.size()) + 3996, 1024, "6789"},
                      ReadCase{static_cast<std::int64_t>(kHead.size()) + 4000, 1024, ""},
                      ReadCase{1 << 20, 16, ""}, ReadCase{-1, 16, ""}));

TEST_F(FileStreamTest, SequentialReadsFollowSeek) {
  const std::string path = write("log.txt", digits(2500));
  TFileStream f(path);
  EXPECT_EQ(f.Size(), 2500);
  std::vector<std::size_t> counts;
  std::string all;
  char buf[1024];
  for (;;) {
    const std::size_t got = f.Read(buf, sizeof buf);
    counts.push_back(got);
    all.append(buf, got);
    // A short read marks the end of the file. With 2500 bytes the third read returns 2500 - 2048 =
    // 452 and ends the loop.
    if (got < sizeof buf) break;
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{1024, 1024, 452}));
  EXPECT_EQ(all, digits(2500));
  // Seek returns the new position and the reads go on from there: four bytes at 1998 are "8901",
  // and the next two start at 2002.
  EXPECT_EQ(f.Seek(1998), 1998);
  EXPECT_EQ(f.Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "8901");
  EXPECT_EQ(f.Read(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "23");
}

TEST_F(FileStreamTest, AFileOfWholeBlocksEndsWithAnEmptyRead) {
  const std::string path = write("log.txt", digits(2048));
  TFileStream f(path);
  char buf[1024];
  EXPECT_EQ(f.Read(buf, sizeof buf), 1024u);
  EXPECT_EQ(f.Read(buf, sizeof buf), 1024u);
  // 2048 bytes are exactly two blocks, so no read comes back partly filled, and a loop that waits
  // for a short read ends on this empty one.
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
}

TEST_F(FileStreamTest, AnEmptyFileOpensAndReadsNothing) {
  const std::string path = write("empty.txt", "");
  TFileStream f(path);
  EXPECT_EQ(f.Size(), 0);
  char buf[16];
  EXPECT_EQ(f.ReadAt(0, buf, sizeof buf), 0u);
  EXPECT_EQ(f.FileName(), path);
}

// Names that do not open: the message quotes the name, the reason says why.
enum class Bad { Missing, Folder, Empty, MissingFolder, Fifo, FifoWithWriter, Device, LinkLoop };

void PrintTo(Bad b, std::ostream* os) {
  // Indexed by the value of the enum, so the order must follow the declaration of Bad.
  const char* names[] = {"Missing", "Folder",         "Empty",  "MissingFolder",
                         "Fifo",    "FifoWithWriter", "Device", "LinkLoop"};
  *os << names[static_cast<int>(b)];
}

class OpenFailures : public FileStreamTest, public ::testing::WithParamInterface<Bad> {};

TEST_P(OpenFailures, RaiseCannotOpenFileWithTheNameAndTheReason) {
  std::string name;
  std::string reason;
  OpenFailure failure = OpenFailure::NotFound;
#ifndef _WIN32
  std::thread writer;
  int writerFd = -1;
#endif
  switch (GetParam()) {
    case Bad::Missing:
      name = (dir_ / "no such log.txt").string();
      reason = "No such file or directory";
      break;
    case Bad::Folder:
      name = dir_.string();
      reason = "Is a directory";
      failure = OpenFailure::Folder;
      break;
    case Bad::Empty:
      reason = "No such file or directory";
      break;
    case Bad::MissingFolder:
      name = (dir_ / "gone" / "log.txt").string();
      reason = "No such file or directory";
      break;
#ifndef _WIN32
    case Bad::Fifo:
    case Bad::FifoWithWriter:
      name = (dir_ / "log.fifo").string();
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
      reason = "Is a FIFO, not a regular file";
      failure = OpenFailure::NotRegular;
      if (GetParam() == Bad::FifoWithWriter) {
        // A writer that waits for a reader: an open that waited would get it and succeed.
        writer = std::thread([&] { writerFd = ::open(name.c_str(), O_WRONLY); });
      }
      break;
    case Bad::Device:
      name = "/dev/null";
      reason = "Is a character device, not a regular file";
      failure = OpenFailure::NotRegular;
      break;
    case Bad::LinkLoop:
      name = (dir_ / "loop").string();
      fs::create_symlink(dir_ / "loop", dir_ / "loop");
      reason = "Too many levels of symbolic links";
      failure = OpenFailure::Other;
      break;
#else
    default:
      GTEST_SKIP() << "no FIFOs, devices or link loops here";
#endif
  }
  std::string message = "no exception", why;
  std::optional<OpenFailure> kind;
  try {
    TFileStream f(name);
  } catch (const EFOpenError& e) {
    message = e.what();
    why = e.reason();
    kind = e.failure();
  }
#ifndef _WIN32
  if (writer.joinable()) {
    // Our own reader lets the writer's open return.
    const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (reader >= 0) ::close(reader);
    if (writerFd >= 0) ::close(writerFd);
  }
#endif
  EXPECT_EQ(message, "Cannot open file " + name);
  EXPECT_EQ(why, reason);
  EXPECT_EQ(kind, failure);
}

INSTANTIATE_TEST_SUITE_P(Names, OpenFailures,
                         ::testing::Values(Bad::Missing, Bad::Folder, Bad::Empty,
                                           Bad::MissingFolder, Bad::Fifo, Bad::FifoWithWriter,
                                           Bad::Device, Bad::LinkLoop));

#ifndef _WIN32
TEST_F(FileStreamTest, AFileWithoutReadRightsSaysSo) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = write("locked.log", "^ x");
  fs::permissions(path, fs::perms::none);
  try {
    TFileStream f(path);
    ADD_FAILURE() << "opened";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.reason(), "Permission denied");
    EXPECT_EQ(e.failure(), OpenFailure::NoPermission);
  }
}
#endif

#ifdef _WIN32
bool isUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

// A reason without words of our own is the system's text, in UTF-8 like the rest of the
// message (the tests run in a Russian locale, where the narrow text would be cp1251).
TEST_F(FileStreamTest, TheSystemsReasonIsUtf8) {
  const std::string name = "\\\\nosuchserver\\share\\log.txt";
  std::string reason;
  try {
    TFileStream f(name);
  } catch (const EFOpenError& e) {
    reason = e.reason();
  }
  ASSERT_FALSE(reason.empty());
  EXPECT_TRUE(isUtf8(reason)) << reason;
  EXPECT_NE(reason.back(), '.');
}
#endif

// The identity follows the file, not its name: a second open and a hard link give the same
// one; a file renamed over the name is another.
TEST_F(FileStreamTest, IdentityIsTheFilesNotTheNames) {
  const std::string path = write("log.txt", "^ first\r\n");
  TFileStream f(path);
  TFileStream again(path);
  EXPECT_EQ(f.Identity(), again.Identity());
  EXPECT_EQ(fileIdentityOf(path), f.Identity());
  const std::string link = (dir_ / "link.txt").string();
  fs::create_hard_link(path, link);
  EXPECT_EQ(fileIdentityOf(link), f.Identity());

  const std::string other = write("new.txt", "^ other\r\n");
  const FileIdentity otherId = *fileIdentityOf(other);
  EXPECT_NE(otherId, f.Identity());
  // Renamed over the log while both streams are open: nothing holds it on Windows either.
  std::error_code ec;
  fs::rename(other, path, ec);
  ASSERT_FALSE(ec) << "rename over the open log failed: " << ec.message();
  EXPECT_EQ(fileIdentityOf(path), otherId);
  EXPECT_EQ(f.Identity(), again.Identity());
#ifdef _WIN32
  // Only the name leads to the file there, and it leads to another one now.
  EXPECT_EQ(readAt(f, 0, 64), "");
  EXPECT_EQ(f.Size(), -1);
#else
  EXPECT_EQ(readAt(f, 0, 64), "^ first\r\n");  // the open streams still read the first file
#endif
  fs::remove(path);
  EXPECT_FALSE(fileIdentityOf(path));
  EXPECT_FALSE(fileIdentityOf(""));
}

TEST_F(FileStreamTest, OpensANameOutsideAscii) {
  const fs::path p = dir_ / fs::path(u8"журнал \u00e9.log");
  {
    std::ofstream out(p, std::ios::binary);
    out << "^ session";
  }
  // The stream is given the name as UTF-8 bytes. They are copied one by one because u8string may
  // return a string of another character type, and string() could use a different encoding on
  // Windows.
  const auto u8name = p.u8string();
  TFileStream f(std::string(u8name.begin(), u8name.end()));
  EXPECT_EQ(readAt(f, 2, 7), "session");
}

// The mailer keeps writing while we read: it appends, then rotates the log by renaming
// it and starting a new one. None of that is blocked by our open stream. Elsewhere our
// reads go on in the file we opened; on Windows they give nothing once the name leads to
// another file.
TEST_F(FileStreamTest, ASecondWriterAppendsAndRenamesWhileOpen) {
  const std::string path = write("log.txt", "^ first\r\n");
  TFileStream f(path);
  EXPECT_EQ(readAt(f, 0, 64), "^ first\r\n");

  append(path, "^ second\r\n");
  EXPECT_EQ(readAt(f, 9, 64), "^ second\r\n");
  EXPECT_EQ(f.Size(), 19);

  const std::string rotated = (dir_ / "log.old").string();
  std::error_code ec;
  fs::rename(path, rotated, ec);
  ASSERT_FALSE(ec) << "rename blocked by our stream: " << ec.message();
  append(rotated, "^ third\r\n");
  const std::string fresh = write("log.txt", "^ new log\r\n");

#ifdef _WIN32
  EXPECT_EQ(readAt(f, 0, 64), "");
  EXPECT_EQ(f.Size(), -1);
#else
  EXPECT_EQ(readAt(f, 0, 64), "^ first\r\n^ second\r\n^ third\r\n");
  EXPECT_EQ(f.Size(), 28);
#endif
  TFileStream again(fresh);
  EXPECT_EQ(readAt(again, 0, 64), "^ new log\r\n");
}

// A mailer (or a script) rotates by deleting its log and creating it again, as "del" then
// "copy" do. On Windows a file deleted while any handle is open stays pending under its
// name until the last one closes: the new file cannot be created meanwhile (under Wine it
// is, and goes with the old one at that close). An open stream must not hold a handle.
// Each round the stream has been read from, as a followed log is between two checks.
TEST_F(FileStreamTest, TheLogCanBeDeletedAndCreatedAgainWhileAStreamIsOpen) {
  const std::string path = write("log.txt", "^ round 0\r\n");
  auto f = std::make_unique<TFileStream>(path);
  for (int round = 1; round <= 20; ++round) {
    ASSERT_EQ(readAt(*f, 0, 64), "^ round " + std::to_string(round - 1) + "\r\n");
    std::error_code ec;
    ASSERT_TRUE(fs::remove(path, ec)) << "round " << round << ": " << ec.message();
    const std::string bytes = "^ round " + std::to_string(round) + "\r\n";
    {
      std::ofstream out(fs::path(path), std::ios::binary);
      ASSERT_TRUE(out.is_open()) << "round " << round << ": the new log cannot be created";
      out << bytes;
    }
    // The window lets the old stream go as it loads the new log; the new file stays.
    f.reset();
    std::ifstream in(fs::path(path), std::ios::binary);
    ASSERT_TRUE(in.is_open()) << "round " << round << ": the new log is gone";
    ASSERT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << "round " << round;
    in.close();
    f = std::make_unique<TFileStream>(path);
    EXPECT_EQ(f->Size(), static_cast<std::int64_t>(bytes.size()));
  }
}

TEST_F(FileStreamTest, AFileCutShortGivesAShortRead) {
  const std::string path = write("log.txt", digits(100));
  TFileStream f(path);
  {
    std::ofstream cut(fs::path(path), std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(cut.is_open()) << "truncation blocked by our stream";
    cut << "^ 12";
  }
  // The file now has 4 bytes, fewer than when it was opened. A read across the new end returns
  // what is left, and one at offset 50, inside the old length, returns nothing.
  EXPECT_EQ(readAt(f, 0, 100), "^ 12");
  EXPECT_EQ(readAt(f, 50, 10), "");
}

TEST_F(FileStreamTest, TheLogIsNeverWritten) {
  const std::string content = "^ 12 Dec 2026 23:58:10\r\n";
  const std::string path = write("log.txt", content);
  const auto before = fs::last_write_time(path);
  {
    TFileStream f(path);
    char buf[64];
    f.Read(buf, sizeof buf);
    // Moves far beyond the 24 bytes of the file and reads there, to check that this neither
    // extends the file nor changes its write time.
    f.Seek(1000);
    f.Read(buf, sizeof buf);
  }
  EXPECT_EQ(fs::file_size(path), content.size());
  EXPECT_EQ(fs::last_write_time(path), before);
}

}  // namespace
}  // namespace karvex
