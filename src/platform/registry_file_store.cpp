// The settings store where there is no registry: one key is one file in the registry
// export format, $XDG_CONFIG_HOME/<key path without "Software">.reg, so
// "\Software\Quillbeck\Karvex" lives in ~/.config/Quillbeck/Karvex.reg.
//
// Two running copies may write at once: every write takes an exclusive lock on a lock
// file beside the settings file, re-reads the file, changes one value and replaces the
// file by rename, so neither loses the other's values and a crash leaves the old file
// or the new one, never a part.
//
// The file is the user's as much as ours: a write changes only the lines of its value
// (comments and order stay), goes through a symbolic link to the file it names (replaced
// in its own folder), and never touches a file that cannot be parsed, is read-only or is
// not a regular file. What is not a regular file, or is larger than kMaxFileSize, is not
// even opened or read to its end, so a FIFO or a device in its place cannot hang us.
//
// Reads parse the file once and then look values up by name, until the file changes
// (another identity, size or time stamp).

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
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

// The program reads its environment and never changes it, so getenv is safe on any thread.
std::optional<fs::path> configHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");  // NOLINT(concurrency-mt-unsafe)
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg);
  const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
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

constexpr off_t kMaxFileSize = off_t{16} << 20;

enum class ReadStatus { kOk, kMissing, kUnusable };

// What tells one state of the file from another without reading it.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  timespec changed{};

  static FileState of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const FileState& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::string damaged(const fs::path& file, const std::string& what) {
  return "The settings file " + file.string() + " is damaged (" + what +
         "); it was left unchanged. Correct or remove it.";
}

std::string describeDamage(const fs::path& file, const registry::RegFileParse& parse) {
  return damaged(file, "line " + std::to_string(parse.errorLine) + ": " + parse.error);
}

std::string cannot(const char* what, const fs::path& file, int error) {
  return std::string(what) + " the settings file " + file.string() + ": " +
         std::generic_category().message(error);
}

// Why a file of this type is no settings file, or "" for a regular file.
const char* notAFile(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  return "it is not a regular file";
}

// Reads the whole file into text, and its state. Only a regular file of at most
// kMaxFileSize is opened, without blocking, and never more than that is read. why says,
// for kUnusable, what is wrong, naming the file.
ReadStatus readSettings(const fs::path& file, std::string& text, FileState& state,
                        std::string& why) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(file.c_str(), &link) == 0) {
      why = damaged(file, "it is a symbolic link to a file that does not exist");
      return ReadStatus::kUnusable;
    }
    if (error == ENOENT) return ReadStatus::kMissing;
    why = cannot("Cannot read", file, error);
    return ReadStatus::kUnusable;
  }
  const auto tooLarge = [&] {
    why = damaged(file, "it is larger than 16 MB");
    return ReadStatus::kUnusable;
  };
  if (*notAFile(st.st_mode) != '\0') {
    why = damaged(file, notAFile(st.st_mode));
    return ReadStatus::kUnusable;
  }
  if (st.st_size > kMaxFileSize) return tooLarge();

  Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT) return ReadStatus::kMissing;
    why = cannot("Cannot read", file, error);
    return ReadStatus::kUnusable;
  }
  // It may have been replaced between the look and the opening.
  if (*notAFile(st.st_mode) != '\0') {
    why = damaged(file, notAFile(st.st_mode));
    return ReadStatus::kUnusable;
  }
  state = FileState::of(st);
  text.clear();
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0) return ReadStatus::kOk;
    if (n < 0) {
      if (errno == EINTR) continue;
      why = cannot("Cannot read", file, errno);
      return ReadStatus::kUnusable;
    }
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > static_cast<std::size_t>(kMaxFileSize)) return tooLarge();  // it grew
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
// over the file: readers and a crash see the old contents or the new, whole. On failure
// errno says why.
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
    const int error = errno;
    ::unlink(tmpl.c_str());
    errno = error;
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

// Why the file cannot be replaced by us, or "": a file without any write permission is
// one its owner made read-only (we honour that even where we could write it), and one
// we may not open for writing is not ours to replace.
std::string whyReadOnly(const fs::path& shown, const fs::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return cannot("Cannot write", shown, errno);
  bool readOnly = (st.st_mode & 0222) == 0;
  if (!readOnly) {
    const Fd fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
      if (errno != EACCES && errno != EPERM && errno != EROFS)
        return cannot("Cannot write", shown, errno);
      readOnly = true;
    }
  }
  if (!readOnly) return {};
  return "The settings file " + shown.string() + " is read-only; nothing was stored in it.";
}

// The parsed file, shared by every key object of the process while the file stays the
// same: the windows open the key one after another, each for a few values.
struct ParsedFile {
  fs::path file;
  std::string section;
  FileState state;
  std::shared_ptr<const registry::RegFileParse> parse;
};

std::mutex lastParsedMutex;
ParsedFile lastParsed;

// The file's parse (ok or not), from the shared one when the file is unchanged.
ReadStatus loadParsed(const KeyLocation& loc, std::shared_ptr<const registry::RegFileParse>& parse,
                      FileState& state, std::string& why) {
  struct stat st {};
  if (::stat(loc.file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const std::lock_guard<std::mutex> lock(lastParsedMutex);
    if (lastParsed.parse && lastParsed.file == loc.file && lastParsed.section == loc.section &&
        lastParsed.state == FileState::of(st)) {
      parse = lastParsed.parse;
      state = lastParsed.state;
      return ReadStatus::kOk;
    }
  }
  std::string text;
  const ReadStatus status = readSettings(loc.file, text, state, why);
  if (status != ReadStatus::kOk) return status;
  parse = std::make_shared<const registry::RegFileParse>(registry::parseRegFile(text, loc.section));
  const std::lock_guard<std::mutex> lock(lastParsedMutex);
  lastParsed = {loc.file, loc.section, state, parse};
  return ReadStatus::kOk;
}

}  // namespace

struct TRegistry::Impl {
  bool open = false;
  KeyLocation location;
  std::string openError;
  // When the key's file is there but cannot be used: why writes are refused.
  std::string notWritable;

  // The file's values as last read, and the state of the file they were read from.
  mutable FileState cachedState;
  mutable std::shared_ptr<const registry::RegFileParse> cached;

  // The values as the file holds them now; nullptr when it is gone or cannot be used,
  // which reads as a key without values. Parses only when the file has changed.
  const registry::RegFileParse* current() const {
    if (!open) return nullptr;
    struct stat st {};
    if (!cached || ::stat(location.file.c_str(), &st) != 0 || !(FileState::of(st) == cachedState)) {
      cached.reset();
      std::string why;
      if (loadParsed(location, cached, cachedState, why) != ReadStatus::kOk) cached.reset();
    }
    return cached && cached->ok ? cached.get() : nullptr;
  }

  const Value* find(const std::string& name) const {
    const registry::RegFileParse* parse = current();
    return parse == nullptr ? nullptr : parse->find(name);
  }

  [[noreturn]] void refuse(const std::string& name, const std::string& why) const {
    throw ESettingsNotWritable(registry::setDataFailed(name).what(), why);
  }

  // Sets (value != nullptr) or removes the value name under the write lock. False when
  // there was nothing to remove; throws setDataFailed when the key or its file is gone,
  // ESettingsNotWritable when the file is there but cannot be written.
  bool update(const std::string& name, const Value* value) const {
    return commit(name, [&](const registry::RegFileParse& parse) {
      std::vector<registry::ValueChange> changes;
      if (value != nullptr || parse.find(name) != nullptr)
        changes.push_back({name, value == nullptr ? std::nullopt : std::optional<Value>(*value)});
      return changes;
    });
  }

  // The changes changesOf gives for the file as it is under the write lock, made as one
  // replace of the file; false when there were none. Failures name the value `name`.
  template <class ChangesOf>
  bool commit(const std::string& name, ChangesOf&& changesOf) const {
    if (!open) {
      if (!notWritable.empty()) refuse(name, notWritable);
      throw registry::setDataFailed(name);
    }
    const fs::path& file = location.file;
    const WriteLock lock(file);
    if (!lock.locked()) refuse(name, cannot("Cannot lock", file, errno));
    std::string text, why;
    FileState state;
    switch (readSettings(file, text, state, why)) {
      case ReadStatus::kMissing:
        throw registry::setDataFailed(name);
      case ReadStatus::kUnusable:
        refuse(name, why);
      case ReadStatus::kOk:
        break;
    }
    const auto parse = registry::parseRegFile(text, location.section);
    if (!parse.ok) refuse(name, describeDamage(file, parse));
    const std::vector<registry::ValueChange> changes = changesOf(parse);
    if (changes.empty()) return false;

    const std::string changed = registry::editRegFile(text, parse, location.section, changes);
    if (changed.size() > static_cast<std::size_t>(kMaxFileSize)) {
      refuse(name, "The settings file " + file.string() +
                       " would grow past 16 MB; it was left unchanged.");
    }
    // Through a symbolic link: the file it names is replaced, in its own folder.
    std::error_code ec;
    const fs::path target = fs::canonical(file, ec);
    if (ec) refuse(name, cannot("Cannot write", file, ec.value()));
    why = whyReadOnly(file, target);
    if (!why.empty()) refuse(name, why);
    removeStaleTemporaries(target);
    if (!replaceFile(target, changed)) refuse(name, cannot("Cannot write", file, errno));
    cached.reset();
    return true;
  }

  // prefix0, prefix1, ... hold texts, and the values from prefix<n> on that follow them
  // without a gap are removed, all in one replace.
  void writeList(const std::string& prefix, const std::vector<std::string>& texts,
                 TRegistry::ListTail tail) const {
    if (texts.empty() && tail == TRegistry::ListTail::Keep) return;  // nothing to change
    const std::string first = prefix + "0";
    const auto changesOf = [&](const registry::RegFileParse& parse) {
      std::vector<registry::ValueChange> changes;
      changes.reserve(texts.size() + 1);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string name = prefix + std::to_string(i);
        changes.push_back({name, Value{name, registry::kSz, registry::textData(texts[i])}});
      }
      for (std::size_t i = texts.size(); tail == TRegistry::ListTail::Remove; ++i) {
        std::string name = prefix + std::to_string(i);
        if (parse.find(name) == nullptr) break;
        changes.push_back({std::move(name), std::nullopt});
      }
      return changes;
    };
    if (!texts.empty()) {
      commit(first, changesOf);
      return;
    }
    // Removals alone fail as DeleteValue does: quietly.
    try {
      commit(first, changesOf);
    } catch (const ERegistryException&) {
    }
  }

  void write(const std::string& name, Value v) const {
    // A line break in a name would make the file unreadable.
    if (name.find_first_of("\r\n") != std::string::npos) throw registry::setDataFailed(name);
    v.name = name;
    update(name, &v);
  }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  impl_->openError.clear();
  impl_->notWritable.clear();
  const auto loc = locateKey(key);
  if (!loc) {
    impl_->openError = "The settings key " + key + " cannot be stored: no usable config folder " +
                       "($XDG_CONFIG_HOME or $HOME) or a malformed key path.";
    return false;
  }
  std::string why;
  FileState state;
  std::shared_ptr<const registry::RegFileParse> parse;
  ReadStatus status = loadParsed(*loc, parse, state, why);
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
    status = loadParsed(*loc, parse, state, why);
    if (status == ReadStatus::kMissing) {
      if (!lock.locked() || !replaceFile(loc->file, registry::formatRegFile(loc->section, {}))) {
        impl_->openError = "Cannot create the settings file " + loc->file.string() + ": " +
                           std::generic_category().message(errno);
        return false;
      }
      status = loadParsed(*loc, parse, state, why);
    }
  }
  if (status == ReadStatus::kMissing) {
    impl_->openError = "There is no settings file " + loc->file.string() + ".";
    return false;
  }
  if (status == ReadStatus::kUnusable) {
    impl_->openError = why;
    impl_->notWritable = why;
    return false;
  }
  if (!parse->ok) {
    impl_->openError = describeDamage(loc->file, *parse);
    impl_->notWritable = impl_->openError;
    return false;
  }
  impl_->location = *loc;
  impl_->cachedState = state;
  impl_->cached = std::move(parse);
  impl_->open = true;
  return true;
}

void TRegistry::CloseKey() {
  impl_->open = false;
  impl_->cached.reset();
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  const Value* v = impl_->find(name);
  if (v == nullptr) throw registry::getDataFailed(name);
  return registry::integerFromData(name, v->type, v->data);
}

std::string TRegistry::ReadString(const std::string& name) {
  const Value* v = impl_->find(name);
  if (v == nullptr) return {};
  return registry::textFromData(name, v->type, v->data);
}

bool TRegistry::ValueExists(const std::string& name) {
  return impl_->find(name) != nullptr;
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  impl_->write(name, Value{name, registry::kDword, registry::dwordData(value)});
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  impl_->write(name, Value{name, registry::kSz, registry::textData(value)});
}

void TRegistry::WriteStringList(const std::string& prefix, const std::vector<std::string>& texts,
                                ListTail tail) {
  impl_->writeList(prefix, texts, tail);
}

bool TRegistry::DeleteValue(const std::string& name) {
  try {
    return impl_->update(name, nullptr);
  } catch (const ERegistryException&) {
    return false;
  }
}

const std::string& TRegistry::OpenError() const {
  return impl_->openError;
}

}  // namespace karvex
