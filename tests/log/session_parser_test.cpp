/*
 * Feeds hand-built log lines to ParseSession and GetTimeL and checks the record, its file list and
 * the conversion error that come back. Small line builders put date, clock and message at the
 * fixed offsets the parser's rules count from. A table of named cases drives one parameterized
 * test, which checks the record after a failed parse too, since what was read before the error
 * must survive. Further tests vary the format settings, and the last ones compare the parser with
 * a second way of finding the answer: StrToInt64, a plain text search, or the general clock
 * reading, partly over random lines with fixed seeds.
 */
#include "log/session_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pinned_format.h"
#include "platform/exceptions.h"

namespace karvex {
namespace {

using test::pinnedFormat;

// A log line: flag, date at 2-12, clock time at 14-21, then the message from offset 22.
std::string line(const std::string& time, const std::string& message,
                 const std::string& end = "\r\n") {
  // The two leading blanks stand for the flag. With the date's 11 characters and the blanks around
  // it they take 14 characters, so an eight-character clock fills 14-21. A shorter or longer clock
  // shifts the message away from offset 22, and keywords that must stand at an exact offset are
  // then missed.
  return "  21 Dec 2026 " + time + message + end;
}
// "^ " is as wide as the two blanks of an ordinary line, so date and clock sit at the same offsets
// in both.
std::string firstLine(const std::string& time, const std::string& end = "\r\n") {
  return "^ 21 Dec 2026 " + time + " Calling 2:5020/1234" + end;
}
// The last line as the cutter hands it on: the marker's line, cut before the marker.
std::string lastLine(const std::string& time) {
  // Exactly 22 characters with an eight-character clock and no line end: just enough for the
  // parser to read the end time.
  return "  21 Dec 2026 " + time;
}

// A plain, owning copy of one parsed transfer, so that expected and actual lists can be compared
// as vectors. The name is empty for received files, and for sent ones too unless the sent line's
// name matched and the speed came from the clocks.
struct File {
  bool received;
  std::string name;
  std::int64_t size;
  std::int64_t cps;
  bool operator==(const File&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failed comparison would print raw bytes.
void PrintTo(const File& f, std::ostream* os) {
  *os << (f.received ? "R " : "S ") << f.name << " " << f.size << " " << f.cps;
}

// The defaults describe a session that starts at 10:00:00 and contains nothing else, so a case
// names just the fields that differ. Designated initializers must follow the order of declaration,
// so reordering these fields breaks the table below.
struct Expected {
  std::string date = "21 Dec 2026";
  std::string time = "10:00:00";
  std::string address;
  bool password = false;
  std::string duration;
  std::uint32_t recvCount = 0, sentCount = 0;
  // Signed 64-bit, because speeds can be negative and can go past the 32-bit range in the cases
  // below.
  std::int64_t recvCps = 0, sentCps = 0;
  std::vector<File> files;
  std::optional<std::string> error;  // the conversion error that ends the parse
};

// The name becomes part of the GoogleTest test name, so it has to be unique in the table and made
// of letters and digits.
struct ParseCase {
  const char* name;
  std::vector<std::string> lines;
  Expected expected;
};
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

// Each case is a whole session given as separate lines, the first line first and the cut last line
// last.
std::vector<ParseCase> parseCases() {
  std::vector<ParseCase> cases;
  const auto add = [&](const char* name, std::vector<std::string> lines, Expected e) {
    cases.push_back({name, std::move(lines), std::move(e)});
  };

  // Covers most rules at once. The session runs from 23:58:10 to 00:02:00, 230 seconds or 0:03:50.
  // A.ZIP takes 60 seconds over midnight, so 12000 / 60 = 200. B.ARC takes 8 seconds, so 2048 / 8
  // = 256. C.ZIP would come to 350000 / 20 = 17500 by the clocks, but the line's own 3500 wins.
  // The received average is (200 + 3500) / 2 = 1850.
  add("WorkedExample",
      {firstLine("23:58:10"), line("23:58:15", "    Address : 2:5020/1234.5"),
       line("23:58:20", " Password-protected session"),
       line("23:59:30", " Receiving 'A.ZIP' (12,000b)"), line("00:00:30", " Received 'A.ZIP'"),
       line("00:01:00", " Sending 'OUT\\B.ARC' (2,048b)"), line("00:01:08", " Sent 'B.ARC'"),
       line("00:01:10", " Receiving 'C.ZIP' (350,000b)"),
       line("00:01:30", " 3500 cps, Received 'C.ZIP'"), lastLine("00:02:00")},
      {.time = "23:58:10",
       .address = "2:5020/1234.5",
       .password = true,
       .duration = "0:03:50",
       .recvCount = 2,
       .sentCount = 1,
       .recvCps = 1850,
       .sentCps = 256,
       .files = {{true, "", 12000, 200}, {false, "B.ARC", 2048, 256}, {true, "", 350000, 3500}}});

  // A single line is first and last at once. Its keywords are still searched, unlike those in the
  // last line of a longer session, and its clock serves as both start and end, which gives a zero
  // duration.
  add("OneLineIsExaminedAndGivesTheEnd", {"^ 21 Dec 2026 10:00:00 Password-protected\r"},
      {.password = true, .duration = "0:00:00"});
  // An end earlier than the start means the next day: one second short of 24 hours. A session
  // longer than a day cannot be told from this.
  add("EndBeforeStartCountsAcrossMidnight", {firstLine("10:00:00"), lastLine("09:59:59")},
      {.duration = "23:59:59"});
  // The last line supplies the end time and nothing else, so neither the address nor the password
  // flag is set here.
  add("KeywordsInTheLastLineAreNotExamined",
      {firstLine("10:00:00"), "  21 Dec 2026 10:00:09    Address : 1:2/3 Password-protected"},
      {.duration = "0:00:09"});

  // Transfer speeds.
  add("EqualTimesCountAsOneSecond",
      {firstLine("10:00:00"), line("10:00:05", " Receiving 'A.ZIP' (5,000b)"),
       line("10:00:05", " Received 'A.ZIP'"), lastLine("10:00:06")},
      {.duration = "0:00:06", .recvCount = 1, .recvCps = 5000, .files = {{true, "", 5000, 5000}}});
  // 23:59:50 to 00:00:10 is 20 seconds, so 2000 / 20 = 100. Transfers wrap at midnight just as the
  // session's duration does.
  add("SpeedAcrossMidnight",
      {firstLine("23:59:00"), line("23:59:50", " Sending 'OUT/B' (2,000b)"),
       line("00:00:10", " Sent 'B'"), lastLine("00:00:20")},
      {.time = "23:59:00",
       .duration = "0:01:20",
       .sentCount = 1,
       .sentCps = 100,
       .files = {{false, "B", 2000, 100}}});
  // 200000 bytes in 2 seconds. A six-digit speed is neither capped nor dropped.
  add("SpeedOf100000IsKept",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'BIG' (200,000b)"),
       line("10:00:02", " Received 'BIG'"), lastLine("10:00:03")},
      {.duration = "0:00:03",
       .recvCount = 1,
       .recvCps = 100000,
       .files = {{true, "", 200000, 100000}}});
  // The sum, 80002, does not fit in 16 bits though both speeds do, so it has to be held in a wider
  // type before it is halved to 40001. One receiving line also serves two received lines: the
  // remembered name and size are not used up.
  add("AverageOfSpeedsAbove65535",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1b)"),
       line("10:00:01", " 40000 cps, Received 'A'"), line("10:00:02", " 40002 cps, Received 'A'"),
       lastLine("10:00:03")},
      {.duration = "0:00:03",
       .recvCount = 2,
       .recvCps = 40001,
       .files = {{true, "", 1, 40000}, {true, "", 1, 40002}}});
  // The size is above 2147483647, so a signed 32-bit value could not hold it. 3221225472 / 16 =
  // 201326592.
  add("SizeOf3GiBParses",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'ISO' (3,221,225,472b)"),
       line("10:00:16", " Received 'ISO'"), lastLine("10:00:20")},
      {.duration = "0:00:20",
       .recvCount = 1,
       .recvCps = 201326592,
       .files = {{true, "", 3221225472, 201326592}}});
  // The second line does not contain the remembered name, so its speed is 0, but it still counts
  // as a file, takes the remembered size and pulls the average down: (100 + 0) / 2 = 50.
  add("ReceivedWithoutTheNameHasNoSpeedButCounts",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A.ZIP' (1,000b)"),
       line("10:00:10", " Received 'A.ZIP'"), line("10:00:20", " Received 'OTHER.ZIP'"),
       lastLine("10:00:30")},
      {.duration = "0:00:30",
       .recvCount = 2,
       .recvCps = 50,
       .files = {{true, "", 1000, 100}, {true, "", 1000, 0}}});
  // One receiving file is remembered at a time. B starts at 10:00:04, so its speed is 800 / 4 =
  // 200; A leaves no record.
  add("LaterReceivingReplacesEarlier",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1,000b)"),
       line("10:00:04", " Receiving 'B' (800b)"), line("10:00:08", " Received 'B'"),
       lastLine("10:00:09")},
      {.duration = "0:00:09", .recvCount = 1, .recvCps = 200, .files = {{true, "", 800, 200}}});
  // The line for B is dropped whole, start time included. A is still measured from 10:00:00: 1000
  // / 10 = 100. Had the clock been taken over, the time would be 6 seconds.
  add("ReceivingWithoutQuoteAfterKeywordChangesNothing",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1,000b)"),
       line("10:00:04", " Receiving B (800b)"), line("10:00:10", " Received 'A'"),
       lastLine("10:00:11")},
      {.duration = "0:00:11", .recvCount = 1, .recvCps = 100, .files = {{true, "", 1000, 100}}});
  // The opening quote alone is not enough. Name, size and start time are replaced together or not
  // at all, so A keeps its 10 seconds.
  add("ReceivingWithoutClosingQuoteIsIgnored",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1,000b)"),
       line("10:00:04", " Receiving 'B (800b)"), line("10:00:10", " Received 'A'"),
       lastLine("10:00:11")},
      {.duration = "0:00:11", .recvCount = 1, .recvCps = 100, .files = {{true, "", 1000, 100}}});
  // A sending line needs a quote, a blank and a parenthesis after the name. Here the quote is
  // missing, so the transfer of A stays the remembered one.
  add("SendingWithoutQuoteParenIsIgnored",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'OUT/A' (1,000b)"),
       line("10:00:04", " Sending 'OUT/B (800b)"), line("10:00:10", " Sent 'A'"),
       lastLine("10:00:11")},
      {.duration = "0:00:11", .sentCount = 1, .sentCps = 100, .files = {{false, "A", 1000, 100}}});
  // The search goes one way: the sent line's name must occur within the sending line's name.
  // "B.ARC" is found in "OUT\B.ARC", but "OUT\B.ARC" is not found in "B.ARC", so there is no speed
  // and no name.
  add("SentNameIsLookedForInTheRememberedName",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'B.ARC' (100b)"),
       line("10:00:01", " Sent 'OUT\\B.ARC'"), lastLine("10:00:02")},
      {.duration = "0:00:02", .sentCount = 1, .files = {{false, "", 100, 0}}});
  // The shortest size there can be between the parenthesis and the "b"; an offset wrong by one
  // would leave it empty and end the parse with an error.
  add("SendingSizeOfOneCharacter",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'X' (5b)"), line("10:00:01", " Sent 'X'"),
       lastLine("10:00:02")},
      {.duration = "0:00:02", .sentCount = 1, .sentCps = 5, .files = {{false, "X", 5, 5}}});
  // The clocks would give 1234567 / 10 = 123456, but the speed written in the line is taken. On
  // this path the file's name stays empty.
  add("OwnSpeedOfASentFile",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'A' (1,234,567b)"),
       line("10:00:10", " 777 cps, Sent 'A'"), lastLine("10:00:20")},
      {.duration = "0:00:20",
       .sentCount = 1,
       .sentCps = 777,
       .files = {{false, "", 1234567, 777}}});
  // Both keywords before offset 25, names that match nothing: two records, received first.
  add("ReceivedAndSentInOneLine",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (100b)"),
       line("10:00:00", " Sending 'OUT/C' (300b)"), "x Sent 'B' Received 'Q'\r\n",
       lastLine("10:00:02")},
      {.duration = "0:00:02",
       .recvCount = 1,
       .sentCount = 1,
       .files = {{true, "", 100, 0}, {false, "", 300, 0}}});

  // Every keyword search takes the first occurrence in the line.
  add("FirstReceivedInTheLineDecides",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1,000b)"),
       line("10:00:10", " Received 'A', Received again"), lastLine("10:00:11")},
      {.duration = "0:00:11", .recvCount = 1, .recvCps = 100, .files = {{true, "", 1000, 100}}});
  // The text after the first closing quote, with the second keyword in it, does not disturb the
  // first size: X has 500 bytes over 5 seconds, 100 a second.
  add("FirstSendingInTheLineDecides",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'OUT/X' (500b) Sending 'OUT/Y' (7b)"),
       line("10:00:05", " Sent 'X'"), lastLine("10:00:06")},
      {.duration = "0:00:06", .sentCount = 1, .sentCps = 100, .files = {{false, "X", 500, 100}}});

  // Where the keywords must stand and what is read around them.
  add("ReceivedAtOffset24MatchesTheName",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1,000b)"),
       line("10:00:02", "   Received 'A'"), lastLine("10:00:03")},
      {.duration = "0:00:03", .recvCount = 1, .recvCps = 500, .files = {{true, "", 1000, 500}}});
  // The speed text begins at offset 23 and ends five characters before the keyword. With the
  // keyword at 29 that leaves offset 23 alone, the "7". The five characters are skipped by count
  // and not compared, so "CPS" in capitals works as well as "cps".
  add("ReceivedAtOffset29SkipsTheFiveCharactersBeforeIt",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1,000b)"),
       line("10:00:02", " 7 CPS, Received 'A'"), lastLine("10:00:03")},
      {.duration = "0:00:03", .recvCount = 1, .recvCps = 7, .files = {{true, "", 1000, 7}}});
  // The first keyword is not followed by a quote, and the search does not go on to the second,
  // valid one. A therefore keeps its start and its 10 seconds.
  add("OnlyTheFirstReceivingInALineCounts",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1,000b)"),
       line("10:00:04", " Receiving B Receiving 'B' (800b)"), line("10:00:10", " Received 'A'"),
       lastLine("10:00:11")},
      {.duration = "0:00:11", .recvCount = 1, .recvCps = 100, .files = {{true, "", 1000, 100}}});
  // The first " Sending " stands at offset 1, not at 22 where it has to be, and that settles the
  // line although the second one is at the right place. The three joined literals are split so
  // that the clock can be seen at offset 14.
  add("OnlyTheFirstSendingInALineCounts",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'OUT/A' (1,000b)"),
       "x Sending 2026"
       "10:00:04"
       " Sending 'OUT/B' (800b)\r\n",
       line("10:00:10", " Sent 'A'"), lastLine("10:00:11")},
      {.duration = "0:00:11", .sentCount = 1, .sentCps = 100, .files = {{false, "A", 1000, 100}}});
  // The size begins three characters after the closing quote and ends at the next "b"
  // after that, not at one in the name.
  add("ReceivingSizeIsReadFromThreeAfterTheQuote",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'b'XY42b"),
       line("10:00:02", " Received 'b'"), lastLine("10:00:03")},
      {.duration = "0:00:03", .recvCount = 1, .recvCps = 21, .files = {{true, "", 42, 21}}});
  // The character right after " Sending " is not part of the name.
  add("SendingNameBeginsAtOffset32",
      {firstLine("10:00:00"), line("10:00:00", " Sending XOUT/B' (500b)"),
       line("10:00:05", " Sent 'XOUT/B'"), lastLine("10:00:06")},
      {.duration = "0:00:06", .sentCount = 1, .files = {{false, "", 500, 0}}});
  // With no blank and quote together anywhere in the line, the name starts at offset 1 and ends at
  // the next quote: "ABC" from "QABC'". The nine x's bring the clock to offset 14, so the speed is
  // 100 / 5 = 20.
  add("SentNameFromOffsetOneWithoutBlankQuote",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'OUT/ABC' (100b)"),
       "QABC'xxxxxxxxx10:00:05 Sent\r\n", lastLine("10:00:06")},
      {.duration = "0:00:06", .sentCount = 1, .sentCps = 20, .files = {{false, "ABC", 100, 20}}});
  // An empty text is found in every string, so without a rule of its own this would count as a
  // match and give 100 / 2 = 50. The file is still counted, at speed 0.
  add("EmptyReceivingNameMatchesNothing",
      {firstLine("10:00:00"), line("10:00:00", " Receiving '' (100b)"),
       line("10:00:02", " Received 'X'"), lastLine("10:00:03")},
      {.duration = "0:00:03", .recvCount = 1, .files = {{true, "", 100, 0}}});
  // The same rule for sent files: an empty name would otherwise be found in any remembered name.
  add("EmptySentNameMatchesNothing",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'OUT/A' (100b)"),
       line("10:00:02", " Sent ''"), lastLine("10:00:03")},
      {.duration = "0:00:03", .sentCount = 1, .files = {{false, "", 100, 0}}});
  // The receiving test runs before the received one and its texts are used at once.
  add("ReceivedSeesTheReceivingOfItsOwnLine",
      {firstLine("10:00:00"), line("10:00:04", " Received 'A' Receiving 'A' (10b)"),
       lastLine("10:00:05")},
      {.duration = "0:00:05", .recvCount = 1, .recvCps = 10, .files = {{true, "", 10, 10}}});

  // Speeds are signed: a negative size gives a negative speed, and averages divide
  // toward zero.
  add("NegativeSizeGivesNegativeSpeed",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (-1,000b)"),
       line("10:00:10", " Received 'A'"), lastLine("10:00:11")},
      {.duration = "0:00:11", .recvCount = 1, .recvCps = -100, .files = {{true, "", -1000, -100}}});
  // -100 + 51 = -49, and half of that is cut to -24. Rounding down would give -25.
  add("AverageOfSignedSpeedsTruncatesTowardZero",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'OUT/A' (7b)"),
       line("10:00:01", " -100 cps, Sent 'A'"), line("10:00:02", " 51 cps, Sent 'A'"),
       lastLine("10:00:03")},
      {.duration = "0:00:03",
       .sentCount = 2,
       .sentCps = -24,
       .files = {{false, "", 7, -100}, {false, "", 7, 51}}});
  // The sum stands exactly at the 64-bit maximum, which is no overflow yet. Its half,
  // 4611686018427387903.5, loses the fraction.
  add("SumAtTheLargestSpeedIsKept",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (0b)"),
       line("10:00:01", " 9223372036854775807 cps, Received 'A'"),
       line("10:00:02", " Received 'A'"), lastLine("10:00:03")},
      {.duration = "0:00:03",
       .recvCount = 2,
       .recvCps = 4611686018427387903,
       .files = {{true, "", 0, 9223372036854775807}, {true, "", 0, 0}}});
  // A sum past the 64-bit range ends the parse like a conversion error: the averages stay
  // 0, what came before (the duration included) stays.
  add("SumOfReceivedSpeedsPastTheRange",
      {firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (1b)"),
       line("10:00:01", " 9223372036854775807 cps, Received 'A'"),
       line("10:00:02", " 9223372036854775807 cps, Received 'A'"),
       line("10:00:03", " 9223372036854775807 cps, Received 'A'"), lastLine("10:00:04")},
      {.duration = "0:00:04",
       .recvCount = 3,
       .files = {{true, "", 1, 9223372036854775807},
                 {true, "", 1, 9223372036854775807},
                 {true, "", 1, 9223372036854775807}},
       .error = "Integer overflow in the sum of received speeds"});
  // The same check at the lower end: the smallest 64-bit value less 1. Both files are already in
  // the list, since the sums are formed after the lines have been read.
  add("SumOfSentSpeedsBelowTheRange",
      {firstLine("10:00:00"), line("10:00:00", " Sending 'OUT/A' (1b)"),
       line("10:00:01", " -9223372036854775808 cps, Sent 'A'"),
       line("10:00:02", " -1 cps, Sent 'A'"), lastLine("10:00:04")},
      {.duration = "0:00:04",
       .sentCount = 2,
       .files = {{false, "", 1, std::numeric_limits<std::int64_t>::min()}, {false, "", 1, -1}},
       .error = "Integer overflow in the sum of sent speeds"});

  // Address and password.
  add("AddressLengthIgnoresWhereTheKeywordStands",
      {firstLine("10:00:00"), line("10:00:01", "      Address : 2:5020/1 x"), lastLine("10:00:03")},
      {.address = "2:5020/1 x\r\n", .duration = "0:00:03"});
  // The address runs on to the line's end, so the second keyword becomes part of its text and does
  // not start a new address.
  add("FirstAddressKeywordInTheLineDecides",
      {firstLine("10:00:00"), line("10:00:01", "    Address : 1:2/3    Address : 9:9/9"),
       lastLine("10:00:03")},
      {.address = "1:2/3    Address : 9:9/9", .duration = "0:00:03"});
  // Once an address line has been taken, later ones are not looked at.
  add("OnlyTheFirstAddressLineCounts",
      {firstLine("10:00:00"), line("10:00:01", "    Address : 2:5020/1"),
       line("10:00:02", "    Address : 2:5020/2"), lastLine("10:00:03")},
      {.address = "2:5020/1", .duration = "0:00:03"});
  // 22 characters up to the message, 14 for the blanks and the keyword, 2 for the line end: 38,
  // which leaves an address length of 0. The line still counts as the address line, so the "9" of
  // the next one is not taken.
  add("AddressLineOf38CharactersGivesEmptyAndStops",
      {firstLine("10:00:00"), line("10:00:01", "    Address : "),
       line("10:00:02", "    Address : 9"), lastLine("10:00:03")},
      {.duration = "0:00:03"});
  // A lone LF counts as CR LF in the address rule, so an LF log loses no character.
  add("AddressOfAnLfLineIsWhole",
      {firstLine("10:00:00", "\n"), line("10:00:01", "    Address : 2:5020/1042", "\n"),
       lastLine("10:00:03")},
      {.address = "2:5020/1042", .duration = "0:00:03"});
  // One character shorter than the CR LF line above with the same result, because the lone LF is
  // counted as two.
  add("AddressLfLineOf37CharactersGivesEmptyAndStops",
      {firstLine("10:00:00"), line("10:00:01", "    Address : ", "\n"),
       line("10:00:02", "    Address : 9", "\n"), lastLine("10:00:03")},
      {.duration = "0:00:03"});
  // A line shorter than 38 characters cannot give a length by the usual subtraction. The address
  // is then whatever follows the keyword, line end included.
  add("ShortAddressLineGivesTheRestWithLineEnd",
      {firstLine("10:00:00"), "   Address : 1:2\r\n", lastLine("10:00:03")},
      {.address = "1:2\r\n", .duration = "0:00:03"});
  // The length is not limited; an address field of fixed size would fail here.
  add("AddressLongerThan253IsKeptWhole",
      {firstLine("10:00:00"), line("10:00:01", "    Address : " + std::string(300, 'a')),
       lastLine("10:00:03")},
      {.address = std::string(300, 'a'), .duration = "0:00:03"});

  // Failures: the record keeps what came before the error.
  add("ReceivedBeforeAnyReceiving",
      {firstLine("10:00:00"), line("10:00:01", "    Address : 1:2/3"),
       line("10:00:02", " Received 'A'"), lastLine("10:00:03")},
      {.address = "1:2/3", .recvCount = 1, .error = "'' is not a valid integer value"});
  // The parse stops at the sent line because no size is remembered to convert. The received file
  // stays in the list with its speed, but the received average and the duration are still 0 and
  // empty, as they are worked out after the lines. The sent count went up before the conversion
  // failed.
  add("SentBeforeAnySending",
      {firstLine("10:00:00"), line("10:00:01", " Receiving 'A' (100b)"),
       line("10:00:02", " Received 'A'"), line("10:00:03", " Sent 'B'"), lastLine("10:00:04")},
      {.recvCount = 1,
       .sentCount = 1,
       .files = {{true, "", 100, 100}},
       .error = "'' is not a valid integer value"});
  // The seven-character clock "10:00:1" moves the keyword one place forward. The sending line is
  // ignored, which shows indirectly: the sent line then finds an empty size and raises the error.
  add("SendingAtOffset21IsIgnored",
      {firstLine("10:00:00"), "  21 Dec 2026 10:00:1 Sending 'OUT/B' (300b)\r\n",
       line("10:00:02", " Sent 'B'"), lastLine("10:00:03")},
      {.sentCount = 1, .error = "'' is not a valid integer value"});
  // The neighbour on the other side. Together with the case above it fixes 22 as the offset where
  // " Sending " has to stand.
  add("SendingAtOffset23IsIgnored",
      {firstLine("10:00:00"), line("10:00:01", "  Sending 'OUT/B' (300b)"),
       line("10:00:02", " Sent 'B'"), lastLine("10:00:03")},
      {.sentCount = 1, .error = "'' is not a valid integer value"});
  // Only commas are taken out of a size; a point stays in the text and makes it unreadable. The
  // size is converted when the received line arrives, so the count is already 1.
  add("SizeWithAPoint",
      {firstLine("10:00:00"), line("10:00:01", " Receiving 'A' (1.234b)"),
       line("10:00:02", " Received 'A'"), lastLine("10:00:03")},
      {.recvCount = 1, .error = "'1.234' is not a valid integer value"});
  // Unlike a size, the line's own speed keeps its commas, so "3,500" is an error where a size of
  // "3,500" would read as 3500.
  add("OwnSpeedWithAComma",
      {firstLine("10:00:00"), line("10:00:01", " Receiving 'A' (1b)"),
       line("10:00:02", " 3,500 cps, Received 'A'"), lastLine("10:00:03")},
      {.recvCount = 1, .error = "'3,500' is not a valid integer value"});
  // A keyword at 25 or later means that a speed stands before it; at 24, as in a case above, the
  // clocks are used. From offset 23 to five characters before 25 is a negative length, and the
  // text then runs to the end of the line, as the error message shows.
  add("ReceivedAtOffset25TakesTheRestOfTheLine",
      {firstLine("10:00:00"), line("10:00:01", " Receiving 'A' (1b)"),
       line("10:00:02", " 12 Received 'A'"), lastLine("10:00:03")},
      {.recvCount = 1, .error = "'12 Received 'A'\r\n' is not a valid integer value"});
  // Five characters back from 28 is offset 23, where the speed text begins, so the length is
  // exactly 0 and an empty text is converted.
  add("ReceivedAtOffset28TakesNothing",
      {firstLine("10:00:00"), line("10:00:01", " Receiving 'A' (1b)"),
       line("10:00:02", " 12345 Received 'A'"), lastLine("10:00:03")},
      {.recvCount = 1, .error = "'' is not a valid integer value"});
  // Both texts are wrong: the clock has a letter O for a zero, and the size has a point. Clocks
  // are converted before the size, so the message names the clock.
  add("BadTimeIsRaisedBeforeBadSize",
      {firstLine("10:00:00"), line("10:00:01", " Receiving 'A' (1.5b)"),
       line("1O:00:02", " Received 'A'"), lastLine("10:00:03")},
      {.recvCount = 1, .error = "'1O:00:02' is not a valid time"});
  // 61 minutes have the right shape but not the right range. The duration stays empty.
  add("BadEndTime", {firstLine("10:00:00"), lastLine("10:61:00")},
      {.error = "'10:61:00' is not a valid time"});
  // Nothing stands at offset 14, so the end time is an empty text. The start's date and time are
  // already in the record and stay there.
  add("LastLineTooShortForATime", {firstLine("10:00:00"), "  21 Dec"},
      {.error = "'' is not a valid time"});
  // The one line is both start and end, and too short for a date or a clock. Both fields stay
  // empty, and converting the empty clock gives the error.
  add("EmptyOnlyLine", {""}, {.date = "", .time = "", .error = "'' is not a valid time"});
  // The start mark alone adds nothing to read, so the outcome is that of the empty line.
  add("CaretOnlyLine", {"^"}, {.date = "", .time = "", .error = "'' is not a valid time"});
  return cases;
}

// Seconds of an expected "h:mm:ss" text; 0 for none.
std::uint32_t secondsOf(const std::string& duration) {
  // Hours may have one or two digits, so the parts are found by the first and last colon. For
  // "0:03:50" these are at 1 and 4: 0 * 3600 + 3 * 60 + 50 = 230. An expected text must use ":"
  // for this to work.
  if (duration.empty()) return 0;
  const std::size_t a = duration.find(':'), b = duration.rfind(':');
  return static_cast<std::uint32_t>(std::stoul(duration.substr(0, a)) * 3600 +
                                    std::stoul(duration.substr(a + 1, b - a - 1)) * 60 +
                                    std::stoul(duration.substr(b + 1)));
}

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, RecordHoldsWhatTheLinesSay) {
  const ParseCase& c = GetParam();
  const Expected& x = c.expected;
  // The views point into the strings of the case, which GoogleTest keeps for the whole run.
  const std::vector<std::string_view> lines(c.lines.begin(), c.lines.end());
  // Declared before the record and so destroyed after it: the storage handed to the parse outlives
  // the record.
  RecordArena arena;
  TRec rec;
  rec.Failed = true;  // set by the cutter; the parser never touches it
  std::optional<std::string> error;
  // Anything other than a conversion error, the overflow of a sum included, would leave the test
  // body uncaught and fail the case.
  try {
    ParseSession(lines, rec, pinnedFormat(), arena);
  } catch (const EConvertError& e) {
    error = e.what();
  }
  // Comparing the optionals catches an error that is missing, one that is unexpected and one with
  // the wrong text.
  EXPECT_EQ(error, x.error);
  EXPECT_TRUE(rec.Failed);
  EXPECT_EQ(rec.Date.view(), x.date);
  EXPECT_EQ(rec.Time.view(), x.time);
  EXPECT_EQ(rec.address(), x.address);
  EXPECT_EQ(rec.PwdProtected, x.password);
  EXPECT_EQ(rec.duration(), x.duration);
  // Text and number are separate fields of the record, so they are checked against one expected
  // value to keep them from drifting apart.
  EXPECT_EQ(rec.DurationSeconds, secondsOf(x.duration));
  EXPECT_EQ(rec.RecvCount, x.recvCount);
  EXPECT_EQ(rec.SentCount, x.sentCount);
  EXPECT_EQ(rec.RecvCps, x.recvCps);
  EXPECT_EQ(rec.SentCps, x.sentCps);
  // Holds after a failed parse as well: the list exists even if it is empty. It is an ASSERT
  // because the loop below reads that list.
  ASSERT_TRUE(rec.parsed());
  std::vector<File> files;
  for (const TSRFile& f : rec.files())
    files.push_back({f.received(), std::string(f.name()), f.Size, f.Cps});
  EXPECT_EQ(files, x.files);
}

INSTANTIATE_TEST_SUITE_P(Sessions, ParseTest, testing::ValuesIn(parseCases()),
                         [](const auto& tp) { return std::string(tp.param.name); });

// A 16-bit counter would end at 70000 - 65536 = 4464. Each file takes one second for 7 bytes, so
// the average stays 7 however many there are.
TEST(ParseTest, CountsGoPast65535) {
  std::vector<std::string> text{firstLine("10:00:00"), line("10:00:00", " Receiving 'A' (7b)")};
  for (int i = 0; i < 70000; ++i) text.push_back(line("10:00:01", " Received 'A'"));
  text.push_back(lastLine("10:00:02"));
  // The views are taken after the last push_back, since a growing vector moves its strings and
  // would leave earlier views dangling.
  const std::vector<std::string_view> lines(text.begin(), text.end());
  RecordArena arena;
  TRec rec;
  ParseSession(lines, rec, pinnedFormat(), arena);
  EXPECT_EQ(rec.RecvCount, 70000u);
  EXPECT_EQ(rec.files().size(), 70000u);
  EXPECT_EQ(rec.RecvCps, 7);
}

// 300 characters do not fit in a text whose length is held in one byte. If either the remembered
// or the sent name were cut, the recorded name would be shorter than the one compared here.
TEST(ParseTest, LongFileNameIsMatchedWhole) {
  const std::string name(300, 'n');
  std::vector<std::string> text{firstLine("10:00:00"),
                                line("10:00:00", " Sending 'OUT/" + name + "' (10b)"),
                                line("10:00:01", " Sent '" + name + "'"), lastLine("10:00:02")};
  const std::vector<std::string_view> lines(text.begin(), text.end());
  RecordArena arena;
  TRec rec;
  ParseSession(lines, rec, pinnedFormat(), arena);
  ASSERT_EQ(rec.files().size(), 1u);
  EXPECT_EQ(rec.files()[0].name(), name);
  EXPECT_EQ(rec.files()[0].Cps, 10);
}

// The format and separator are the user's settings; start and end are log clocks, written with ":"
// in all the cases.
struct DurationCase {
  const char* name;
  const char* format;
  char separator;
  const char* start;
  const char* end;
  const char* duration;
  std::uint32_t seconds;
};
void PrintTo(const DurationCase& c, std::ostream* os) {
  *os << c.name;
}

class DurationFormatTest : public testing::TestWithParam<DurationCase> {};

// A duration is a length of time: hours from 0, the user's separator, minutes, seconds,
// whatever the user's format says beyond the leading zero of the hours.
TEST_P(DurationFormatTest, HoursMinutesSecondsWithTheUsersSeparator) {
  const DurationCase& c = GetParam();
  // A copy, so the changed format and separator do not reach other tests.
  FormatSettings fs = pinnedFormat();
  fs.LongTimeFormat = c.format;
  fs.TimeSeparator = c.separator;
  const std::vector<std::string> text{firstLine(c.start), lastLine(c.end)};
  const std::vector<std::string_view> lines(text.begin(), text.end());
  RecordArena arena;
  TRec rec;
  ParseSession(lines, rec, fs, arena);
  EXPECT_EQ(rec.duration(), c.duration);
  EXPECT_EQ(rec.DurationSeconds, c.seconds);
}

// The seconds do not depend on the format: 23:58:10 to 00:02:00 is 230 in four different layouts.
// 10:00:00 to 23:30:07 is 13 * 3600 + 30 * 60 + 7 = 48607, and the hours stay 13 under a
// twelve-hour format. The longest possible duration is 86399 seconds, one short of a day.
INSTANTIATE_TEST_SUITE_P(
    Formats, DurationFormatTest,
    testing::Values(
        DurationCase{"NoLeadingZero", "h:mm:ss", ':', "23:58:10", "00:02:00", "0:03:50", 230},
        DurationCase{"LeadingZero", "hh:nn:ss", ':', "23:58:10", "00:02:00", "00:03:50", 230},
        DurationCase{"TwelveHourFormatHasNoMarker", "hh:nn:ss ampm", ':', "23:58:10", "00:02:00",
                     "00:03:50", 230},
        DurationCase{"TwelveHourFormatDoesNotWrapTheHours", "h:mm:ss ampm", ':', "10:00:00",
                     "23:30:07", "13:30:07", 48607},
        DurationCase{"MarkerFirst", "ampm h:mm:ss", ':', "10:00:00", "10:00:05", "0:00:05", 5},
        DurationCase{"NoonIsTwelveHoursNotZero", "hh:mm:ss am/pm", ':', "00:00:00", "12:00:00",
                     "12:00:00", 43200},
        DurationCase{"LiteralTextIsLeftOut", "hh\"時\"nn\"分\"ss\"秒\"", ':', "10:00:00",
                     "10:03:50", "00:03:50", 230},
        DurationCase{"UsersSeparator", "hh:nn:ss", '.', "23:58:10", "00:02:00", "00.03.50", 230},
        DurationCase{"FormatWithoutSecondsStillGivesThem", "hh:nn", '.', "10:00:00", "10:00:59",
                     "00.00.59", 59},
        DurationCase{"LongestDuration", "h:mm:ss ampm", ':', "10:00:00", "09:59:59", "23:59:59",
                     86399}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The log's clock times are written with ":" whatever the user's separator is; texts with
// the user's separator read as well.
TEST(ParseTest, LogTimesReadWithColonsUnderAnotherSeparator) {
  // The decimal separator is changed too, to a comma, and the commas in the sizes must still be
  // dropped as digit grouping: 12000 / 60 = 200. The sending line has its clock with points and
  // the sent line with colons, and the pair still gives 2048 / 8 = 256.
  FormatSettings fs = pinnedFormat();
  fs.TimeSeparator = '.';
  fs.DecimalSeparator = ',';
  const std::vector<std::string> text{firstLine("23:58:10"),
                                      line("23:59:30", " Receiving 'A.ZIP' (12,000b)"),
                                      line("00:00:30", " Received 'A.ZIP'"),
                                      line("00.01.00", " Sending 'OUT\\B.ARC' (2,048b)"),
                                      line("00:01:08", " Sent 'B.ARC'"),
                                      lastLine("00:02:00")};
  const std::vector<std::string_view> lines(text.begin(), text.end());
  RecordArena arena;
  TRec rec;
  ParseSession(lines, rec, fs, arena);
  EXPECT_EQ(rec.duration(), "0.03.50");
  ASSERT_EQ(rec.files().size(), 2u);
  EXPECT_EQ(rec.files()[0].Cps, 200);
  EXPECT_EQ(rec.files()[1].Cps, 256);
  // A text that is a time with neither separator is still no time.
  const std::vector<std::string> bad{firstLine("10:00:00"), lastLine("10-00-05")};
  const std::vector<std::string_view> badLines(bad.begin(), bad.end());
  TRec other;
  // FAIL returns from the test body, so a parse that accepts the text is reported here and does
  // not pass unnoticed.
  try {
    ParseSession(badLines, other, fs, arena);
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'10-00-05' is not a valid time");
  }
}

struct TimeCase {
  const char* start;
  const char* end;
  int seconds;
};

class GetTimeLTest : public testing::TestWithParam<TimeCase> {};

TEST_P(GetTimeLTest, TimeFromStartToEnd) {
  const TimeCase& c = GetParam();
  // The result is a fraction of a day in [0, 1), so multiplying by 86400 gives seconds. Most such
  // fractions have no exact binary form, which is why the product is rounded and not compared
  // directly.
  const double t = GetTimeL(c.start, c.end, pinnedFormat());
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 1.0);
  EXPECT_EQ(std::lround(t * 86400.0), c.seconds);
}

// Equal clocks give 0 here. Counting them as one second is a rule for transfer speeds in the
// parse, not for this function. 23:58:10 to 00:02:00 crosses midnight: 110 + 120 = 230.
INSTANTIATE_TEST_SUITE_P(Clock, GetTimeLTest,
                         testing::Values(TimeCase{"10:00:00", "10:00:00", 0},
                                         TimeCase{"10:00:00", "10:01:30", 90},
                                         TimeCase{"23:58:10", "00:02:00", 230},
                                         TimeCase{"10:00:00", "09:59:59", 86399},
                                         TimeCase{"23:59:59", "00:00:00", 1}));

// Both texts are wrong, so the message shows which one is converted first.
TEST(GetTimeLTest, StartIsConvertedFirst) {
  try {
    GetTimeL("bad", "worse", pinnedFormat());
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'bad' is not a valid time");
  }
}

// Every field a parse gives, and its error, as one text to compare.
std::string parsedText(const std::vector<std::string>& text, const FormatSettings& fs) {
  const std::vector<std::string_view> lines(text.begin(), text.end());
  RecordArena arena;
  TRec rec;
  std::string out;
  // An error becomes the first line of the text, and the fields follow even then. Two parses are
  // thus equal only if they fail alike and leave the same partial record.
  try {
    ParseSession(lines, rec, fs, arena);
  } catch (const EConvertError& e) {
    out = std::string("error ") + e.what() + "\n";
  }
  out += std::string(rec.Date.view()) + " " + std::string(rec.Time.view()) + " " +
         std::string(rec.address()) + (rec.PwdProtected ? " pwd " : " - ") + rec.duration() + " " +
         std::to_string(rec.DurationSeconds) + " " + std::to_string(rec.RecvCount) + " " +
         std::to_string(rec.SentCount) + " " + std::to_string(rec.RecvCps) + " " +
         std::to_string(rec.SentCps) + "\n";
  // One line per file, each closed by a newline, and the line of fields before them ends with one
  // too. A search for a newline plus a file line therefore finds whole lines.
  for (const TSRFile& f : rec.files())
    out += (f.received() ? "R " : "S ") + std::string(f.name()) + " " + std::to_string(f.Size) +
           " " + std::to_string(f.Cps) + "\n";
  return out;
}

// A transfer's size is what StrToInt64 reads of its text less the commas, and a text it
// cannot read is the error, named without its commas, whichever way the size is taken.
TEST(ParseTest, SizesReadAsTheirTextLessCommas) {
  // Plain and grouped numbers, both ends of the 64-bit range and one past the upper end, empty and
  // comma-only texts, signs, blanks, and texts with other characters.
  for (const std::string size : {"674",
                                 "415,034",
                                 "1,224,211",
                                 "0",
                                 "000000000000000001",
                                 "999,999,999,999,999,999",
                                 "9223372036854775807",
                                 "9,223,372,036,854,775,808",
                                 "-9223372036854775808",
                                 "123456789012345678901234",
                                 "",
                                 ",",
                                 ",,",
                                 "1,,2,",
                                 "+5",
                                 "-5",
                                 " 7",
                                 "7 ",
                                 "$1F",
                                 "0x10",
                                 "1 2",
                                 "12a",
                                 "1.5",
                                 "-"}) {
    std::string plain = size;
    std::erase(plain, ',');
    // The expected outcome comes from StrToInt64 itself: either a value or an error text, never
    // both.
    std::optional<std::int64_t> value;
    std::string error;
    try {
      value = StrToInt64(plain);
    } catch (const EConvertError& e) {
      error = e.what();
    }
    // Three ways to the same size: a received and a sent file timed by the clocks, and a received
    // file that states its own speed.
    const std::vector<std::vector<std::string>> sessions = {
        {firstLine("10:00:00"), line("10:00:00", " Receiving 'A.TXT' (" + size + "b)"),
         line("10:00:05", " Received 'A.TXT'"), lastLine("10:00:09")},
        {firstLine("10:00:00"), line("10:00:00", " Sending 'OUT\\A.TXT' (" + size + "b)"),
         line("10:00:05", " Sent 'A.TXT'"), lastLine("10:00:09")},
        // The line's own speed: the size is read for the file only.
        {firstLine("10:00:00"), line("10:00:00", " Receiving 'A.TXT' (" + size + "b)"),
         line("10:00:05", " 1234 cps, Received 'A.TXT'"), lastLine("10:00:09")}};
    for (const auto& text : sessions) {
      const std::vector<std::string_view> lines(text.begin(), text.end());
      RecordArena arena;
      TRec rec;
      try {
        ParseSession(lines, rec, pinnedFormat(), arena);
        // The parse has succeeded, so StrToInt64 must have read the text as well; otherwise the
        // parser accepts more than it should.
        ASSERT_TRUE(value) << "size text \"" << size << "\" read as " << rec.files()[0].Size;
        ASSERT_EQ(rec.files().size(), 1u);
        EXPECT_EQ(rec.files()[0].Size, *value) << size;
        // The clocks are five seconds apart, so the speed is the size divided by 5, cut toward
        // zero: 674 gives 134. The third session keeps its stated 1234 whatever the size.
        const bool own = text[2].find("cps") != std::string::npos;
        EXPECT_EQ(rec.files()[0].Cps, own ? 1234 : *value / 5) << size;
      } catch (const EConvertError& e) {
        // The text StrToInt64 failed on had its commas removed, so equal messages also show that
        // the parser names the size without them.
        EXPECT_FALSE(value) << "size text \"" << size << "\": " << e.what();
        EXPECT_EQ(e.what(), error);
      }
    }
  }
}

// A sent file's name is what follows the line's first " '" (offset 1 without one) up to
// the next quote, whatever blanks and quotes come before.
TEST(ParseTest, SentNameFollowsTheFirstBlankAndQuote) {
  // A fixed seed, and the standard defines this generator's output exactly, so the same lines come
  // up in every run.
  std::mt19937 rng(1423);
  // Blanks and quotes, alone and in pairs, so that the blank and quote that begin a name often
  // arise where two pieces meet.
  const std::string pieces[] = {" ", "'", "x", " '", "''", "ab", "  "};
  for (int round = 0; round < 3000; ++round) {
    std::string tail;
    for (int i = static_cast<int>(rng() % 10); i > 0; --i)
      tail += pieces[rng() % std::size(pieces)];
    const std::string sent = line("10:00:04", " Sent" + tail);
    const std::string_view text = sent;
    // The rule worked out by plain searches. Without a blank and quote the name starts at offset 1
    // and so takes in " Sent" itself. The filter below skips those rounds, which leaves that
    // branch to the table's case for offset 1.
    const std::size_t quote = text.find(" '");
    const std::size_t from = quote == std::string_view::npos ? 1 : quote + 2;
    const std::size_t to = text.find('\'', from);
    const std::string name(
        text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    // Names the sending line could not carry: a line end, or a keyword of its own.
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos ||
        name.find(" Sent") != std::string::npos)
      continue;
    // The name is put behind a directory, so it has to be found inside the longer remembered name.
    // 8 bytes from 10:00:00 to 10:00:04 give the speed 2 searched for below.
    const std::vector<std::string> lines = {firstLine("10:00:00"),
                                            line("10:00:00", " Sending 'OUT\\" + name + "' (8b)"),
                                            sent, lastLine("10:00:09")};
    const std::string parsed = parsedText(lines, pinnedFormat());
    ASSERT_NE(parsed.find("\nS " + name + " 8 2\n"), std::string::npos)
        << testing::PrintToString(sent) << " gave " << parsed;
  }
}

// Log clocks "hh:mm:ss" are counted in whole seconds; the general reading of a clock
// gives the same durations, speeds and errors. An AM marker that begins with a digit
// sends every text the general way, and reads no clock of these differently.
TEST(ParseTest, ClocksInSecondsGiveWhatTheGeneralReadingGives) {
  // Only the two markers differ from the pinned settings, so a difference in the results can come
  // only from the way clocks are read.
  FormatSettings general = pinnedFormat();
  general.TimeAMString = "0AM";
  general.TimePMString = "0PM";
  std::mt19937 rng(1422);
  // Edges of the valid range, values just past it, and clocks of another shape: one digit, a
  // marker, points, blanks. One clock in eight, on average, is drawn from here.
  const std::string odd[] = {"00:00:00", "23:59:59", "00:00:01", "12:00:00", "24:00:00",
                             "23:60:00", "10:59:60", " 1:02:03", "1:2:3 PM", "10:00 AM",
                             "12:30:5x", "10.00.00", "        ", "9:05:07 "};
  const auto clock = [&]() -> std::string {
    if (rng() % 8 == 0) return odd[rng() % std::size(odd)];
    // Eight characters and the closing zero. The remainders keep each part to two digits, so the
    // text fits.
    char text[9];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(rng() % 24),
                  static_cast<unsigned>(rng() % 60), static_cast<unsigned>(rng() % 60));
    return text;
  };
  std::size_t differentClocks = 0;
  for (int round = 0; round < 5000; ++round) {
    const std::string start = clock();
    std::vector<std::string> text{firstLine(start)};
    std::string at = start;
    // Up to three transfers in a session, or none.
    for (int t = static_cast<int>(rng() % 4); t > 0; --t) {
      // Often the same clock, or one a second on, so that zero and short lengths come up.
      const std::string from = rng() % 3 == 0 ? at : clock();
      // About a quarter of the transfers end on their starting clock and take the one-second rule.
      const std::string to = rng() % 4 == 0 ? from : clock();
      if (rng() % 2 == 0) {
        text.push_back(line(from, " Receiving 'F.ZIP' (12,345b)"));
        text.push_back(line(to, " Received 'F.ZIP'"));
      } else {
        text.push_back(line(from, " Sending 'OUT\\F.ARC' (2,048b)"));
        text.push_back(line(to, " Sent 'F.ARC'"));
      }
      // Remembers where the transfer ended, so the next may begin at the same clock.
      at = to;
    }
    text.push_back(lastLine(rng() % 3 == 0 ? start : clock()));
    const std::string fast = parsedText(text, pinnedFormat());
    ASSERT_EQ(fast, parsedText(text, general)) << testing::PrintToString(text);
    // Counts the sessions that parsed without an error, whatever their clocks were.
    differentClocks += fast.find("error") == std::string::npos ? 1 : 0;
  }
  // Guards the comparison itself: if nearly every session failed, the two readings would agree on
  // errors alone and say little about durations and speeds.
  EXPECT_GT(differentClocks, 1000u);  // most sessions parse whole
}

}  // namespace
}  // namespace karvex
