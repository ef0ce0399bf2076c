#include "log/session_parser.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "log/line_keywords.h"
#include "platform/exceptions.h"

namespace karvex {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The run of at most length characters of line from start; a negative length takes the
// rest of the line, line end included. Never reaches past the line.
std::string_view piece(std::string_view line, std::int64_t start, std::int64_t length) {
  if (start < 0 || static_cast<std::size_t>(start) >= line.size()) return {};
  const std::string_view rest = line.substr(static_cast<std::size_t>(start));
  if (length < 0) return rest;
  return rest.substr(0, static_cast<std::size_t>(length));
}

// First occurrence of what in line at or after from; an empty text is never found.
std::size_t find(std::string_view line, std::string_view what, std::size_t from = 0) {
  if (what.empty() || from > line.size()) return npos;
  return line.find(what, from);
}

// The first " '" of line: the first quote with a blank before it. A search for the pair
// would stop at every blank of the line; quotes are few.
std::size_t findBlankQuote(std::string_view line) {
  for (std::size_t q = line.find('\'', 1); q != npos; q = line.find('\'', q + 1))
    if (line[q - 1] == ' ') return q - 1;
  return npos;
}

bool contains(std::string_view text, std::string_view what) {
  return find(text, what) != npos;
}

std::int64_t offsetDiff(std::size_t a, std::size_t b) {
  return static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
}

// The length of a line with a lone LF line end counted as CR LF, so that a rule made for
// CR LF lines reads an LF log the same.
std::size_t lengthAsCrLf(std::string_view line) {
  const std::size_t n = line.size();
  const bool loneLf = n >= 1 && line[n - 1] == '\n' && (n < 2 || line[n - 2] != '\r');
  return loneLf ? n + 1 : n;
}

// end - start, or across midnight when end is earlier. The two clock constants make one
// whole day.
double timeBetween(double start, double end, const FormatSettings& fs) {
  if (end >= start) return end - start;
  return (strToLogTime("23:59:59", fs) + end) + strToLogTime("00:00:01", fs) - start;
}

// Whole seconds from start to end, counting past midnight: what DecodeTime gives of
// GetTimeL. Log clocks "hh:mm:ss" are counted in seconds straight away: their fractions of
// a day differ by whole seconds, which the millisecond rounding gives back exactly.
std::uint32_t secondsBetweenClocks(std::string_view start, std::string_view end,
                                   const FormatSettings& fs, bool endFirst) {
  std::uint32_t s = 0, e = 0;
  if (logClockSeconds(start, fs, s) && logClockSeconds(end, fs, e))
    return e >= s ? e - s : 86400 + e - s;
  // The order of the conversions decides which error a session reports.
  double length = 0;
  if (endFirst) {
    const double endTime = strToLogTime(end, fs);
    length = timeBetween(strToLogTime(start, fs), endTime, fs);
  } else {
    length = GetTimeL(start, end, fs);
  }
  const TimeParts t = DecodeTime(length);
  return std::uint32_t{t.Hour} * 3600 + std::uint32_t{t.Min} * 60 + t.Sec;
}

// The size of a transfer line, as StrToInt64 reads its text less the commas: converted
// once, when first needed, and kept for the file's other uses.
struct SizeText {
  std::string_view raw;  // commas included
  bool converted = false;
  std::int64_t value = 0;

  void assign(std::string_view text) {
    raw = text;
    converted = false;
  }

  std::int64_t get() {
    if (!converted) {
      value = convert();
      converted = true;
    }
    return value;
  }

 private:
  // Digits and commas, the way the mailer writes a size, fit 63 bits when there are at
  // most 18 digits; anything else is read by StrToInt64, which names the text when it fails.
  std::int64_t convert() const {
    std::int64_t v = 0;
    int digits = 0;
    for (const char c : raw) {
      if (c >= '0' && c <= '9') {
        // Counted first: a 19th digit would overflow v.
        if (++digits > 18) break;
        v = v * 10 + (c - '0');
      } else if (c != ',') {
        digits = 19;
        break;
      }
    }
    if (digits >= 1 && digits <= 18) return v;
    std::string text(raw);
    std::erase(text, ',');
    return StrToInt64(text);
  }
};

// A signed division that drops the remainder: a negative size gives a negative speed.
std::int64_t transferSpeed(SizeText& size, std::string_view start, std::string_view end,
                           const FormatSettings& fs) {
  std::int64_t elapsed = secondsBetweenClocks(start, end, fs, false);
  if (elapsed == 0) elapsed = 1;
  return size.get() / elapsed;
}

// The speed a transfer line carries itself: the characters from offset 23 up to the
// fifth before the keyword.
std::int64_t ownSpeed(std::string_view line, std::size_t keyword) {
  const std::string_view text = piece(line, 23, offsetDiff(keyword, 28));
  // The mailer writes at most a few digits, which read the same straight; StrToInt64
  // takes anything else and names the text when it fails.
  if (!text.empty() && text.size() <= 18) {
    std::int64_t v = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
    if (i == text.size()) return v;
  }
  return StrToInt64(text);
}

struct Transfer {
  std::string_view name;
  std::string_view start;
  SizeText size;
};

// What an accepted " Receiving " or " Sending " line tells: the name from nameFrom up to
// nameEnd, the line's clock time, and the size text from sizeFrom up to the next "b" (or to
// the end of the line), commas removed.
void remember(std::string_view line, std::size_t nameFrom, std::size_t nameEnd,
              std::size_t sizeFrom, Transfer& t) {
  t.name = piece(line, static_cast<std::int64_t>(nameFrom), offsetDiff(nameEnd, nameFrom));
  t.start = piece(line, 14, 8);
  const std::size_t b = find(line, "b", sizeFrom);
  t.size.assign(
      piece(line, static_cast<std::int64_t>(sizeFrom), b == npos ? -1 : offsetDiff(b, sizeFrom)));
}

// " Receiving 'NAME' (SIZEb)": the keyword followed at once by a quote.
void readReceiving(std::string_view line, std::size_t c, Transfer& recv) {
  if (c == npos || c + 11 >= line.size() || line[c + 11] != '\'') return;
  const std::size_t q = find(line, "'", c + 12);
  if (q == npos) return;  // no closing quote: the size cannot be located
  remember(line, c + 12, q, q + 3, recv);
}

// " Sending 'NAME' (SIZEb)", only with the keyword right after the clock time.
void readSending(std::string_view line, std::size_t k, Transfer& send) {
  if (k != 22) return;
  const std::size_t e = find(line, "' (", k + 10);
  if (e == npos) return;  // the size cannot be located
  remember(line, k + 10, e, e + 3, send);
}

void readReceived(std::string_view line, std::size_t m, TRec& rec, std::vector<TSRFile>& files,
                  Transfer& recv, const FormatSettings& fs) {
  if (m == npos) return;
  ++rec.RecvCount;
  std::int64_t cps = 0;
  if (m > 24)
    cps = ownSpeed(line, m);
  else if (contains(line, recv.name))
    cps = transferSpeed(recv.size, recv.start, piece(line, 14, 8), fs);
  files.push_back(TSRFile::received(cps, recv.size.get()));
}

void readSent(std::string_view line, std::size_t m, TRec& rec, RecordArena& arena, Transfer& send,
              const FormatSettings& fs) {
  if (m == npos) return;
  ++rec.SentCount;
  std::int64_t cps = 0;
  std::string_view matchedName;
  if (m > 24) {
    cps = ownSpeed(line, m);
  } else {
    // The name after the first " '" (from offset 1 without one) up to the next quote.
    const std::size_t quote = findBlankQuote(line);
    const std::size_t from = quote == npos ? 1 : quote + 2;
    const std::size_t to = find(line, "'", from);
    const std::string_view name =
        piece(line, static_cast<std::int64_t>(from), to == npos ? -1 : offsetDiff(to, from));
    if (contains(send.name, name)) {
      cps = transferSpeed(send.size, send.start, piece(line, 14, 8), fs);
      matchedName = name;
    }
  }
  arena.scratch().push_back(TSRFile::sent(cps, send.size.get(), matchedName));
}

}  // namespace

double GetTimeL(std::string_view start, std::string_view end, const FormatSettings& fs) {
  const double s = strToLogTime(start, fs);
  const double e = strToLogTime(end, fs);
  return timeBetween(s, e, fs);
}

namespace {

void parseLines(const std::vector<std::string_view>& lines, TRec& rec, RecordArena& arena,
                const FormatSettings& fs, const std::vector<const char*>* keywordCandidates) {
  std::vector<TSRFile>& files = arena.scratch();
  static const std::string_view noLine;
  const std::string_view first = lines.empty() ? noLine : lines.front();
  rec.Date = piece(first, 2, 11);
  rec.Time = piece(first, 14, 8);

  Transfer recv, send;
  bool addressFound = false;
  bool passwordFound = false;
  // Every line but the last is examined; a session of one line examines that line.
  const std::size_t examined = lines.size() <= 1 ? lines.size() : lines.size() - 1;
  std::size_t candidate = 0;
  for (std::size_t i = 0; i < examined; ++i) {
    const std::string_view line = lines[i];
    const LineKeywords k = keywordCandidates != nullptr
                               ? keywordsAt(line, *keywordCandidates, candidate, !passwordFound)
                               : findKeywords(line, !passwordFound);
    // Most lines hold no keyword: one test passes them over, where asking each reader
    // cost a branch per reader and line.
    if ((k.address & k.password & k.receiving & k.sending & k.received & k.sent) == npos) continue;
    if (!addressFound && k.address != npos) {
      addressFound = true;
      // The length ignores the offset: it fits a keyword at offset 23 in a CR LF line.
      const std::string_view address = piece(line, static_cast<std::int64_t>(k.address + 13),
                                             offsetDiff(lengthAsCrLf(line), 38));
      if (!address.empty()) rec.setAddress(arena.intern(address));
    }
    if (!passwordFound && k.password != npos) {
      passwordFound = true;
      rec.PwdProtected = true;
    }
    readReceiving(line, k.receiving, recv);
    readSending(line, k.sending, send);
    readReceived(line, k.received, rec, files, recv, fs);
    readSent(line, k.sent, rec, arena, send, fs);
  }

  const std::string_view last = lines.empty() ? noLine : lines.back();
  // The end is converted before the start. The text (durationText) is made from the
  // seconds when it is shown.
  rec.setDuration(secondsBetweenClocks(rec.Time.view(), piece(last, 14, 8), fs, true),
                  fs.TimeSeparator, hoursHaveLeadingZero(fs.LongTimeFormat));

  if (!files.empty()) {
    std::int64_t recvSum = 0, sentSum = 0;
    for (const TSRFile& file : files) {
      std::int64_t& sum = file.received() ? recvSum : sentSum;
      if (__builtin_add_overflow(sum, file.Cps, &sum))
        throw EConvertError(file.received() ? "Integer overflow in the sum of received speeds"
                                            : "Integer overflow in the sum of sent speeds");
    }
    rec.RecvCps = rec.RecvCount > 0 ? recvSum / std::int64_t{rec.RecvCount} : recvSum;
    rec.SentCps = rec.SentCount > 0 ? sentSum / std::int64_t{rec.SentCount} : sentSum;
  }
}

}  // namespace

void ParseSession(const std::vector<std::string_view>& lines, TRec& rec, const FormatSettings& fs,
                  RecordArena& arena, const std::vector<const char*>* keywordCandidates,
                  TransferSums* sums) {
  // The transfers are gathered in the arena's list and kept with their exact count, next
  // to those of the sessions before. A parse that ends on an error keeps those read before
  // it.
  arena.scratch().clear();
  const auto keep = [&rec, &arena, sums] {
    if (sums == nullptr) {
      rec.setFiles(arena.keep(arena.scratch()));
      return;
    }
    // Added as unsigned numbers: a sum that overflows wraps instead of being undefined.
    std::uint64_t received = 0, sent = 0;
    for (const TSRFile& f : arena.scratch())
      (f.received() ? received : sent) += static_cast<std::uint64_t>(f.Size);
    *sums = {static_cast<std::int64_t>(received), static_cast<std::int64_t>(sent)};
    rec.setFiles({});
  };
  try {
    parseLines(lines, rec, arena, fs, keywordCandidates);
  } catch (...) {
    keep();
    throw;
  }
  keep();
}

}  // namespace karvex
