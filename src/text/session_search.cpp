#include "text/session_search.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

#include "log/byte_scan.h"

namespace karvex::text {

namespace {

constexpr std::size_t ReadBlock = std::size_t{1} << 20;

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
    }
    return;
  }
  const bool spansLines = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
  if (spansLines) {
    pattern_ = escapedLiteral(text).toStdString();
    return;
  }
  for (std::size_t b = 0; b < 256; ++b) fold_[b] = static_cast<unsigned char>(b);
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
      fold_[b] = at->second;
    }
    for (const QChar c : text) {
      const QString one(c);
      const auto at = first.find(query.matchCase ? one : one.toCaseFolded());
      if (at == first.end()) {
        impossible_ = true;
        break;
      }
      needle_ += static_cast<char>(at->second);
    }
  } else {
    // UTF-8: ASCII letters fold on the bytes; other letters fold only once decoded.
    if (!query.matchCase &&
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
      pattern_ = escapedLiteral(text).toStdString();
      return;
    }
    if (!query.matchCase)
      for (std::size_t b = 'A'; b <= 'Z'; ++b) fold_[b] = static_cast<unsigned char>(b + 32);
    for (const char c : text.toUtf8())
      needle_ += static_cast<char>(fold_[static_cast<unsigned char>(c)]);
  }
  onBytes_ = true;
  const std::size_t m = needle_.size();
  shift_.fill(m == 0 ? 1 : m);
  for (std::size_t i = 0; i + 1 < m; ++i)
    shift_[static_cast<unsigned char>(needle_[i])] = m - 1 - i;
  if (m == 0) return;
  const auto bytesFor = [this](char folded, std::array<char, 2>& out) {
    std::size_t n = 0;
    for (std::size_t b = 0; b < 256; ++b) {
      if (fold_[b] != static_cast<unsigned char>(folded)) continue;
      if (n == 2) return false;
      out[n++] = static_cast<char>(b);
    }
    if (n == 1) out[1] = out[0];
    return n > 0;
  };
  byPairs_ = bytesFor(needle_.front(), firstBytes_) && bytesFor(needle_.back(), lastBytes_);
}

SessionSearch::~SessionSearch() = default;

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

std::size_t SessionMatcher::findBytes(std::string_view bytes) const {
  const std::string& needle = search_.needle_;
  const std::size_t m = needle.size();
  if (m == 0) return 0;
  if (bytes.size() < m) return std::string_view::npos;
  const auto& fold = search_.fold_;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* want = reinterpret_cast<const unsigned char*>(needle.data());
  const auto equalAt = [&](std::size_t pos) {
    for (std::size_t i = 0; i < m; ++i)
      if (fold[data[pos + i]] != want[i]) return false;
    return true;
  };
#if defined(__SSE2__)
  // Where the first and the last byte both fit, sixteen positions at a time: on a log's
  // text that leaves few candidates to compare whole.
  const std::size_t to = bytes.size() - m + 1;
  if (search_.byPairs_ && to >= 16) {
    const char* b = bytes.data();
    const std::size_t gap = m - 1;
    const __m128i first0 = _mm_set1_epi8(search_.firstBytes_[0]);
    const __m128i first1 = _mm_set1_epi8(search_.firstBytes_[1]);
    const __m128i last0 = _mm_set1_epi8(search_.lastBytes_[0]);
    const __m128i last1 = _mm_set1_epi8(search_.lastBytes_[1]);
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
    forEachHit(0, to, hits16, [&](std::size_t pos) {
      if (!equalAt(pos)) return false;
      found = pos;
      return true;
    });
    return found;
  }
#endif
  const auto& shift = search_.shift_;
  const unsigned char last = want[m - 1];
  for (std::size_t pos = 0; pos + m <= bytes.size();) {
    const unsigned char c = fold[data[pos + m - 1]];
    if (c == last && equalAt(pos)) return pos;
    pos += shift[c];
  }
  return std::string_view::npos;
}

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

bool SessionMatcher::matches(std::string_view bytes) {
  if (!search_.isValid() || search_.impossible_) return false;
  if (search_.onBytes_) return findBytes(bytes) != std::string_view::npos;
  return pattern_->expression.match(withLineFeeds(decoder_.decode(bytes))).hasMatch();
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
  const std::size_t keep = search_.needle_.empty() ? 0 : search_.needle_.size() - 1;
  std::size_t done = 0;  // bytes of the session read so far
  while (done < length) {
    const std::size_t kept = std::min(keep, block.size());
    block.erase(0, block.size() - kept);
    const std::size_t want = std::min(ReadBlock, length - done);
    block.resize(kept + want);
    const std::size_t n = read(start + static_cast<Offset>(done), block.data() + kept, want);
    block.resize(kept + n);
    if (findBytes(block) != std::string_view::npos) return true;
    if (n == 0) break;
    done += n;
  }
  return false;
}

}  // namespace karvex::text
