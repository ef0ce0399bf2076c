#include "platform/file_stream.h"

#include <limits>

#include "platform/exceptions.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace karvex {

namespace {

[[noreturn]] void throwOpen(const std::string& fileName) {
  throw EFOpenError("Cannot open file " + fileName);
}

}  // namespace

#ifdef _WIN32

namespace {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), n);
  return wide;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName) : fileName_(fileName) {
  const std::wstring wide = widen(fileName);
  if (wide.empty()) throwOpen(fileName);
  // Full sharing: the mailer goes on appending, and may rotate (rename or delete) the log.
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throwOpen(fileName);
  handle_ = h;
}

TFileStream::~TFileStream() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

std::size_t TFileStream::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < count) {
    const std::size_t left = count - got;
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    const auto at = static_cast<std::uint64_t>(offset) + got;
    // The handle is synchronous: a read given an offset in an OVERLAPPED starts there and
    // returns once done. Reads from several threads are queued by the system, each at its
    // own offset; the file pointer they move is never used.
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), out + got, chunk, &n, &ov) || n == 0) break;
    got += n;
  }
  return got;
}

std::int64_t TFileStream::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) return -1;
  return size.QuadPart;
}

#else

TFileStream::TFileStream(const std::string& fileName) : fileName_(fileName) {
  if (fileName.empty()) throwOpen(fileName);
  int fd;
  do {
    fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwOpen(fileName);
  // A folder opens read-only on POSIX, but it is no log.
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    throwOpen(fileName);
  }
  fd_ = fd;
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileStream::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t got = 0;
  // A short count before the end comes only from a signal or a huge request; only the end
  // of the file (0) or an error stops the loop.
  while (got < count) {
    const std::size_t left = count - got;
    const std::size_t chunk = left > (std::size_t{1} << 30) ? (std::size_t{1} << 30) : left;
    const ssize_t n =
        ::pread(fd_, out + got, chunk, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::int64_t TFileStream::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

#endif

std::int64_t TFileStream::Seek(std::int64_t offset) {
  position_ = offset < 0 ? 0 : offset;
  return position_;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const std::size_t got = ReadAt(position_, buffer, count);
  position_ += static_cast<std::int64_t>(got);
  return got;
}

}  // namespace karvex
