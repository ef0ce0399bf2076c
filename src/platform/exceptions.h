#pragma once
// The error types the program raises. Every handler lets them travel up to the
// application's error report, which shows what() in a message box.

#include <stdexcept>
#include <string>
#include <utility>

namespace karvex {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is not a number or not a clock time.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Why a file could not be opened, for a caller that says it in words of its own.
enum class OpenFailure { Other, NotFound, NoPermission, Folder, NotRegular };

// A file that cannot be opened: "Cannot open file %s". reason() says why in a few words
// ("No such file or directory", "Is a FIFO, not a regular file"), for a caller that can
// show more than the one line; failure() is the kind of cause.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& message, std::string reason = {},
                       OpenFailure failure = OpenFailure::Other)
      : Exception(message), reason_(std::move(reason)), failure_(failure) {}
  const std::string& reason() const { return reason_; }
  OpenFailure failure() const { return failure_; }

 private:
  std::string reason_;
  OpenFailure failure_;
};

// A read that the system failed (a bad disk, a lost network share): "Cannot read %s: %s"
// with the file's name and the reason. Never taken for the end of the file, which would
// show a part of the log as if it were all of it.
class EReadError : public Exception {
 public:
  EReadError(const std::string& fileName, const std::string& reason)
      : Exception("Cannot read " + fileName + ": " + reason),
        fileName_(fileName),
        reason_(reason) {}
  const std::string& fileName() const { return fileName_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string fileName_;
  std::string reason_;
};

// A settings value that cannot be read or written.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// A write refused because the settings file itself cannot be written: it is damaged,
// read-only or not a file, or the system refused the write. what() is the registry's
// text; why() names the file and the cause, the same for every value it refuses, so that
// one cause can be reported once.
class ESettingsNotWritable : public ERegistryException {
 public:
  ESettingsNotWritable(const std::string& what, std::string why)
      : ERegistryException(what), why_(std::move(why)) {}
  const std::string& why() const noexcept { return why_; }

 private:
  std::string why_;
};

}  // namespace karvex
