#include "log/session_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

#include "log/read_buffer.h"
#include "log/session_loader.h"

namespace karvex {

namespace {

constexpr char SessionMark = '^';

// Files smaller than this are indexed on the calling thread alone: starting threads would
// cost more than they save.
constexpr Offset ThreadedIndexBytes = Offset{32} << 20;

void checkBlockSize(std::size_t blockSize) {
  if (blockSize == 0 || blockSize % 1024 != 0)
    throw std::invalid_argument("index block size must be a positive multiple of 1024");
}

// Appends the marks of buffer, which was read at position.
void appendMarks(const char* begin, std::size_t got, Offset position, SessionOffsets& offsets,
                 const BlockVisitor& visit) {
  if (visit && got > 0) visit(position, std::string_view(begin, got));
  const char* const end = begin + got;
  for (const char* p = begin;
       (p = static_cast<const char*>(std::memchr(p, SessionMark, end - p))) != nullptr; ++p)
    offsets.push_back(position + (p - begin));
}

// The scan front to back from position, a block at a time, up to the first short read;
// returns the position after it.
Offset scanFrom(const BlockReader& read, Offset position, SessionOffsets& offsets,
                std::size_t blockSize, const BlockVisitor& visit) {
  AlignedReadBuffer buffer(blockSize);
  for (;;) {
    const std::size_t got = read(position, buffer.data(), blockSize);
    appendMarks(buffer.data(), got, position, offsets, visit);
    position += static_cast<Offset>(got);
    if (got != blockSize) return position;
  }
}

// One chunk's scan: its marks, and where its first short read ended (-1: none was short).
struct Chunk {
  SessionOffsets offsets;
  Offset shortEnd = -1;
  std::exception_ptr failure;
};

}  // namespace

void indexSessions(const BlockReader& read, Offset fileSize, SessionOffsets& offsets,
                   std::size_t blockSize, const BlockVisitor& visit) {
  checkBlockSize(blockSize);
  if (fileSize == 0) return;
  // A reader taking 1024 bytes at a time goes on while every read is full and stops at
  // the first short one. A full large block is a run of full 1024-byte reads; a short
  // one ends in a short read (or, when its length is a multiple of 1024, in a read that
  // would have come back empty), so the scan stops after it with the same offsets.
  offsets.push_back(scanFrom(read, 0, offsets, blockSize, visit));
}

void indexSessionsOnThreads(const BlockReader& read, Offset fileSize, SessionOffsets& offsets,
                            std::size_t threads, std::size_t blockSize, std::size_t chunkBlocks,
                            const BlockVisitor& visit) {
  checkBlockSize(blockSize);
  const Offset chunkBytes = static_cast<Offset>(blockSize * std::max<std::size_t>(chunkBlocks, 1));
  const std::size_t chunkCount = fileSize > 0 ? static_cast<std::size_t>(fileSize / chunkBytes) : 0;
  if (threads <= 1 || chunkCount < 2) {
    indexSessions(read, fileSize, offsets, blockSize, visit);
    return;
  }
  // Every chunk reads the blocks the scan front to back would read there; the first
  // short read in file order decides, and what the chunks after it found is dropped.
  std::vector<Chunk> chunks(chunkCount);
  std::atomic<std::size_t> nextChunk{0};
  const auto work = [&] {
    AlignedReadBuffer buffer(blockSize);
    for (std::size_t c; (c = nextChunk.fetch_add(1)) < chunkCount;) {
      Chunk& chunk = chunks[c];
      try {
        const Offset start = static_cast<Offset>(c) * chunkBytes;
        for (Offset position = start; position < start + chunkBytes;) {
          const std::size_t got = read(position, buffer.data(), blockSize);
          appendMarks(buffer.data(), got, position, chunk.offsets, visit);
          position += static_cast<Offset>(got);
          if (got != blockSize) {
            chunk.shortEnd = position;
            break;
          }
        }
      } catch (...) {
        chunk.failure = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < std::min(threads, chunkCount); ++i) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // the threads there are, and this one, do it all
      }
    }
    work();
  }
  // The offsets are the report's largest memory: they are joined into room made once, with
  // some for the tail after the last chunk, and each chunk's freed as it is copied.
  std::size_t marks = 0;
  for (const Chunk& chunk : chunks) marks += chunk.offsets.size();
  offsets.reserve(offsets.size() + marks + marks / chunkCount + 64);
  for (Chunk& chunk : chunks) {
    if (chunk.failure) std::rethrow_exception(chunk.failure);
    offsets.append(chunk.offsets.begin(), chunk.offsets.end());
    chunk.offsets = SessionOffsets();
    if (chunk.shortEnd >= 0) {
      offsets.push_back(chunk.shortEnd);
      return;
    }
  }
  offsets.push_back(
      scanFrom(read, static_cast<Offset>(chunkCount) * chunkBytes, offsets, blockSize, visit));
}

void indexSessions(TFileStream& file, SessionOffsets& offsets, const BlockVisitor& visit) {
  const BlockReader read = [&file](Offset offset, char* buffer, std::size_t count) {
    return file.ReadAt(offset, buffer, count);
  };
  const Offset size = file.Size();
  if (size < ThreadedIndexBytes)
    indexSessions(read, size, offsets, IndexBlockSize, visit);
  else
    indexSessionsOnThreads(read, size, offsets, defaultLoadThreads(), IndexBlockSize, 8, visit);
}

}  // namespace karvex
