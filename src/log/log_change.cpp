#include "log/log_change.h"

namespace karvex {

LogChange logChangeSince(const TFileStream& file, Offset indexedEnd) {
  const auto now = fileIdentityOf(file.FileName());
  if (!now || *now != file.Identity()) return LogChange::Replaced;
  const std::int64_t size = file.Size();
  if (size < 0 || size < indexedEnd) return LogChange::Shorter;
  return LogChange::None;
}

}  // namespace karvex
