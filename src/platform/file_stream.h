#pragma once
// Read-only access to a log file that the mailer may be writing at the same time:
// opened with full sharing (readers, writers and renames are never blocked) and never
// written. A log is read with positioned reads in large blocks.

#include <cstddef>
#include <cstdint>
#include <string>

namespace karvex {

class TFileStream {
public:
  // fileName is UTF-8. Throws EFOpenError "Cannot open file %s" when the file cannot
  // be opened for reading (missing, a folder, no rights, empty name).
  explicit TFileStream(const std::string& fileName);
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Reads up to count bytes at offset; returns how many came. A failed read counts as 0.
  // Several threads may read at once: each read carries its own offset.
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count);

  // Sequential reads from the current position, as a stream.
  std::int64_t Seek(std::int64_t offset);
  std::size_t Read(void* buffer, std::size_t count);

  // Current size of the file, or -1 when it cannot be told.
  std::int64_t Size() const;

  const std::string& FileName() const { return fileName_; }

private:
  std::string fileName_;
  std::int64_t position_ = 0;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace karvex
