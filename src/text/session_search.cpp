#include "text/session_search.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "log/byte_scan.h"

namespace karvex::text {

namespace {

constexpr std::size_t ReadBlock = std::size_t{1} << 20;

// Every one begins a session.
constexpr char SessionMark = '^';

// The text as the mailer's line ends read everywhere: CR LF as LF.
QString withLineFeeds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

QString escapedLiteral(const QString& text) {
  // Each line end of the text matches the log's, whichever it writes.
  const QStringList lines = withLineFeeds(text).split(QLatin1Char('\n'));
  QStringList escaped;
  for (const QString& line : lines) escaped << QRegularExpression::escape(line);
  return escaped.join(QStringLiteral("\\n"));
}

// The runs of plain characters that every match of pattern holds, each in a row, read from
// the pattern's top level; empty when the reading gives up. It gives up at whatever could
// change what a run means (an alternative at the top, an option set inside the pattern, a
// quoted part, an escape it does not know) and ends a run at anything else that is not a
// plain character: groups and classes are skipped whole, and a character a quantifier
// follows is left out.
std::vector<QString> requiredRuns(const QString& pattern) {
  std::vector<QString> runs(1);
  const auto endRun = [&runs] {
    if (!runs.back().isEmpty()) runs.emplace_back();
  };
  const qsizetype n = pattern.size();
  // Skips the class that opens at i; returns the index after it, or -1.
  const auto skipClass = [&](qsizetype i) -> qsizetype {
    ++i;
    if (i < n && pattern[i] == QLatin1Char('^')) ++i;
    if (i < n && pattern[i] == QLatin1Char(']')) ++i;
    while (i < n) {
      const QChar c = pattern[i];
      if (c == QLatin1Char('\\')) {
        i += 2;
      } else if (c == QLatin1Char('[') && i + 1 < n && pattern[i + 1] == QLatin1Char(':')) {
        const qsizetype close = pattern.indexOf(QStringLiteral(":]"), i + 2);
        if (close < 0) return -1;
        i = close + 2;
      } else if (c == QLatin1Char(']')) {
        return i + 1;
      } else {
        ++i;
      }
    }
    return -1;
  };
  for (qsizetype i = 0; i < n;) {
    const QChar c = pattern[i];
    const char16_t u = c.unicode();
    if (u == u'|' || u == u')') return {};
    if (u == u'(') {
      if (i + 1 < n && pattern[i + 1] == QLatin1Char('?') && i + 2 < n) {
        const QChar kind = pattern[i + 2];
        if (kind.isLetter() || kind == QLatin1Char('-') || kind == QLatin1Char('^')) return {};
      }
      endRun();
      int depth = 0;
      while (i < n) {
        const QChar g = pattern[i];
        if (g == QLatin1Char('\\')) {
          if (i + 1 < n && pattern[i + 1] == QLatin1Char('Q')) return {};
          i += 2;
        } else if (g == QLatin1Char('[')) {
          i = skipClass(i);
          if (i < 0) return {};
        } else {
          if (g == QLatin1Char('(')) ++depth;
          if (g == QLatin1Char(')')) --depth;
          ++i;
          if (depth == 0) break;
        }
      }
      if (depth != 0) return {};
      continue;
    }
    if (u == u'[') {
      endRun();
      i = skipClass(i);
      if (i < 0) return {};
      continue;
    }
    if (u == u'*' || u == u'+' || u == u'?' || u == u'{') {
      // The character before may be left out or repeated: the run ends before it.
      if (!runs.back().isEmpty()) runs.back().chop(1);
      endRun();
      ++i;
      if (u == u'{')
        while (i < n && (pattern[i].isDigit() || pattern[i] == QLatin1Char(',') ||
                         pattern[i] == QLatin1Char('}'))) {
          if (pattern[i++] == QLatin1Char('}')) break;
        }
      continue;
    }
    if (u == u'.' || u == u'^' || u == u'$' || u == u'\r' || u == u'\n' || c.isSurrogate()) {
      endRun();
      ++i;
      continue;
    }
    if (u == u'\\') {
      if (i + 1 >= n) return {};
      const QChar e = pattern[i + 1];
      if (e.unicode() < 0x80 && e.isLetterOrNumber()) {
        // Escapes that stand for a class or an assertion, and take nothing after them.
        if (!QStringLiteral("dDsSwWbBhHvVRXnrtfeaAzZGK").contains(e)) return {};
        endRun();
        i += 2;
        continue;
      }
      if (e == QLatin1Char('\r') || e == QLatin1Char('\n') || e.isSurrogate()) {
        endRun();
      } else {
        runs.back() += e;
      }
      i += 2;
      continue;
    }
    runs.back() += c;
    ++i;
  }
  if (runs.back().isEmpty()) runs.pop_back();
  return runs;
}

// An expression that matches c alone, as a pattern's character matches.
QRegularExpression wholly(QChar c, bool caseless) {
  return QRegularExpression(
      QStringLiteral("\\A") + QRegularExpression::escape(QString(c)) + QStringLiteral("\\z"),
      caseless ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
}

// The ASCII characters that match some other character in any case, through Unicode's
// case folding (the Kelvin sign for k, for one): in UTF-8 their bytes are not all their
// matches.
const std::array<bool, 128>& asciiWithOtherCases() {
  static const std::array<bool, 128> table = [] {
    std::array<bool, 128> out{};
    QString all;
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp)
      if (cp < 0xD800 || cp > 0xDFFF) all += QStringView(QChar::fromUcs4(cp));
    const QRegularExpression ascii(QStringLiteral("[\\x{00}-\\x{7F}]"),
                                   QRegularExpression::CaseInsensitiveOption);
    std::vector<QRegularExpression> each(128);
    for (std::size_t a = 0; a < 128; ++a) each[a] = wholly(QChar(static_cast<char16_t>(a)), true);
    QRegularExpressionMatchIterator it = ascii.globalMatch(all);
    while (it.hasNext()) {
      const QString other = it.next().captured();
      for (std::size_t a = 0; a < 128; ++a)
        if (each[a].match(other).hasMatch()) out[a] = true;
    }
    return out;
  }();
  return table;
}

}  // namespace

struct SessionMatcher::Pattern {
  QRegularExpression expression;
};

SessionSearch::SessionSearch(const SearchQuery& query, const TextDecoder& decoder) : query_(query) {
  TextDecoder probe(decoder);
  const QString text = QString::fromUtf8(query.text);
  patternCaseless_ = !query.matchCase;
  shownPattern_ = query.regex ? query.text : escapedLiteral(text).toStdString();
  if (query.regex) {
    pattern_ = query.text;
    const QRegularExpression check(text);
    if (!check.isValid()) {
      error_ = check.errorString().toStdString();
      errorOffset_ = check.patternErrorOffset();
      return;
    }
    prefilter(text, decoder);
    return;
  }
  const bool spansLines = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
  if (spansLines) {
    pattern_ = escapedLiteral(text).toStdString();
    prefilter(QString::fromStdString(pattern_), decoder);
    return;
  }
  auto& fold = needle_.fold;
  for (std::size_t b = 0; b < 256; ++b) fold[b] = static_cast<unsigned char>(b);
  if (probe.byTable()) {
    // One character a byte: the bytes of the same letter in any case fold to the first of
    // them, and the needle is written byte by byte in the code page.
    std::map<QString, unsigned char> first;
    std::vector<QString> chars(256);
    for (std::size_t b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      chars[b] = probe.decode(std::string_view(&byte, 1));
      if (chars[b] == QChar(QChar::ReplacementCharacter)) continue;
      const QString key = query.matchCase ? chars[b] : chars[b].toCaseFolded();
      const auto [at, added] = first.emplace(key, static_cast<unsigned char>(b));
      fold[b] = at->second;
    }
    for (const QChar c : text) {
      const QString one(c);
      const auto at = first.find(query.matchCase ? one : one.toCaseFolded());
      if (at == first.end()) {
        impossible_ = true;
        break;
      }
      needle_.needle += static_cast<char>(at->second);
    }
  } else {
    // UTF-8: ASCII letters fold on the bytes; other letters fold only once decoded.
    if (!query.matchCase &&
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
      pattern_ = escapedLiteral(text).toStdString();
      prefilter(QString::fromStdString(pattern_), decoder);
      return;
    }
    if (!query.matchCase)
      for (std::size_t b = 'A'; b <= 'Z'; ++b) fold[b] = static_cast<unsigned char>(b + 32);
    for (const char c : text.toUtf8())
      needle_.needle += static_cast<char>(fold[static_cast<unsigned char>(c)]);
  }
  onBytes_ = true;
  needle_.prepare();
}

SessionSearch::~SessionSearch() = default;

void SessionSearch::prefilter(const QString& pattern, const TextDecoder& decoder) {
  TextDecoder probe(decoder);
  const bool byTable = probe.byTable();
  const bool utf8 = !byTable && probe.decode("\xC3\xA9") == QString(QChar(0xE9));
  if (!byTable && !utf8) return;
  const bool caseless = patternCaseless_;
  // In UTF-8 only ASCII is written in bytes of its own, and only ASCII that has no other
  // case outside ASCII stands for all its matches.
  const auto usable = [&](QChar c) {
    if (byTable) return true;
    if (c.unicode() >= 0x80) return false;
    return !caseless || !asciiWithOtherCases()[c.unicode()];
  };
  QString run;
  for (const QString& whole : requiredRuns(pattern)) {
    QString part;
    for (qsizetype i = 0; i <= whole.size(); ++i) {
      if (i < whole.size() && usable(whole[i])) {
        part += whole[i];
        continue;
      }
      if (part.size() > run.size()) run = part;
      part.clear();
    }
  }
  if (run.size() < 2) return;
  // Each character becomes the first byte whose character it matches, and every byte it
  // matches folds to that one: the needle's bytes then stand for exactly the characters the
  // pattern's run matches there.
  ByteNeedle n;
  for (std::size_t b = 0; b < 256; ++b) n.fold[b] = static_cast<unsigned char>(b);
  std::array<bool, 256> folded{};
  std::map<char16_t, unsigned char> byteOf;
  const std::size_t bytes = byTable ? 256 : 128;
  for (const QChar c : run) {
    if (byteOf.count(c.unicode()) == 0) {
      const QRegularExpression one = wholly(c, caseless);
      int first = -1;
      for (std::size_t b = 0; b < bytes; ++b) {
        const char byte = static_cast<char>(b);
        const QString got =
            byTable ? probe.decode(std::string_view(&byte, 1)) : QString(QChar(byte));
        if (!one.match(got).hasMatch()) continue;
        if (first < 0) first = static_cast<int>(b);
        if (folded[b] && n.fold[b] != static_cast<unsigned char>(first)) return;
        folded[b] = true;
        n.fold[b] = static_cast<unsigned char>(first);
      }
      if (first < 0) {
        // No byte of the code page is such a character: no session can match.
        impossible_ = true;
        return;
      }
      byteOf[c.unicode()] = static_cast<unsigned char>(first);
    }
    n.needle += static_cast<char>(byteOf[c.unicode()]);
  }
  n.prepare();
  needle_ = n;
  prefiltered_ = true;
}

void SessionSearch::ByteNeedle::prepare() {
  const std::size_t m = needle.size();
  shift.fill(m == 0 ? 1 : m);
  for (std::size_t i = 0; i + 1 < m; ++i) shift[static_cast<unsigned char>(needle[i])] = m - 1 - i;
  byPairs = false;
  if (m == 0) return;
  const auto bytesFor = [this](char wanted, std::array<char, 2>& out) {
    std::size_t count = 0;
    for (std::size_t b = 0; b < 256; ++b) {
      if (fold[b] != static_cast<unsigned char>(wanted)) continue;
      if (count == 2) return false;
      out[count++] = static_cast<char>(b);
    }
    if (count == 1) out[1] = out[0];
    return count > 0;
  };
  byPairs = bytesFor(needle.front(), firstBytes) && bytesFor(needle.back(), lastBytes);
}

std::size_t SessionSearch::ByteNeedle::find(std::string_view bytes, std::size_t from) const {
  const std::size_t m = needle.size();
  if (m == 0) return from <= bytes.size() ? from : std::string_view::npos;
  if (bytes.size() < m || from > bytes.size() - m) return std::string_view::npos;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* want = reinterpret_cast<const unsigned char*>(needle.data());
  const auto equalAt = [&](std::size_t pos) {
    for (std::size_t i = 0; i < m; ++i)
      if (fold[data[pos + i]] != want[i]) return false;
    return true;
  };
  const std::size_t to = bytes.size() - m + 1;
#if defined(__SSE2__)
  // Where the first and the last byte both fit, sixteen positions at a time: on a log's
  // text that leaves few candidates to compare whole.
  if (byPairs && to - from >= 16) {
    const char* b = bytes.data();
    const std::size_t gap = m - 1;
    const __m128i first0 = _mm_set1_epi8(firstBytes[0]);
    const __m128i first1 = _mm_set1_epi8(firstBytes[1]);
    const __m128i last0 = _mm_set1_epi8(lastBytes[0]);
    const __m128i last1 = _mm_set1_epi8(lastBytes[1]);
    const auto hits16 = [&](std::size_t at) {
      const __m128i head = load16(b + at);
      const __m128i tail = load16(b + at + gap);
      const __m128i firstFits =
          _mm_or_si128(_mm_cmpeq_epi8(head, first0), _mm_cmpeq_epi8(head, first1));
      const __m128i lastFits =
          _mm_or_si128(_mm_cmpeq_epi8(tail, last0), _mm_cmpeq_epi8(tail, last1));
      return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(firstFits, lastFits)));
    };
    std::size_t found = std::string_view::npos;
    forEachHit(from, to, hits16, [&](std::size_t pos) {
      if (!equalAt(pos)) return false;
      found = pos;
      return true;
    });
    return found;
  }
#endif
  const unsigned char last = want[m - 1];
  for (std::size_t pos = from; pos < to;) {
    const unsigned char c = fold[data[pos + m - 1]];
    if (c == last && equalAt(pos)) return pos;
    pos += shift[c];
  }
  return std::string_view::npos;
}

void BlockScan::scan(Offset position, std::string_view bytes, std::vector<Offset>& out) const {
  if (search_.impossible_) return;
  const SessionSearch::ByteNeedle& needle = search_.needle_;
  const std::size_t m = needle.needle.size();
  for (std::size_t pos = 0;;) {
    const std::size_t at = needle.find(bytes, pos);
    if (at == std::string_view::npos) return;
    if (m > 1 && std::memchr(bytes.data() + at + 1, SessionMark, m - 1) != nullptr) {
      pos = at + 1;  // across two sessions
      continue;
    }
    out.push_back(position + static_cast<Offset>(at));
    // The rest of this session has nothing more to tell.
    const std::size_t after = at + std::max<std::size_t>(m, 1);
    if (after >= bytes.size()) return;
    const void* next = std::memchr(bytes.data() + after, SessionMark, bytes.size() - after);
    if (next == nullptr) return;
    pos = static_cast<std::size_t>(static_cast<const char*>(next) - bytes.data());
  }
}

void BlockScan::add(Offset position, std::string_view bytes) {
  std::vector<Offset> found;
  scan(position, bytes, found);
  const std::size_t m = search_.needle_.needle.size();
  const std::size_t keep = std::min(m > 0 ? m - 1 : 0, bytes.size());
  const std::lock_guard hold(lock_);
  found_.insert(found_.end(), found.begin(), found.end());
  if (keep == 0) return;
  heads_[position] = std::string(bytes.substr(0, keep));
  tails_[position + static_cast<Offset>(bytes.size())] =
      std::string(bytes.substr(bytes.size() - keep));
}

std::vector<char> BlockScan::sessions(const SessionOffsets& offsets) {
  const std::size_t n = sessionCount(offsets);
  std::vector<char> out(n, 0);
  const std::lock_guard hold(lock_);
  std::vector<Offset> hits;
  hits.swap(found_);
  if (n == 0) return out;
  const auto m = static_cast<Offset>(search_.needle_.needle.size());
  // Matches across the border of two blocks.
  for (const auto& [border, tail] : tails_) {
    const auto head = heads_.find(border);
    if (head == heads_.end()) continue;
    std::vector<Offset> across;
    const Offset from = border - static_cast<Offset>(tail.size());
    scan(from, tail + head->second, across);
    for (const Offset at : across)
      if (at < border && at + m > border) hits.push_back(at);
  }
  std::sort(hits.begin(), hits.end());
  std::size_t k = 0;
  for (const Offset at : hits) {
    while (k < n && offsets[k + 1] <= at) ++k;
    if (k == n) break;
    if (at >= offsets[k] && at + m <= offsets[k + 1]) out[k] = 1;
  }
  return out;
}

SessionMatcher::SessionMatcher(const SessionSearch& search, const TextDecoder& decoder)
    : search_(search), decoder_(decoder) {
  if (search.onBytes_ || !search.isValid()) return;
  QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
  if (search.patternCaseless_) options |= QRegularExpression::CaseInsensitiveOption;
  pattern_ = std::make_unique<Pattern>();
  pattern_->expression = QRegularExpression(QString::fromUtf8(search.pattern_), options);
  pattern_->expression.optimize();
}

SessionMatcher::~SessionMatcher() = default;

std::vector<SessionMatcher::Span> SessionMatcher::spans(const QString& text) {
  std::vector<Span> out;
  if (!search_.isValid() || search_.impossible_ || search_.shownPattern_.empty()) return out;
  if (!shown_) {
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
    if (search_.patternCaseless_) options |= QRegularExpression::CaseInsensitiveOption;
    shown_ = std::make_unique<Pattern>();
    shown_->expression = QRegularExpression(QString::fromUtf8(search_.shownPattern_), options);
  }
  // A text box keeps CR LF as one line end, as the pattern reads the log.
  QRegularExpressionMatchIterator it = shown_->expression.globalMatch(withLineFeeds(text));
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedLength() > 0) out.push_back({m.capturedStart(), m.capturedLength()});
  }
  return out;
}

bool SessionMatcher::patternMatches(std::string_view bytes) {
  text_ = decoder_.decode(bytes);
  text_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return pattern_->expression.match(text_).hasMatch();
}

bool SessionMatcher::matches(std::string_view bytes) {
  if (!search_.isValid() || search_.impossible_) return false;
  if (search_.onBytes_) return search_.needle_.find(bytes) != std::string_view::npos;
  if (search_.prefiltered_ && search_.needle_.find(bytes) == std::string_view::npos) return false;
  return patternMatches(bytes);
}

void SessionMatcher::matches(std::string_view bytes, std::span<const std::size_t> starts,
                             char* out) {
  if (starts.empty()) return;
  const std::size_t n = starts.size() - 1;
  std::fill_n(out, n, 0);
  if (!search_.isValid() || search_.impossible_) return;
  const auto endOf = [&](std::size_t i) { return std::min(starts[i + 1], bytes.size()); };
  const auto session = [&](std::size_t i) { return bytes.substr(starts[i], endOf(i) - starts[i]); };
  const std::size_t m = search_.needle_.needle.size();
  if (!search_.onBytes_ && !search_.prefiltered_) {
    for (std::size_t i = 0; i < n && starts[i] < bytes.size(); ++i)
      out[i] = static_cast<char>(patternMatches(session(i)));
    return;
  }
  if (m == 0) {  // an empty literal: every session there is
    for (std::size_t i = 0; i < n && starts[i] < bytes.size(); ++i) out[i] = 1;
    return;
  }
  // The needle is looked for in the whole block; a match counts for the session it lies in
  // wholly, which is then done with.
  std::size_t i = 0;
  for (std::size_t pos = starts[0];;) {
    const std::size_t at = search_.needle_.find(bytes, pos);
    if (at == std::string_view::npos) return;
    while (i < n && endOf(i) <= at) ++i;
    if (i == n) return;
    if (at >= starts[i] && at + m <= endOf(i)) {
      out[i] = static_cast<char>(search_.onBytes_ || patternMatches(session(i)));
      pos = endOf(i);
      ++i;
    } else {
      pos = at + 1;
    }
  }
}

void SessionMatcher::matches(std::string_view bytes, const SessionOffsets& offsets,
                             std::size_t first, std::size_t last, char* out) {
  starts_.clear();
  const Offset start = offsets[first];
  for (std::size_t k = first; k <= last; ++k)
    starts_.push_back(static_cast<std::size_t>(offsets[k] - start));
  matches(bytes, starts_, out);
}

bool SessionMatcher::matches(const BlockReader& read, Offset start, std::size_t length) {
  if (!search_.isValid() || search_.impossible_) return false;
  std::string block;
  if (!search_.onBytes_) {
    // A pattern sees the whole text at once.
    block.resize(length);
    std::size_t got = 0;
    while (got < length) {
      const std::size_t n = read(start + static_cast<Offset>(got), block.data() + got,
                                 std::min(ReadBlock, length - got));
      if (n == 0) break;
      got += n;
    }
    block.resize(got);
    return matches(std::string_view(block));
  }
  // Consecutive blocks overlap by one byte less than the needle, so that a match across
  // their border is seen.
  const std::size_t needle = search_.needle_.needle.size();
  const std::size_t keep = needle == 0 ? 0 : needle - 1;
  std::size_t done = 0;  // bytes of the session read so far
  while (done < length) {
    const std::size_t kept = std::min(keep, block.size());
    block.erase(0, block.size() - kept);
    const std::size_t want = std::min(ReadBlock, length - done);
    block.resize(kept + want);
    const std::size_t n = read(start + static_cast<Offset>(done), block.data() + kept, want);
    block.resize(kept + n);
    if (search_.needle_.find(block) != std::string_view::npos) return true;
    if (n == 0) break;
    done += n;
  }
  return false;
}

}  // namespace karvex::text
