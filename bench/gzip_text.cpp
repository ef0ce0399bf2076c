#include "gzip_text.h"

#include <zlib.h>

#include <stdexcept>

namespace karvex {

std::string gzipMember(const std::string& text, int level) {
  z_stream z{};
  // 16: the gzip wrapper, with its header and its CRC and length trailer.
  if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out;
  std::string block(std::size_t{1} << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  std::size_t left = text.size();
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(left, std::size_t{1} << 30));
    if (z.avail_in == 0 && left > 0) {
      z.avail_in = chunk;
      left -= chunk;
    }
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = static_cast<uInt>(block.size());
    status = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
    out.append(block.data(), block.size() - z.avail_out);
  }
  deflateEnd(&z);
  return out;
}

std::string gzipMembers(const std::string& text, const std::vector<std::size_t>& cuts) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    out += gzipMember(text.substr(from, cut - from));
    from = cut;
  }
  return out + gzipMember(text.substr(from));
}

}  // namespace karvex
