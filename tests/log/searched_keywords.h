#pragma once
// The keywords of a line found the plain way, against which the fast scans are tested.

#include <string_view>

#include "log/line_keywords.h"

namespace karvex {

// Each keyword's first offset in the line, by six plain searches.
inline LineKeywords searchedKeywords(std::string_view line, bool wantPassword) {
  LineKeywords k;
  k.address = line.find(AddressKeyword);
  if (wantPassword) k.password = line.find(PasswordKeyword);
  k.receiving = line.find(ReceivingKeyword);
  k.sending = line.find(SendingKeyword);
  k.received = line.find(ReceivedKeyword);
  k.sent = line.find(SentKeyword);
  return k;
}

}  // namespace karvex
