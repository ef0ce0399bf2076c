#pragma once
// Following a log read with its rotated files (openLogSet). The set's text is a copy of the
// program's own, so what the live log gains is added to the copy's end; a rotation (the
// live log renamed, compressed, or copied and emptied, and a new one begun) adds what the
// old live log gained before it, then the new live log. The older files are never read
// again, and the copy stays what a fresh openLogSet of the set would give.

#include "log/log_open.h"

namespace karvex {

enum class SetGrowth {
  Unchanged,  // nothing new (or the live log's name stands for no file for a moment)
  Appended,   // the live log grew: its new bytes are at the copy's end
  Rotated,    // the live log went into the history: the rest of its text and the new live
              // log's are at the copy's end
  Lost,       // the copy cannot be brought up to date (the old live log is nowhere to be
              // found, or it was rewritten): the set is to be read again
};

// set is openLogSet's; anything else (a plain log, a compressed one) is Unchanged. Throws
// EReadError when a file of the set cannot be read and EFOpenError when the copy cannot be
// written (the reason names the folder); a failure while the copy was being added to
// leaves it in doubt, so the next call says Lost.
SetGrowth followLogSet(OpenedLog& set);

}  // namespace karvex
