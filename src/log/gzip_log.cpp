#include "log/gzip_log.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace karvex {

namespace {

// Blocks below glibc's mmap threshold (128 KiB): a larger one, once freed, raises that
// threshold for the rest of the run, and the window's growing arrays of rows then come
// from a heap that fragments (4 to 7 bytes a session more on a 1 GiB log). zlib loses
// nothing by the smaller blocks.
constexpr std::size_t InputBlock = std::size_t{64} << 10;
constexpr std::size_t OutputBlock = std::size_t{96} << 10;
// 16: a gzip wrapper (header and trailer checked), not zlib's own or raw deflate.
constexpr int GzipWindowBits = 16 + MAX_WBITS;

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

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

std::string cacheFolder() {
  std::filesystem::path base;
#ifdef _WIN32
  if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && *local != L'\0')
    base = local;
#else
  // The program never changes its environment, so reading it is safe on any thread.
  const char* xdg = std::getenv("XDG_CACHE_HOME");  // NOLINT(concurrency-mt-unsafe)
  const char* home = std::getenv("HOME");           // NOLINT(concurrency-mt-unsafe)
  if (xdg != nullptr && *xdg == '/')
    base = xdg;
  else if (home != nullptr && *home != '\0')
    base = std::filesystem::path(home) / ".cache";
#endif
  if (base.empty()) base = std::filesystem::temp_directory_path();
  return utf8Of(base / "Quillbeck" / "Karvex");
}

}  // namespace karvex
