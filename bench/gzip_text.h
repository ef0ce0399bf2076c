#pragma once
// Compressed logs for tests and benchmarks, as gzip (or a rotation's compressor) writes them.

#include <string>
#include <vector>

namespace karvex {

// One gzip member holding text.
std::string gzipMember(const std::string& text, int level = 6);

// The text cut at the given offsets, each part a member of its own, one after another.
std::string gzipMembers(const std::string& text, const std::vector<std::size_t>& cuts);

}  // namespace karvex
