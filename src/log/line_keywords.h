#pragma once
// Where the keywords of a session's grammar first stand in a line. The parser asks this
// of every line of every session, so it is the one place where the load's speed is won
// or lost: one pass over the line in 16-byte steps instead of a search per keyword.

#include <cstddef>
#include <string_view>

namespace karvex {

constexpr std::string_view AddressKeyword = "   Address :";
constexpr std::string_view PasswordKeyword = "Password-protected";
constexpr std::string_view ReceivingKeyword = " Receiving ";
constexpr std::string_view SendingKeyword = " Sending ";
constexpr std::string_view ReceivedKeyword = " Received ";
constexpr std::string_view SentKeyword = " Sent";

// The first offset of each keyword in a line (npos when absent).
struct LineKeywords {
  static constexpr std::size_t npos = std::string_view::npos;
  std::size_t address = npos;
  std::size_t password = npos;
  std::size_t receiving = npos;
  std::size_t sending = npos;
  std::size_t received = npos;
  std::size_t sent = npos;
};

// The password keyword is looked for only when wantPassword is set (it stays npos
// otherwise): a session needs it once.
LineKeywords findKeywords(std::string_view line, bool wantPassword);

}  // namespace karvex
