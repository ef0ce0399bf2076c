#pragma once
// Standard input, output and error may be closed when the program starts (`<&-`, `>&-`).
// Left so, the first file the program opens takes the lowest free descriptor, and the
// program then reads its own file as its input or writes its output into it.

namespace karvex {

struct ClosedStandardStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Which of the three were closed at start; each closed one is then opened on the null
// device, so that no file opened later takes its place. Call it first thing in main().
ClosedStandardStreams guardStandardStreams();

}  // namespace karvex
