#pragma once
// The threads that search the sessions' text: started when a search first needs them and
// kept, waiting for the next search, until the process ends. They never end before it.
//
// Why: with the mingw-w64 runtime a thread that ends frees its thread-local storage before
// it runs the destructors of the thread-local objects in it, Qt Core's among them (its
// regular expressions keep a JIT stack per thread), which then read freed memory. The
// fault is caught in the thread's exit with the runtime's lock of thread keys still held,
// and the process then hangs at its own exit; where it is not caught, the process crashes.
// A thread that is never ended runs no such destructors: the process's end stops it.

#include <cstddef>
#include <functional>

namespace karvex::text {

// Runs task on `count` threads at once, the same task on each; returns at once. The task
// must not throw. While older tasks still run, some of these wait for a thread to be free.
void runOnSearchThreads(std::size_t count, const std::function<void()>& task);

}  // namespace karvex::text
