#pragma once
// Read-only access to a log file that the mailer may be writing at the same time:
// opened with full sharing (readers, writers and renames are never blocked) and never
// written. A log is read with positioned reads in large blocks.
//
// On Windows no handle is kept between reads: a file deleted while any handle is open
// stays pending under its name until the last one closes, and no new file can be created
// under that name meanwhile, so a mailer that rotates by deleting and recreating its log
// would lose it. There each read, and each look at the size, opens the file by its name
// for that moment only, and gives nothing once the name stands for another file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace karvex {

// Which file a name stands for, whatever it is called now: two opens of one file give
// the same identity, a file renamed over the log gives another one.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class TFileStream {
 public:
  // fileName is UTF-8. Only a regular file is opened: what the name is, is looked at
  // first, and the open never waits (a FIFO without a writer, a device). Throws
  // EFOpenError "Cannot open file %s" with the reason when it cannot be opened for
  // reading (missing, a folder, a FIFO or device, no rights, empty name).
  explicit TFileStream(const std::string& fileName);
#ifndef _WIN32
  // A stream over a file the program holds open already, such as a copy of its own that
  // has no name any more: takes over fd, open for reading. fileName is what messages call it.
  static std::unique_ptr<TFileStream> adopt(int fd, const std::string& fileName);
#endif
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Reads up to count bytes at offset; returns how many came, fewer only at the end of the
  // file. A read the system fails throws EReadError (the bytes of this call are lost). On
  // Windows a read once the name stands for another file or none gives 0, as at the end.
  // Several threads may read at once: each read carries its own offset.
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count);

  // Sequential reads from the current position, as a stream.
  std::int64_t Seek(std::int64_t offset);
  std::size_t Read(void* buffer, std::size_t count);

  // Current size of the file, or -1 when it cannot be told (on Windows also when the
  // name stands for another file or none).
  std::int64_t Size() const;

  // The file that was opened. Elsewhere the stream goes on reading it whatever happens to
  // its name; on Windows it reads it only while the name still stands for it.
  const FileIdentity& Identity() const {
    return identity_;
  }

  const std::string& FileName() const {
    return fileName_;
  }

 private:
  TFileStream() = default;

  std::string fileName_;
  std::int64_t position_ = 0;
  FileIdentity identity_;
#ifdef _WIN32
  std::wstring wideName_;
#else
  int fd_ = -1;
#endif
};

// The identity of the file that fileName (UTF-8) names now; nothing when there is none.
std::optional<FileIdentity> fileIdentityOf(const std::string& fileName);

}  // namespace karvex
