#include "platform/standard_streams.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace karvex {

namespace {

#ifdef _WIN32
bool isClosed(int fd) {
  // No handle behind the descriptor (-1), or none the process was given (-2).
  return _get_osfhandle(fd) < 0;
}

void holdOpen(int fd) {
  const int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
  if (null >= 0 && null != fd) {
    _dup2(null, fd);
    _close(null);
  }
}
#else
bool isClosed(int fd) {
  return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

void holdOpen(int fd) {
  // The lowest free descriptor is the one closed: open gives it back directly.
  const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
}
#endif

}  // namespace

ClosedStandardStreams guardStandardStreams() {
  ClosedStandardStreams closed;
  bool* flags[] = {&closed.input, &closed.output, &closed.error};
  // All three are looked at before any is held open, which would take a closed one's place.
  for (int fd = 0; fd < 3; ++fd) *flags[fd] = isClosed(fd);
  for (int fd = 0; fd < 3; ++fd)
    if (*flags[fd]) holdOpen(fd);
  return closed;
}

}  // namespace karvex
