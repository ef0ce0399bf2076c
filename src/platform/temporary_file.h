#pragma once
// A file of the program's own in the system's temporary folder, removed when the object
// is destroyed. Never includes a Qt header.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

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
  // Writes what is buffered and closes the file for writing; it stays until destroyed.
  // Throws as write does.
  void close();

  // UTF-8, as TFileStream takes it.
  const std::string& fileName() const { return fileName_; }

 private:
  std::filesystem::path path_;
  std::string fileName_;
  std::FILE* file_ = nullptr;
};

}  // namespace karvex
