// The index over real files: block boundaries, and a second writer appending during the
// scan.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "log/session_index.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

using test::TempLogFile;

SessionOffsets marksOf(const std::string& content, std::size_t end) {
  SessionOffsets offsets;
  for (std::size_t i = 0; i < end; ++i)
    if (content[i] == '^') offsets.push_back(static_cast<Offset>(i));
  offsets.push_back(static_cast<Offset>(end));
  return offsets;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sizes around 1024-byte and large-block multiples, with marks on both sides of each.
class IndexFileTest : public testing::TestWithParam<std::size_t> {};

INSTANTIATE_TEST_SUITE_P(Sizes, IndexFileTest,
                         testing::Values(std::size_t{1}, std::size_t{1023}, std::size_t{1024},
                                         std::size_t{1025}, std::size_t{4096}, IndexBlockSize - 1,
                                         IndexBlockSize, IndexBlockSize + 1,
                                         2 * IndexBlockSize + 1024));

TEST_P(IndexFileTest, MarksOnBothSidesOfEveryBoundary) {
  const std::size_t size = GetParam();
  std::string content(size, 'x');
  for (std::size_t b = 1024; b <= size; b += 1024) {
    content[b - 1] = '^';
    if (b < size) content[b] = '^';
  }
  content[0] = '^';
  TempLogFile log(content);
  TFileStream file(log.name());
  SessionOffsets offsets;
  indexSessions(file, offsets);
  EXPECT_EQ(offsets, marksOf(content, size));
}

TEST(IndexFileTest, EmptyFileGivesNothing) {
  TempLogFile log("");
  TFileStream file(log.name());
  SessionOffsets offsets;
  indexSessions(file, offsets);
  EXPECT_TRUE(offsets.empty());
}

TEST(IndexFileTest, MissingFileCannotBeOpened) {
  TempLogFile log("");
  EXPECT_THROW(TFileStream(log.name() + ".missing"), EFOpenError);
}

TEST(IndexFileTest, FileGrowingDuringTheScan) {
  // Several large blocks, so the writer has time to append while the scan runs.
  std::string session = "^ 22 Dec 2026 10:00:00 Calling\r\n";
  session += std::string(200, 'y') + "\r\n";
  std::string content;
  while (content.size() < 6 * IndexBlockSize) content += session;
  TempLogFile log(content);
  const auto initial = static_cast<Offset>(content.size());

  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::thread writer([&] {
    std::ofstream out(log.path(), std::ios::binary | std::ios::app);
    const std::string chunk = "^ grow " + std::string(1000, 'g') + "^";
    while (!stop) {
      out << chunk << std::flush;
      started = true;
    }
  });
  while (!started) std::this_thread::yield();
  SessionOffsets offsets;
  {
    TFileStream file(log.name());
    indexSessions(file, offsets);
  }
  stop = true;
  writer.join();

  const std::string final = readAll(log.path());
  ASSERT_FALSE(offsets.empty());
  const Offset end = offsets.back();
  EXPECT_GE(end, initial);
  ASSERT_LE(end, static_cast<Offset>(final.size()));
  // Exactly the marks of the bytes the scan read, and the end is what it read.
  EXPECT_EQ(offsets, marksOf(final, static_cast<std::size_t>(end)));
}

}  // namespace
}  // namespace karvex
