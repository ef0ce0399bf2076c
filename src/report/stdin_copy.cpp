#include "report/stdin_copy.h"

#include <QDir>
#include <cstdio>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace karvex::report {

std::unique_ptr<QTemporaryFile> copyStandardInput() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);  // the log's bytes as they come, CR LF included
#endif
  auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/karvex-report-XXXXXX.log");
  if (!file->open())
    throw std::runtime_error("Cannot create a temporary file: " +
                             file->errorString().toStdString());
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), stdin);
    if (n > 0 && file->write(buffer.data(), static_cast<qint64>(n)) != static_cast<qint64>(n))
      throw std::runtime_error("Cannot write a temporary file: " +
                               file->errorString().toStdString());
    if (n < buffer.size()) break;
  }
  if (std::ferror(stdin)) throw std::runtime_error("Cannot read standard input");
  if (!file->flush()) throw std::runtime_error("Cannot write a temporary file");
  return file;
}

}  // namespace karvex::report
