#pragma once
// Reads every indexed session, cuts and parses it. A conversion error ends only that
// session's parse; the load goes on and the error is reported with its session.

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/session_index.h"
#include "log/session_parser.h"
#include "log/session_record.h"
#include "platform/convert.h"
#include "platform/file_stream.h"

namespace karvex {

// Sessions are read in runs of consecutive sessions of at most this many bytes; a larger
// session is read on its own.
constexpr std::size_t LoadWindowSize = std::size_t{8} << 20;

struct SessionError {
  std::size_t index = 0;  // 0-based session index
  std::string message;    // the EConvertError's text
};

// The threads a load uses when it is not told: the cores the process may run on, within
// reason.
std::size_t defaultLoadThreads();

struct LoadResult {
  std::vector<SessionError> errors;  // in session order
  // The sessions read: all of them, or fewer when the file turned out shorter than
  // indexed. The first one from here on was no longer (or no longer wholly, for the one
  // before it) in the file when it was read; those from here on were not parsed and are as
  // the index left them. Every session that starts before the new end is read.
  std::size_t sessions = 0;
  bool shortened = false;  // the file ended before the index's end while it was read
};

// sessions must have an element per offset, all as the index left them. afterSession(k)
// runs on the calling thread once per session read, in order, after it was parsed (or its
// parse failed). Sessions are read and parsed on `threads` threads (0: the default), the
// calling thread among them; the records and errors are the same whatever the count.
// Errors other than conversion errors (memory, I/O exceptions), and any exception of
// afterSession, end the load and propagate: afterSession has then run for every session
// before the failing one, and the sessions after it are as the index left them.
// Only the indexed bytes are read. A session the file's new end cuts keeps what is still
// there and the load ends after it; a session that starts at or past the end ends the load
// before it.
// A session larger than the window is read in blocks, keeping only what its cut uses.
// read is called from every load thread at once, so it must not keep a position of its
// own; an exception it throws is an error like any other.
// What the records point to is kept in store, which must outlive them.
LoadResult loadSessions(const BlockReader& read, const SessionOffsets& offsets,
                        std::vector<TRec>& sessions, RecordStore& store, const FormatSettings& fs,
                        const std::function<void(std::size_t)>& afterSession,
                        std::size_t windowSize = LoadWindowSize, std::size_t threads = 0);

inline LoadResult loadSessions(const BlockReader& read, const SessionOffsets& offsets,
                               SessionArray& sessions, const FormatSettings& fs,
                               const std::function<void(std::size_t)>& afterSession,
                               std::size_t windowSize = LoadWindowSize, std::size_t threads = 0) {
  return loadSessions(read, offsets, sessions.records(), sessions.store(), fs, afterSession,
                      windowSize, threads);
}

// The same, read from an open file with positioned reads.
inline LoadResult loadSessions(TFileStream& file, const SessionOffsets& offsets,
                               SessionArray& sessions, const FormatSettings& fs,
                               const std::function<void(std::size_t)>& afterSession,
                               std::size_t windowSize = LoadWindowSize, std::size_t threads = 0) {
  return loadSessions([&file](Offset offset, char* buffer,
                              std::size_t count) { return file.ReadAt(offset, buffer, count); },
                      offsets, sessions, fs, afterSession, windowSize, threads);
}

// What a streamed load hands over: session k's record, and the text of the conversion
// error that ended its parse (null when none did). What the record points to lasts until
// the sink returns.
using SessionSink = std::function<void(std::size_t k, TRec& rec, const std::string* error)>;

// Runs in a streamed load are at most this long: short enough that a run is still in
// the cache when it is handed over.
constexpr std::size_t StreamWindowSize = std::size_t{1} << 20;

// loadSessions for a caller that needs each session once, such as a report: the records
// are the load's own, handed to take(k, rec, error) in order on the calling thread and
// dropped after their run, so that the memory is that of the runs in flight whatever the
// log's size, and the caller's work on one run overlaps the parse of the next. Ends,
// fails and propagates as loadSessions does; the result's errors stay empty, each was
// handed over with its session.
LoadResult streamSessions(TFileStream& file, const SessionOffsets& offsets,
                          const FormatSettings& fs, const SessionSink& take,
                          std::size_t windowSize = StreamWindowSize, std::size_t threads = 0);

// A run of consecutive sessions of a streamed load, as far as it is handed over: sessions
// first, first + 1, ... with their records, and the conversion errors among them in order.
struct ParsedRun {
  std::size_t first = 0;
  std::span<TRec> records;
  std::span<const SessionError> errors;
  // The run's bytes from its first session's offset on, as far as the file gave them, for
  // the first stage; empty for a session larger than a run, which is read in blocks.
  std::string_view bytes;
  // Under a selection, per session whether it was chosen (and parsed); else empty.
  std::span<const char> chosen;
  // With RunStages::checks: each record's sessionCheck, in the same order.
  std::span<const std::uint32_t> checks;
  // With RunStages::transferSums: each session's transfer sizes summed, in the same order.
  std::span<const TransferSums> sums;
};

// streamSessions in two stages, for a caller whose work per session costs about as much
// as its parse. prepare(worker, run, product) runs on the load thread that parsed the
// run, as soon as it is parsed, on several threads at once (each on a run of its own):
// worker, below the load's thread count, tells the threads apart, so that each can keep
// state of its own; product is the run's to fill, holding what an earlier prepare left in
// it (already taken), whose memory may be reused. The run's records are released right
// after it, on the same thread. take(run, product) then runs on the calling thread, once
// per run, in order, with the run's errors but no records. The sessions are those
// streamSessions would hand over; an exception of either stage ends the load as one of
// streamSessions' sink does, with every run before that one taken.
// select, when given, runs on the load thread before it parses session k, with the
// session's bytes as read (empty for a session larger than a run: it is read in blocks, so
// select reads it itself); a session it declines is not parsed, its record stays empty
// and the run's `chosen` says so. Picking sessions by their text this way costs a search,
// not a parse, per session left out. wanted, when not empty, says per session of the index
// whether it may be chosen at all, known before the load (from a scan of the bytes the
// index read): only those are read (neighbours together) and given to select (chosen,
// without select); a run is read whole only when its last byte is no longer there, so that a
// log cut short ends the load where a full read would.
struct RunStages {
  std::function<bool(std::size_t worker, std::size_t k, std::string_view bytes)> select;
  std::span<const char> wanted;
  std::function<void(std::size_t worker, const ParsedRun& run, std::any& product)> prepare;
  std::function<void(const ParsedRun& run, std::any& product)> take;
  // Whether the runs carry each session's sessionCheck.
  bool checks = false;
  // Whether take is still handed the run's records after prepare: a caller that must see
  // every record in order has the part of its work that needs no order done by prepare.
  bool keepRecords = false;
  // A one-pass load's only: the records keep no transfers, and the runs carry the sums of
  // their sizes instead (ParseSession's sums), for a caller that adds no more of them.
  bool transferSums = false;
};
LoadResult streamRuns(TFileStream& file, const SessionOffsets& offsets, const FormatSettings& fs,
                      const RunStages& stages, std::size_t windowSize = StreamWindowSize,
                      std::size_t threads = 0);

// A load without an index, for a caller that needs neither the sessions' count nor their
// offsets before it starts (a report of sums): the file is read once, front to back, in
// blocks of blockSize that the load's threads read, cut into sessions and parse at once,
// so that no byte is read twice. A run is the sessions that begin in one block (the last
// of them read on past the block's end, up to the next mark); the sessions are those the
// index and a load would give, the bytes before the first mark belong to none, and the
// reads stop at the first that comes back short, as the index's do.
// stages.prepare and take run as for streamRuns, with two differences: prepare is handed
// its run with first 0, since the sessions before it are not counted yet (the errors'
// indices count from the run's first session too), and take gets the run's place in the
// log. select, wanted and checks are not taken (std::invalid_argument); transferSums is.
struct OnePassResult {
  std::size_t sessions = 0;  // handed over, in all
  Offset end = 0;            // where the reads stopped: the bytes of the log that were read
  // The reads stopped before the size the file had at the start.
  bool shortened = false;
};
constexpr std::size_t OnePassBlockSize = std::size_t{256} << 10;
OnePassResult streamLog(const BlockReader& read, Offset sizeAtStart, const FormatSettings& fs,
                        const RunStages& stages, std::size_t blockSize = OnePassBlockSize,
                        std::size_t threads = 0);
OnePassResult streamLog(TFileStream& file, const FormatSettings& fs, const RunStages& stages,
                        std::size_t blockSize = OnePassBlockSize, std::size_t threads = 0);

// Parses sessions [first, last) of the index again, one after another on the calling
// thread, into records (resized to last - first; what they point to is kept in arena) as a
// load parses them, with each one's sessionCheck in checks. A conversion error ends that
// session's parse as in a load and is not reported again. Returns how many of them the
// file still holds (a session it cuts short counts, and is the last).
std::size_t remakeSessions(const BlockReader& read, const SessionOffsets& offsets,
                           std::size_t first, std::size_t last, const FormatSettings& fs,
                           RecordArena& arena, std::vector<TRec>& records,
                           std::vector<std::uint32_t>& checks);

// Forgets every session's transfers; the arrays keep their lengths (the storage goes with
// the array's clear()).
void FreeTransfers(SessionArray& sessions, const SessionOffsets& offsets);

}  // namespace karvex
