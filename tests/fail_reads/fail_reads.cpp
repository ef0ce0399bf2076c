// Preloaded into a test's program (LD_PRELOAD), this makes the disk under one file fail:
// with KARVEX_FAIL_READS=OFFSET:PATH, a positioned read of that file (the same file,
// whatever name it was opened by) fails with EIO at OFFSET and past it, and a read that
// reaches OFFSET stops short before it, as a read over a bad block does. Without the
// variable every read is the system's own. With KARVEX_FAIL_READS_WHILE=FILE as well, the
// reads fail only while FILE exists: a test makes the disk fail while a program it runs
// is at work.
//
// The variables are read at each read, so a test program may set them between loads.

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

PreadFn next(const char* name) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives an object pointer
  return reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, name));
}

// The offset reads of fd fail from, or -1 when they do not fail. A read at or past the end
// of the file reaches no block of it, so it never fails.
off_t failingFrom(int fd, off_t offset) {
  const char* rule = std::getenv("KARVEX_FAIL_READS");  // NOLINT(concurrency-mt-unsafe)
  if (rule == nullptr) return -1;
  char* rest = nullptr;
  const long long from = std::strtoll(rule, &rest, 10);
  if (rest == rule || *rest != ':' || from < 0) return -1;
  const char* trigger = std::getenv("KARVEX_FAIL_READS_WHILE");  // NOLINT(concurrency-mt-unsafe)
  struct stat exists {};
  if (trigger != nullptr && ::stat(trigger, &exists) != 0) return -1;
  struct stat named {};
  struct stat open {};
  if (::stat(rest + 1, &named) != 0 || ::fstat(fd, &open) != 0) return -1;
  if (named.st_dev != open.st_dev || named.st_ino != open.st_ino) return -1;
  if (offset >= open.st_size) return -1;
  return static_cast<off_t>(from);
}

ssize_t failingRead(PreadFn real, int fd, void* buffer, size_t count, off_t offset) {
  const off_t from = failingFrom(fd, offset);
  if (from >= 0 && count > 0) {
    if (offset >= from) {
      errno = EIO;
      return -1;
    }
    if (static_cast<std::uint64_t>(from - offset) < count)
      count = static_cast<size_t>(from - offset);
  }
  return real(fd, buffer, count, offset);
}

}  // namespace

extern "C" {

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const PreadFn real = next("pread");
  return failingRead(real, fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  static const PreadFn real = next("pread64");
  return failingRead(real, fd, buffer, count, offset);
}

}  // extern "C"
