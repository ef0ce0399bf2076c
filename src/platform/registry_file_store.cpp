// The settings store where there is no registry: one key is one file in the registry
// export format, $XDG_CONFIG_HOME/<key path without "Software">.reg, so
// "\Software\Quillbeck\Karvex" lives in ~/.config/Quillbeck/Karvex.reg.
//
// Two running copies may write at once: every write takes an exclusive lock on a lock
// file beside the settings file, re-reads the file, changes one value and replaces the
// file by rename, so neither loses the other's values and a crash leaves the old file
// or the new one, never a part. A file that cannot be parsed is never written.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_reg_file.h"
#include "platform/registry_value.h"

namespace karvex {

namespace fs = std::filesystem;
using registry::Value;

namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER";

struct KeyLocation {
  fs::path file;
  std::string section;  // the key's name in the file
};

std::optional<fs::path> configHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".config";
  return std::nullopt;
}

std::optional<KeyLocation> locateKey(const std::string& key) {
  std::string_view path = key;
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t cut = path.find('\\');
    const std::string part(path.substr(0, cut));
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
        part.find('\0') != std::string::npos) {
      return std::nullopt;
    }
    parts.push_back(part);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  KeyLocation loc;
  loc.section = kRoot;
  for (const std::string& part : parts) loc.section += '\\' + part;
  // Everything under the config folder is per-user software settings already.
  if (registry::sameName(parts.front(), "Software")) parts.erase(parts.begin());
  if (parts.empty()) return std::nullopt;
  const auto home = configHome();
  if (!home) return std::nullopt;
  loc.file = *home;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) loc.file /= parts[i];
  loc.file /= parts.back() + ".reg";
  return loc;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Held for the whole read-change-replace of a write. The lock lives on a file of its
// own because the settings file itself is replaced, and a lock on a replaced file
// excludes nobody.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& file)
      : fd_(::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_.get() < 0) return;
    while (::flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return;
    }
    locked_ = true;
  }
  bool locked() const { return locked_; }

 private:
  Fd fd_;
  bool locked_ = false;
};

enum class ReadStatus { kOk, kMissing, kUnreadable };

ReadStatus readWhole(const fs::path& file, std::string& text, int& error) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = errno;
    return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kUnreadable;
  }
  text.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0) return ReadStatus::kOk;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return ReadStatus::kUnreadable;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// ".NAME.", the start of a temporary file's name beside the file. Appended piece by piece:
// GCC 12 at -O3 warns falsely (-Wrestrict) about a literal + std::string&& here.
std::string temporaryPrefix(const fs::path& file) {
  std::string prefix(1, '.');
  prefix += file.filename().string();
  prefix += '.';
  return prefix;
}

// Writes text to a temporary file in the same folder, makes it durable, then renames it
// over the file: readers and a crash see the old contents or the new, whole.
bool replaceFile(const fs::path& file, const std::string& text) {
  std::string tmpl = (file.parent_path() / temporaryPrefix(file).append("XXXXXX")).string();
  Fd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat old {};
  const bool ok =
      (::stat(file.c_str(), &old) != 0 || ::fchmod(fd.get(), old.st_mode & 07777) == 0) &&
      writeAll(fd.get(), text) && ::fsync(fd.get()) == 0 && ::close(fd.release()) == 0 &&
      ::rename(tmpl.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  Fd dir(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

// Temporary files of writes that never finished (the writer was killed). Called under
// the write lock, when no write is under way, so any such file is left over.
void removeStaleTemporaries(const fs::path& file) {
  const std::string prefix = temporaryPrefix(file);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      fs::remove(entry.path(), ec);
    }
  }
}

std::string describeDamage(const fs::path& file, const registry::RegFileParse& parse) {
  return "The settings file " + file.string() + " is damaged (line " +
         std::to_string(parse.errorLine) + ": " + parse.error +
         "); it was left unchanged. Correct or remove it.";
}

}  // namespace

struct TRegistry::Impl {
  bool open = false;
  KeyLocation location;
  std::string openError;

  // The key's values as the file holds them now; nullopt when the file is gone or
  // cannot be parsed, which reads as a key without values.
  std::optional<std::vector<Value>> load() const {
    std::string text;
    int error = 0;
    if (!open || readWhole(location.file, text, error) != ReadStatus::kOk) return std::nullopt;
    auto parse = registry::parseRegFile(text, location.section);
    if (!parse.ok) return std::nullopt;
    return std::move(parse.values);
  }

  std::optional<Value> find(const std::string& name) const {
    const auto values = load();
    if (!values) return std::nullopt;
    for (const Value& v : *values) {
      if (registry::sameName(v.name, name)) return v;
    }
    return std::nullopt;
  }

  // Applies change to the current values under the write lock and stores them when it
  // reports a change. False when the file is gone, damaged or cannot be replaced.
  bool update(const std::function<bool(std::vector<Value>&)>& change) const {
    if (!open) return false;
    const WriteLock lock(location.file);
    if (!lock.locked()) return false;
    std::string text;
    int error = 0;
    if (readWhole(location.file, text, error) != ReadStatus::kOk) return false;
    auto parse = registry::parseRegFile(text, location.section);
    if (!parse.ok) return false;
    if (!change(parse.values)) return true;
    removeStaleTemporaries(location.file);
    return replaceFile(location.file, registry::formatRegFile(location.section, parse.values));
  }

  void write(const std::string& name, Value v) const {
    // A line break in a name would make the file unreadable.
    if (name.find_first_of("\r\n") != std::string::npos) throw registry::setDataFailed(name);
    v.name = name;
    const bool ok = update([&](std::vector<Value>& values) {
      for (Value& old : values) {
        if (registry::sameName(old.name, name)) {
          old.type = v.type;  // the stored name keeps its spelling, as in the registry
          old.data = v.data;
          return true;
        }
      }
      values.push_back(v);
      return true;
    });
    if (!ok) throw registry::setDataFailed(name);
  }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  impl_->openError.clear();
  const auto loc = locateKey(key);
  if (!loc) {
    impl_->openError = "The settings key " + key + " cannot be stored: no usable config folder " +
                       "($XDG_CONFIG_HOME or $HOME) or a malformed key path.";
    return false;
  }
  std::string text;
  int error = 0;
  ReadStatus status = readWhole(loc->file, text, error);
  if (status == ReadStatus::kMissing && canCreate) {
    std::error_code ec;
    fs::create_directories(loc->file.parent_path(), ec);
    if (ec) {
      impl_->openError = "Cannot create the settings folder " + loc->file.parent_path().string() +
                         ": " + ec.message();
      return false;
    }
    const WriteLock lock(loc->file);
    // Another copy may have created it while we waited for the lock.
    status = readWhole(loc->file, text, error);
    if (status == ReadStatus::kMissing) {
      text = registry::formatRegFile(loc->section, {});
      if (!lock.locked() || !replaceFile(loc->file, text)) {
        impl_->openError =
            "Cannot create the settings file " + loc->file.string() + ": " + std::strerror(errno);
        return false;
      }
      status = ReadStatus::kOk;
    }
  }
  if (status == ReadStatus::kMissing) {
    impl_->openError = "There is no settings file " + loc->file.string() + ".";
    return false;
  }
  if (status == ReadStatus::kUnreadable) {
    impl_->openError =
        "Cannot read the settings file " + loc->file.string() + ": " + std::strerror(error);
    return false;
  }
  const auto parse = registry::parseRegFile(text, loc->section);
  if (!parse.ok) {
    impl_->openError = describeDamage(loc->file, parse);
    return false;
  }
  impl_->location = *loc;
  impl_->open = true;
  return true;
}

void TRegistry::CloseKey() {
  impl_->open = false;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  const auto v = impl_->find(name);
  if (!v) throw registry::getDataFailed(name);
  return registry::integerFromData(name, v->type, v->data);
}

std::string TRegistry::ReadString(const std::string& name) {
  const auto v = impl_->find(name);
  if (!v) return {};
  return registry::textFromData(name, v->type, v->data);
}

bool TRegistry::ValueExists(const std::string& name) {
  return impl_->find(name).has_value();
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  impl_->write(name, Value{name, registry::kDword, registry::dwordData(value)});
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  impl_->write(name, Value{name, registry::kSz, registry::textData(value)});
}

bool TRegistry::DeleteValue(const std::string& name) {
  bool removed = false;
  const bool stored = impl_->update([&](std::vector<Value>& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
      if (registry::sameName(it->name, name)) {
        values.erase(it);
        removed = true;
        return true;
      }
    }
    return false;
  });
  return stored && removed;
}

const std::string& TRegistry::OpenError() const {
  return impl_->openError;
}

}  // namespace karvex
