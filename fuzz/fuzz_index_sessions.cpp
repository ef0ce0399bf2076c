// The session index of arbitrary bytes written to a real file: the marks are exactly the
// carets, the end offset is the size, and the block size of the scan changes nothing.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "platform/file_stream.h"

namespace {

const std::string& scratchFile() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("karvex_fuzz_index_" + std::to_string(getpid())))
          .string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  {
    std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
  }
  std::vector<karvex::Offset> expected;
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i] == '^') expected.push_back(static_cast<karvex::Offset>(i));
  if (size > 0) expected.push_back(static_cast<karvex::Offset>(size));

  std::vector<karvex::Offset> offsets;
  {
    karvex::TFileStream file(scratchFile());
    karvex::indexSessions(file, offsets);
  }
  if (offsets != expected) std::abort();

  // The same bytes through the smallest block, and with a size that is not known.
  const auto reader = [&](karvex::Offset at, char* buffer, std::size_t count) -> std::size_t {
    if (at < 0 || static_cast<std::size_t>(at) >= size) return 0;
    const std::size_t n = std::min(count, size - static_cast<std::size_t>(at));
    std::memcpy(buffer, bytes + at, n);
    return n;
  };
  std::vector<karvex::Offset> small;
  karvex::indexSessions(reader, static_cast<karvex::Offset>(size), small, 1024);
  if (small != expected) std::abort();
  std::vector<karvex::Offset> unknown;
  karvex::indexSessions(reader, -1, unknown, 2048);
  // Without a size nothing says the file is empty, so the one empty read ends at 0.
  if (unknown != (size == 0 ? std::vector<karvex::Offset>{0} : expected)) std::abort();
  return 0;
}
