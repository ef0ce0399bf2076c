#pragma once
// Integer settings written in one go under the settings key.

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace karvex {

// Writes each value in the order given (the settings file keeps that order). canCreate:
// the key is made when it is not there yet.
void storeIntegers(bool canCreate,
                   std::initializer_list<std::pair<const char*, std::int32_t>> values);

}  // namespace karvex
