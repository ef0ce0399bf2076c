#pragma once
// The log read from standard input: sessions are read by their offsets, so the text is
// copied into a temporary file first.

#include <QTemporaryFile>
#include <memory>
#include <string>

namespace karvex::report {

// Copies all of standard input into a new temporary file, removed when the returned
// object is destroyed. Throws std::runtime_error when standard input cannot be read or
// the copy cannot be written.
std::unique_ptr<QTemporaryFile> copyStandardInput();

}  // namespace karvex::report
