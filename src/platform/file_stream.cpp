#include "platform/file_stream.h"

#include <algorithm>
#include <system_error>

#include "platform/exceptions.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/system_message.h"
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace karvex {

namespace {

[[noreturn]] void throwOpen(const std::string& fileName, std::string reason, OpenFailure failure) {
  throw EFOpenError("Cannot open file " + fileName, std::move(reason), failure);
}

// Reads count bytes at offset through readOnce(at, to, n), which reads at most n, gives 0
// at the end of the file and throws EReadError on an error. A short count before the end
// comes from a signal, a huge request or a read that stops before a bad block (the next
// one then fails); only the end of the file (0) or an error stops the loop.
template <class ReadOnce>
std::size_t readAll(std::int64_t offset, char* out, std::size_t count, ReadOnce readOnce) {
  std::size_t got = 0;
  while (got < count) {
    constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
    const std::size_t n = readOnce(static_cast<std::uint64_t>(offset) + got, out + got,
                                   std::min(count - got, kMostAtOnce));
    if (n == 0) break;
    got += n;
  }
  return got;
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

OpenFailure failureOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return OpenFailure::NotFound;
    case ERROR_ACCESS_DENIED:
      return OpenFailure::NoPermission;
    default:
      return OpenFailure::Other;
  }
}

// The same few words as elsewhere for the usual causes; the system's text for the rest.
std::string reasonOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Locked by another program";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "Too many levels of symbolic links";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
      return "Input/output error";
    default:
      break;
  }
  return systemMessage(code);
}

constexpr DWORD FullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What the name stands for now, through a handle that lives for this look only. No access
// is asked, so it works for a folder too. Under Windows' own rules a file removed while
// another program holds it open keeps its name until then, but opens no more.
std::optional<BY_HANDLE_FILE_INFORMATION> lookAt(const std::wstring& wide) {
  if (wide.empty()) return std::nullopt;
  HANDLE h = CreateFileW(wide.c_str(), 0, FullSharing, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return info;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

class HandleCloser {
 public:
  explicit HandleCloser(HANDLE handle) : h(handle) {}
  ~HandleCloser() { CloseHandle(h); }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

 private:
  HANDLE h;
};

}  // namespace

TFileStream::TFileStream(const std::string& fileName)
    : fileName_(fileName), wideName_(widen(fileName)) {
  if (wideName_.empty()) throwOpen(fileName, "No such file or directory", OpenFailure::NotFound);
  const DWORD attributes = GetFileAttributesW(wideName_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    throwOpen(fileName, reasonOf(code), failureOf(code));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throwOpen(fileName, "Is a directory", OpenFailure::Folder);
  // Opened once here so that a file that cannot be read says why now, not at each read.
  HANDLE h = CreateFileW(wideName_.c_str(), GENERIC_READ, FullSharing, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    throwOpen(fileName, reasonOf(code), failureOf(code));
  }
  const HandleCloser closer(h);
  // A console, a printer port or a pipe opens like a file, but it is no log.
  const DWORD type = GetFileType(h);
  if (type != FILE_TYPE_DISK)
    throwOpen(fileName,
              type == FILE_TYPE_PIPE ? "Is a pipe, not a regular file"
                                     : "Is a device, not a regular file",
              OpenFailure::NotRegular);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info)) identity_ = identityOf(info);
}

TFileStream::~TFileStream() = default;

// The handle is synchronous: a read given an offset in an OVERLAPPED starts there and
// returns once done, and the file pointer it moves is never used. Each call has a handle
// of its own, so reads from several threads never share one.
std::size_t TFileStream::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0 || count == 0) return 0;
  HANDLE h = CreateFileW(wideName_.c_str(), GENERIC_READ, FullSharing, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Gone, or deleted and pending until another program closes it: no longer the log.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_ACCESS_DENIED)
      return 0;
    throw EReadError(fileName_, reasonOf(error));
  }
  const HandleCloser closer(h);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) throw EReadError(fileName_, reasonOf(GetLastError()));
  if (identityOf(info) != identity_) return 0;
  return readAll(offset, static_cast<char*>(buffer), count,
                 [this, h](std::uint64_t at, char* to, std::size_t n) -> std::size_t {
                   OVERLAPPED ov{};
                   ov.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
                   ov.OffsetHigh = static_cast<DWORD>(at >> 32);
                   DWORD got = 0;
                   if (ReadFile(h, to, static_cast<DWORD>(n), &got, &ov)) return got;
                   // A read that starts at or past the end says so as an error of its own.
                   const DWORD error = GetLastError();
                   if (error == ERROR_HANDLE_EOF) return 0;
                   throw EReadError(fileName_, reasonOf(error));
                 });
}

std::int64_t TFileStream::Size() const {
  const auto info = lookAt(wideName_);
  if (!info || identityOf(*info) != identity_) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(info->nFileSizeHigh) << 32) |
                                   info->nFileSizeLow);
}

std::optional<FileIdentity> fileIdentityOf(const std::string& fileName) {
  const auto info = lookAt(widen(fileName));
  if (!info) return std::nullopt;
  return identityOf(*info);
}

#else

namespace {

std::string reasonOf(int error) {
  return std::generic_category().message(error);
}

OpenFailure failureOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return OpenFailure::NotFound;
    case EACCES:
    case EPERM:
      return OpenFailure::NoPermission;
    case EISDIR:
      return OpenFailure::Folder;
    default:
      return OpenFailure::Other;
  }
}

OpenFailure failureOf(mode_t mode) {
  return S_ISDIR(mode) ? OpenFailure::Folder : OpenFailure::NotRegular;
}

std::string notRegular(mode_t mode) {
  if (S_ISDIR(mode)) return reasonOf(EISDIR);
  if (S_ISFIFO(mode)) return "Is a FIFO, not a regular file";
  if (S_ISCHR(mode)) return "Is a character device, not a regular file";
  if (S_ISBLK(mode)) return "Is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
  return "Not a regular file";
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName) : fileName_(fileName) {
  if (fileName.empty()) throwOpen(fileName, reasonOf(ENOENT), OpenFailure::NotFound);
  // Opening a FIFO waits for a writer, and opening a device may act on it: the name is
  // looked at first. It may be replaced between the look and the open, so the open does
  // not wait either, and what was opened is looked at again.
  struct stat st;
  if (::stat(fileName.c_str(), &st) != 0) {
    const int error = errno;
    throwOpen(fileName, reasonOf(error), failureOf(error));
  }
  if (!S_ISREG(st.st_mode)) throwOpen(fileName, notRegular(st.st_mode), failureOf(st.st_mode));
  int fd;
  do {
    fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    throwOpen(fileName, reasonOf(error), failureOf(error));
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = errno;
    const bool regular = S_ISREG(st.st_mode);
    const std::string reason = regular ? reasonOf(error) : notRegular(st.st_mode);
    const OpenFailure failure = regular ? failureOf(error) : failureOf(st.st_mode);
    ::close(fd);
    throwOpen(fileName, reason, failure);
  }
  // Reads of a regular file never wait in vain; the flag goes so that none can fail for it.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::unique_ptr<TFileStream> TFileStream::adopt(int fd, const std::string& fileName) {
  std::unique_ptr<TFileStream> stream(new TFileStream);  // NOLINT(cppcoreguidelines-owning-memory)
  stream->fd_ = fd;
  stream->fileName_ = fileName;
  struct stat st;
  if (::fstat(fd, &st) == 0)
    stream->identity_ = {static_cast<std::uint64_t>(st.st_dev),
                         static_cast<std::uint64_t>(st.st_ino)};
  return stream;
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t TFileStream::ReadAt(std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0) return 0;
  return readAll(offset, static_cast<char*>(buffer), count,
                 [this](std::uint64_t at, char* to, std::size_t n) -> std::size_t {
                   for (;;) {
                     const ssize_t got = ::pread(fd_, to, n, static_cast<off_t>(at));
                     if (got >= 0) return static_cast<std::size_t>(got);
                     if (errno != EINTR) throw EReadError(fileName_, reasonOf(errno));
                   }
                 });
}

std::int64_t TFileStream::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::optional<FileIdentity> fileIdentityOf(const std::string& fileName) {
  struct stat st;
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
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
