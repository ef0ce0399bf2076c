#pragma once
// The error types the program raises. Every handler lets them travel up to the
// application's error report, which shows what() in a message box.

#include <stdexcept>
#include <string>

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

// A file that cannot be opened: "Cannot open file %s".
class EFOpenError : public Exception {
public:
  using Exception::Exception;
};

// A settings value that cannot be read or written.
class ERegistryException : public Exception {
public:
  using Exception::Exception;
};

}  // namespace karvex
