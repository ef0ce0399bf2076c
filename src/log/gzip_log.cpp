#include "log/gzip_log.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/exceptions.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace karvex {

namespace {

constexpr std::size_t InputBlock = std::size_t{1} << 20;
constexpr std::size_t OutputBlock = std::size_t{4} << 20;
// 16: a gzip wrapper (header and trailer checked), not zlib's own or raw deflate.
constexpr int GzipWindowBits = 16 + MAX_WBITS;

struct Inflater {
  z_stream stream{};
  Inflater() {
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

std::string stopText(const char* what, std::uint64_t at, std::uint64_t inflated) {
  return std::string(what) + " at byte " + std::to_string(at) + " of the file (after " +
         std::to_string(inflated) + " bytes of text)";
}

}  // namespace

bool isGzipFile(TFileStream& file) {
  unsigned char head[2] = {};
  return file.ReadAt(0, head, 2) == 2 && head[0] == 0x1F && head[1] == 0x8B;
}

GunzipOutcome gunzipLog(TFileStream& file, const InflatedSink& sink,
                        const GunzipProgress& progress) {
  GunzipOutcome outcome;
  const std::int64_t fileSize = file.Size();
  std::vector<unsigned char> input(InputBlock);
  std::vector<unsigned char> output(OutputBlock);
  Inflater inflater;
  z_stream& z = inflater.stream;

  std::uint64_t readAt = 0;    // next byte of the file to read
  bool memberStarted = false;  // some of the current member has been given to inflate
  bool atEnd = false;          // the file has no more bytes
  for (;;) {
    if (z.avail_in == 0 && !atEnd) {
      const std::size_t got =
          file.ReadAt(static_cast<std::int64_t>(readAt), input.data(), input.size());
      readAt += got;
      z.next_in = input.data();
      z.avail_in = static_cast<uInt>(got);
      atEnd = got == 0;
      if (progress) progress(readAt - z.avail_in, fileSize);
    }
    if (z.avail_in == 0 && atEnd) {
      if (memberStarted) {
        outcome.complete = false;
        outcome.problem = stopText("the compressed data ends early", readAt, outcome.inflated);
      }
      break;
    }
    if (!memberStarted && z.next_in[0] != 0x1F) {
      // What follows a member is not another one.
      outcome.complete = false;
      outcome.problem =
          stopText("data that is not compressed follows", readAt - z.avail_in, outcome.inflated);
      break;
    }
    memberStarted = true;
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = output.size() - z.avail_out;
    if (produced > 0) {
      sink(reinterpret_cast<const char*>(output.data()), produced);
      outcome.inflated += produced;
    }
    if (status == Z_STREAM_END) {
      memberStarted = false;
      outcome.compressedRead = readAt - z.avail_in;
      inflateReset(&z);
    } else if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
      outcome.complete = false;
      const char* reason = z.msg != nullptr ? z.msg : "damaged data";
      outcome.problem =
          stopText((std::string("the compressed data is damaged (") + reason + ")").c_str(),
                   readAt - z.avail_in, outcome.inflated);
      break;
    } else if (status == Z_MEM_ERROR) {
      throw std::bad_alloc();
    }
    // Z_OK and Z_BUF_ERROR (no progress without more input) read on.
  }
  if (progress) progress(readAt, fileSize);
  return outcome;
}

}  // namespace karvex

// ---- The inflated copy -----------------------------------------------------------------

namespace karvex {

namespace {

std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A file of our own, created new (never one that is there already), written in order.
class CopyWriter {
 public:
  explicit CopyWriter(const std::filesystem::path& folder) {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      path_ = folder / ("inflated-" + std::to_string(random()) + std::to_string(random()) + ".log");
#ifdef _WIN32
      fd_ = _wopen(path_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
#endif
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) error_ = errno;
  }
  ~CopyWriter() {
    close();
  }
  CopyWriter(const CopyWriter&) = delete;
  CopyWriter& operator=(const CopyWriter&) = delete;

  bool opened() const {
    return fd_ >= 0;
  }
  int error() const {
    return error_;
  }
  const std::filesystem::path& path() const {
    return path_;
  }

  // False, with error() set, when the bytes could not all be written.
  bool write(const char* data, std::size_t size) {
    while (size > 0) {
      const std::size_t chunk = std::min<std::size_t>(size, std::size_t{1} << 30);
#ifdef _WIN32
      const int n = _write(fd_, data, static_cast<unsigned>(chunk));
#else
      const ssize_t n = ::write(fd_, data, chunk);
      if (n < 0 && errno == EINTR) continue;
#endif
      if (n <= 0) {
        error_ = n < 0 ? errno : ENOSPC;
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool close() {
    if (fd_ < 0) return true;
#ifdef _WIN32
    const bool ok = _close(fd_) == 0;
#else
    const bool ok = ::close(fd_) == 0;
#endif
    if (!ok) error_ = errno;
    fd_ = -1;
    return ok;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  int error_ = 0;
};

struct CopyFailed {
  int error;
};

}  // namespace

InflatedCopy::~InflatedCopy() {
  if (removed_) return;
  std::error_code ignored;
  std::filesystem::remove(pathOf(fileName_), ignored);
}

void InflatedCopy::releaseName() {
#ifndef _WIN32
  std::error_code ignored;
  removed_ = std::filesystem::remove(pathOf(fileName_), ignored);
#endif
}

InflatedLog inflateLog(TFileStream& compressed, const std::string& folder,
                       const GunzipProgress& progress) {
  const std::filesystem::path dir = pathOf(folder);
  auto fail = [&](int error) -> EFOpenError {
    const std::string reason =
        error == ENOSPC ? "there is not enough room in " + folder + " for its text"
                        : "its text cannot be written to " + folder + ": " + std::strerror(error);
    return EFOpenError("Cannot open file " + compressed.FileName(), reason);
  };
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  CopyWriter writer(dir);
  if (!writer.opened()) throw fail(writer.error());
  InflatedLog log;
  log.storage = std::make_unique<InflatedCopy>(utf8Of(writer.path()));
  try {
    log.outcome = gunzipLog(
        compressed,
        [&](const char* data, std::size_t size) {
          if (!writer.write(data, size)) throw CopyFailed{writer.error()};
        },
        progress);
  } catch (const CopyFailed& failed) {
    throw fail(failed.error);  // the storage's destructor removes the part written
  }
  if (!writer.close()) throw fail(writer.error());
  log.stream = std::make_unique<TFileStream>(log.storage->fileName());
  log.storage->releaseName();
  return log;
}

std::string cacheFolder() {
  std::filesystem::path base;
#ifdef _WIN32
  if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && *local != L'\0')
    base = local;
#else
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    base = std::filesystem::path(home) / ".cache";
#endif
  if (base.empty()) base = std::filesystem::temp_directory_path();
  return utf8Of(base / "Quillbeck" / "Karvex");
}

}  // namespace karvex
