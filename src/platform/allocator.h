#pragma once
// How the C library's allocator is set up for a program that keeps millions of small rows
// while short-lived threads allocate and free large buffers beside them.

namespace karvex {

// Call once at the start of a program, before any thread starts. With glibc: blocks of
// 512 KiB and more come from the system and go back to it when freed. By default glibc
// raises that bound to the largest block freed so far (a load's megabyte read buffers),
// after which such blocks are carved from the heaps and, freed, stay in the process: about
// 9 MB of a window's peak on a log of a gigabyte. Elsewhere nothing changes.
void setUpAllocator();

// Gives the free memory of every heap back to the system (glibc; elsewhere nothing): after
// a load, whose threads freed their buffers into heaps of their own that nothing else uses.
void releaseFreedMemory();

}  // namespace karvex
