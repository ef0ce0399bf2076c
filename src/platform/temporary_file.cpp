#include "platform/temporary_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <random>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>
#endif

namespace karvex {

namespace {

std::string reasonOf(int error) {
  return std::generic_category().message(error);
}

[[noreturn]] void throwCreate(int error) {
  throw std::runtime_error("Cannot create a temporary file: " + reasonOf(error));
}

[[noreturn]] void throwWrite(int error) {
  throw std::runtime_error("Cannot write a temporary file: " + reasonOf(error != 0 ? error : EIO));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& prefix, const std::string& suffix,
                             const std::filesystem::path& where) {
  std::error_code ec;
  const std::filesystem::path folder =
      where.empty() ? std::filesystem::temp_directory_path(ec) : where;
  if (ec) throwCreate(ec.value());
  if (!where.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) throwCreate(ec.value());
  }
#ifdef _WIN32
  // No mkstemps here: a random name, created only if it does not exist yet.
  std::random_device seed;
  std::mt19937_64 random(seed());
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    path_ = folder / (prefix + std::to_string(random() % 1000000000000ULL) + suffix);
    // Deleted with its last handle: the readers open it by name meanwhile, sharing that.
    fd = _wopen(path_.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throwCreate(errno);
  file_ = _fdopen(fd, "w+b");
#else
  std::string pattern = (folder / (prefix + "XXXXXX" + suffix)).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) throwCreate(errno);
  path_ = name.data();
  // Nameless from here on: the descriptor is all there is of it, and it goes with the
  // process however that ends.
  ::unlink(name.data());
  file_ = fdopen(fd, "w+b");
#endif
  fileName_ = utf8Of(path_);
  if (file_ == nullptr) {
    const int error = errno;
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
#ifdef _WIN32
    std::filesystem::remove(path_, ec);
#endif
    throwCreate(error);
  }
}

TemporaryFile::~TemporaryFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void TemporaryFile::write(const void* data, std::size_t count) {
  errno = 0;
  if (file_ == nullptr || closed_ || std::fwrite(data, 1, count, file_) != count) throwWrite(errno);
}

void TemporaryFile::flush() {
  errno = 0;
  if (file_ == nullptr || closed_ || std::fflush(file_) != 0 || std::ferror(file_))
    throwWrite(errno);
}

void TemporaryFile::close() {
  if (file_ == nullptr || closed_) return;
  closed_ = true;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) throwWrite(errno);
}

std::unique_ptr<TFileStream> TemporaryFile::reader() const {
  if (file_ != nullptr) std::fflush(file_);
#ifdef _WIN32
  return std::make_unique<TFileStream>(fileName_);
#else
  const int fd = file_ == nullptr ? -1 : ::fcntl(::fileno(file_), F_DUPFD_CLOEXEC, 3);
  if (fd < 0) throw std::runtime_error("Cannot read a temporary file: " + reasonOf(errno));
  return TFileStream::adopt(fd, fileName_);
#endif
}

}  // namespace karvex
