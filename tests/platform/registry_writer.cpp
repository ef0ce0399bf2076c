// A second writer for the file store's tests, run as a separate process:
//   registry_writer many KEY PREFIX COUNT   writes PREFIX0 .. PREFIX<COUNT-1> = 0 .. COUNT-1
//   registry_writer loop KEY                sets Mirror to Counter, then writes Counter = i,
//                                           then Mirror = "i", for i = Counter + 1, ...
//                                           until killed

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/registry.h"

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 2 ? argv[1] : "";
    karvex::TRegistry reg;
    if (mode == "many" && argc == 5) {
      if (!reg.OpenKey(argv[2], true)) throw std::runtime_error(reg.OpenError());
      const int count = std::atoi(argv[4]);
      for (int i = 0; i < count; ++i) reg.WriteInteger(argv[3] + std::to_string(i), i);
      return 0;
    }
    if (mode == "loop" && argc == 3) {
      if (!reg.OpenKey(argv[2], false)) throw std::runtime_error(reg.OpenError());
      // Going on from where the writer killed before stopped keeps every state the file
      // passes through one where Mirror is Counter or Counter - 1.
      int i = reg.ReadInteger("Counter");
      reg.WriteString("Mirror", std::to_string(i));
      for (++i;; ++i) {
        reg.WriteInteger("Counter", i);
        reg.WriteString("Mirror", std::to_string(i));
      }
    }
    std::fprintf(stderr, "usage: registry_writer many KEY PREFIX COUNT | loop KEY\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "registry_writer: %s\n", e.what());
    return 1;
  }
}
