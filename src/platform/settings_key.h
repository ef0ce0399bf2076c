#pragma once
// The registry key under the current user's root that holds every setting of the programs.

namespace karvex {

inline constexpr const char* kSettingsKey = "\\Software\\Quillbeck\\Karvex";

}  // namespace karvex
