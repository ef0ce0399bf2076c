#pragma once
// A file of the program's own in the system's temporary folder (TMPDIR), which no way of
// ending the program leaves behind: elsewhere it loses its name as soon as it is open, on
// Windows it is deleted when its last handle closes. Never includes a Qt header.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/file_stream.h"

namespace karvex {

class TemporaryFile {
 public:
  // Creates a new, empty file named prefix, a unique part and suffix, open for writing, in
  // folder (made when missing), or in the system's temporary folder when folder is empty.
  // Throws std::runtime_error "Cannot create a temporary file: <reason>".
  TemporaryFile(const std::string& prefix, const std::string& suffix,
                const std::filesystem::path& folder = {});
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Appends count bytes. Throws std::runtime_error "Cannot write a temporary file: <reason>".
  void write(const void* data, std::size_t count);
  // Writes what is buffered, so that readers see it; more may be appended after it.
  // Throws as write does.
  void flush();
  // Writes what is buffered; nothing more is written. Throws as write does.
  void close();

  // A stream that reads the file; it lasts while either this object or the stream does.
  std::unique_ptr<TFileStream> reader() const;

  // The name it was made under, UTF-8 (elsewhere than on Windows it is gone already).
  const std::string& fileName() const { return fileName_; }

 private:
  std::filesystem::path path_;
  std::string fileName_;
  std::FILE* file_ = nullptr;
  bool closed_ = false;
};

}  // namespace karvex
