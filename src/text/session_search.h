#pragma once
// Looks for a text or a pattern in a session's raw bytes. A literal is encoded once in the
// log's code page and looked for in the bytes themselves, so that a search of a large log
// decodes nothing; a pattern (or a literal that spans lines, or one whose letters fold
// only after decoding) is matched on the decoded text, with CR LF read as LF.

#include <QString>
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/session_index.h"
#include "text/text_decoder.h"

namespace karvex::text {

struct SearchQuery {
  std::string text;  // UTF-8
  bool regex = false;
  bool matchCase = false;
};

// What a query became: the needle in the log's code page and its folding, or the
// pattern. Shared by the threads of a search; each matches through a SessionMatcher.
class SessionSearch {
 public:
  SessionSearch(const SearchQuery& query, const TextDecoder& decoder);
  ~SessionSearch();
  SessionSearch(const SessionSearch&) = delete;
  SessionSearch& operator=(const SessionSearch&) = delete;

  // An invalid pattern: the reason, and where in the pattern it is (0-based character).
  bool isValid() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  long long errorOffset() const { return errorOffset_; }
  // Whether matching looks at the raw bytes only (no decoding, no regular expression).
  bool onBytes() const { return onBytes_; }
  // Whether a pattern is decoded only in the sessions whose bytes hold a run of characters
  // that every match holds.
  bool prefiltered() const { return prefiltered_; }

 private:
  friend class SessionMatcher;
  friend class BlockScan;
  // Bytes looked for in the raw text, each byte folded first (to the first byte of its
  // letter in any case, or to itself).
  struct ByteNeedle {
    std::string needle;  // folded
    std::array<unsigned char, 256> fold{};
    std::array<std::size_t, 256> shift{};
    // The bytes the needle's first and last bytes stand for (each in at most two cases), so
    // that candidates are found sixteen bytes at a time; false when a letter has more.
    bool byPairs = false;
    std::array<char, 2> firstBytes{}, lastBytes{};
    // Fills the tables from needle and fold.
    void prepare();
    // The first match at from or after, or npos.
    std::size_t find(std::string_view bytes, std::size_t from = 0) const;
  };
  void prefilter(const QString& pattern, const TextDecoder& decoder);

  SearchQuery query_;
  std::string error_;
  long long errorOffset_ = -1;
  bool onBytes_ = false;      // the needle is looked for in the raw bytes
  bool impossible_ = false;   // the code page cannot write the needle: nothing matches
  bool prefiltered_ = false;  // a pattern's sessions must hold needle_ first
  ByteNeedle needle_;         // the literal in the code page, or the pattern's plain run
  std::string pattern_;       // for the decoded text
  bool patternCaseless_ = false;
  std::string shownPattern_;  // the query as a pattern, literal or not, for where it matches
};

// Which sessions' bytes hold a search's literal, or a pattern's plain run (searchesBytes()),
// found in blocks of the log as they are read, in any order and on several threads at once,
// before the sessions are known: every caret begins a session, so a match counts where no
// caret lies after its first byte. For a literal these are the matching sessions; for a
// pattern the ones it may match.
class BlockScan {
 public:
  explicit BlockScan(const SessionSearch& search) : search_(search) {}
  static bool searchesBytes(const SessionSearch& search) {
    return search.isValid() && (search.onBytes() || search.prefiltered() || search.impossible_);
  }
  // A block read at position; blocks may overlap none, follow one another or not.
  void add(Offset position, std::string_view bytes);
  // Once every block is added: per session of offsets whether its bytes hold the needle.
  // Once only: what was found is let go.
  std::vector<char> sessions(const SessionOffsets& offsets);

 private:
  // The matches in bytes read at position that no caret after their first byte cuts, one
  // a session (the first of each).
  void scan(Offset position, std::string_view bytes, std::vector<Offset>& out) const;
  const SessionSearch& search_;
  mutable std::mutex lock_;
  std::vector<Offset> found_;
  // Each block's first and last bytes (one fewer than the needle's), for the matches across
  // the border of two blocks.
  std::map<Offset, std::string> heads_, tails_;
};

// One thread's matcher of a search.
class SessionMatcher {
 public:
  SessionMatcher(const SessionSearch& search, const TextDecoder& decoder);
  ~SessionMatcher();
  SessionMatcher(const SessionMatcher&) = delete;
  SessionMatcher& operator=(const SessionMatcher&) = delete;

  bool matches(std::string_view bytes);
  // Sessions i = 0 .. starts.size() - 2 of a block of the log, each the bytes [starts[i],
  // starts[i + 1]) as far as bytes holds them (none past its end): out[i] tells whether each
  // matches, as matches() of its bytes would. A literal, or a pattern's plain run, is looked
  // for in the whole block at once.
  void matches(std::string_view bytes, std::span<const std::size_t> starts, char* out);
  // The same for sessions first .. last - 1 of offsets, read into bytes from offsets[first].
  void matches(std::string_view bytes, const SessionOffsets& offsets, std::size_t first,
               std::size_t last, char* out);
  // A session [start, start + length) of the file that is read in blocks; a literal is
  // looked for block by block, a pattern on the whole text.
  bool matches(const BlockReader& read, Offset start, std::size_t length);

  // Where the search matches in a session's text as a text box holds it (decoded, each CR LF
  // one line end): start and length of each match, in order, none overlapping.
  struct Span {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Span&) const = default;
  };
  std::vector<Span> spans(const QString& text);

 private:
  bool patternMatches(std::string_view bytes);
  const SessionSearch& search_;
  TextDecoder decoder_;
  struct Pattern;
  std::unique_ptr<Pattern> pattern_;
  std::unique_ptr<Pattern> shown_;
  QString text_;                     // the decoded session, reused
  std::vector<std::size_t> starts_;  // a block's sessions, reused
};

}  // namespace karvex::text
