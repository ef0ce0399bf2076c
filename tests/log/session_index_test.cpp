#include "log/session_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace karvex {
namespace {

// A file held in memory; reads behave like positioned reads of a file of that content.
BlockReader readerOf(const std::string& content) {
  return [&content](Offset offset, char* buffer, std::size_t count) -> std::size_t {
    if (offset >= static_cast<Offset>(content.size())) return 0;
    const std::size_t n = std::min(count, content.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, content.data() + offset, n);
    return n;
  };
}

SessionOffsets indexOf(const std::string& content, std::size_t blockSize) {
  SessionOffsets offsets;
  indexSessions(readerOf(content), static_cast<Offset>(content.size()), offsets, blockSize);
  return offsets;
}

// content of the given size, filled with text, with a caret at each of marks.
std::string withMarks(std::size_t size, const std::vector<std::size_t>& marks) {
  std::string s(size, 'x');
  for (std::size_t i = 0; i < size; ++i)
    if (i % 64 == 63) s[i] = '\n';
  for (std::size_t m : marks) s[m] = '^';
  return s;
}

struct IndexCase {
  const char* name;
  std::string content;
  SessionOffsets expected;
};
void PrintTo(const IndexCase& c, std::ostream* os) {
  *os << c.name;
}

const std::size_t Big = IndexBlockSize;

std::vector<IndexCase> indexCases() {
  return {
      {"EmptyFile", "", {}},
      {"NoMark", "no session here\r\n", {17}},
      {"CaretAndThreeBytes", "^abc", {0, 4}},
      {"TextBeforeFirstMark", "hello^x\r\n", {5, 9}},
      {"CaretMidLine", "^a line ^ with two\r\n", {0, 8, 20}},
      {"TwoCaretsInARow", "a^^b", {1, 2, 4}},
      {"CaretIsLastByte", "abc^", {3, 4}},
      {"Exactly1024", withMarks(1024, {0, 1023}), {0, 1023, 1024}},
      {"MarksAt1023And1024", withMarks(3000, {1023, 1024}), {1023, 1024, 3000}},
      {"MultipleOf1024", withMarks(4096, {10, 2047, 2048, 4095}), {10, 2047, 2048, 4095, 4096}},
      {"MarksAcrossLargeBlock",
       withMarks(Big + 5000, {0, Big - 1, Big, Big + 4999}),
       {0, static_cast<Offset>(Big - 1), static_cast<Offset>(Big), static_cast<Offset>(Big + 4999),
        static_cast<Offset>(Big + 5000)}},
      {"ExactlyTwoLargeBlocks",
       withMarks(2 * Big, {Big, 2 * Big - 1}),
       {static_cast<Offset>(Big), static_cast<Offset>(2 * Big - 1), static_cast<Offset>(2 * Big)}},
  };
}

class IndexTest : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexTest, OffsetsAreThoseOfTheMarksThenTheEnd) {
  const IndexCase& c = GetParam();
  // The result must not depend on the block size the scan uses.
  for (std::size_t blockSize : {std::size_t{1024}, std::size_t{4096}, IndexBlockSize}) {
    SCOPED_TRACE(blockSize);
    EXPECT_EQ(indexOf(c.content, blockSize), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, IndexTest, testing::ValuesIn(indexCases()),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(IndexTest, SessionCountIsOneLessThanTheOffsets) {
  EXPECT_EQ(sessionCount({}), 0u);
  EXPECT_EQ(sessionCount({17}), 0u);
  EXPECT_EQ(sessionCount({0, 4}), 1u);
  EXPECT_EQ(sessionCount({1, 2, 4}), 2u);
}

// Reads that come back short or fail end the scan, whatever the file still holds.
struct ShortReadCase {
  const char* name;
  std::size_t blockSize;
  std::vector<std::size_t> returns;  // what each read returns, at most what was asked
  SessionOffsets expected;
};
void PrintTo(const ShortReadCase& c, std::ostream* os) {
  *os << c.name;
}

class IndexShortReadTest : public testing::TestWithParam<ShortReadCase> {};

TEST_P(IndexShortReadTest, ScanStopsAtTheFirstShortRead) {
  const ShortReadCase& c = GetParam();
  const std::string content = withMarks(20000, {0, 1023, 1024, 3000, 5000, 9000});
  std::size_t call = 0;
  SessionOffsets offsets;
  indexSessions(
      [&](Offset offset, char* buffer, std::size_t count) -> std::size_t {
        const std::size_t n = call < c.returns.size() ? std::min(count, c.returns[call]) : count;
        ++call;
        std::memcpy(buffer, content.data() + offset, n);
        return n;
      },
      static_cast<Offset>(content.size()), offsets, c.blockSize);
  EXPECT_EQ(offsets, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, IndexShortReadTest,
    testing::Values(
        // The file grew (or was cut) while it was scanned: the end is what was read.
        ShortReadCase{"ShortSecondBlock", 4096, {4096, 1000}, {0, 1023, 1024, 3000, 5000, 5096}},
        ShortReadCase{"ShortFirstBlock", 4096, {1024}, {0, 1023, 1024}},
        // A failed read returns 0: the scan ends there.
        ShortReadCase{"FailedSecondRead", 2048, {2048, 0}, {0, 1023, 1024, 2048}},
        ShortReadCase{"FailedFirstRead", 2048, {0}, {0}},
        ShortReadCase{
            "MarkInLastByteOfShortRead", 1024, {1024, 1024, 953}, {0, 1023, 1024, 3000, 3001}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(IndexTest, SizeZeroReadsNothing) {
  std::size_t calls = 0;
  SessionOffsets offsets;
  indexSessions(
      [&](Offset, char*, std::size_t) -> std::size_t {
        ++calls;
        return 0;
      },
      0, offsets);
  EXPECT_TRUE(offsets.empty());
  EXPECT_EQ(calls, 0u);
}

TEST(IndexTest, RejectsABlockSizeThatIsNotAMultipleOf1024) {
  SessionOffsets offsets;
  EXPECT_THROW(indexSessions(readerOf("^a"), 2, offsets, 1000), std::invalid_argument);
}

}  // namespace
}  // namespace karvex

namespace karvex {
namespace {

// The scan on several threads against the scan front to back: the same offsets and end
// for every count of threads and chunk, when the file grew after its size was taken, and
// when a read in any chunk comes back short (the first one in file order decides).
TEST(IndexOnThreadsTest, GivesWhatTheScanFrontToBackGives) {
  std::vector<std::size_t> marks;
  for (std::size_t m = 0; m < 60000; m += 1 + (m * 7919) % 1500) marks.push_back(m);
  marks.push_back(59999);
  const std::string content = withMarks(60000, marks);
  for (const Offset sizeSeen : {Offset{60000}, Offset{40000}}) {  // 40000: it grew since
    for (const std::size_t shortAt :
         {std::size_t{0}, std::size_t{3}, std::size_t{17}, std::size_t{40}, std::size_t{1000}}) {
      // Read number shortAt of the file's blocks (counted from 1, 0: none) comes back short.
      const auto reader = [&](Offset offset, char* buffer, std::size_t count) -> std::size_t {
        if (offset >= static_cast<Offset>(content.size())) return 0;
        std::size_t n = std::min(count, content.size() - static_cast<std::size_t>(offset));
        if (shortAt != 0 && static_cast<std::size_t>(offset) / 1024 + 1 == shortAt) n = 100;
        std::memcpy(buffer, content.data() + offset, n);
        return n;
      };
      SessionOffsets expected;
      indexSessions(reader, sizeSeen, expected, 1024);
      for (const std::size_t threads : {2u, 3u, 8u}) {
        for (const std::size_t chunkBlocks : {1u, 2u, 5u}) {
          SessionOffsets offsets;
          indexSessionsOnThreads(reader, sizeSeen, offsets, threads, 1024, chunkBlocks);
          ASSERT_EQ(offsets, expected) << "size " << sizeSeen << " short read " << shortAt
                                       << " threads " << threads << " chunk " << chunkBlocks;
        }
      }
    }
  }
}

}  // namespace
}  // namespace karvex
