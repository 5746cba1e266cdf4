#pragma once
// Buffers of the data streams: blocks of records, their transposition and their compressed bytes, a few MiB
// each. Such a buffer is filled once from end to end, so what it costs is mostly the page faults of its first
// use; on systems that offer transparent huge pages, buffers of 2 MiB and more are aligned to 2 MiB and asked
// for them (as far as they fill whole ones), which takes one fault per 2 MiB instead of one per 4 KiB. Smaller
// buffers come from malloc. Buffers of 2 MiB and more are mapped of their own and unmapped when given back:
// from malloc, once a first one was given back, later ones come from its heap, which keeps them resident after
// they are given back, so that every conversion in a process took its buffers anew beside those kept.
#include <cstdint>
#include <cstdlib>
#include <memory>

struct m4BytesFree {
    uint64_t mapped = 0; // the bytes of a buffer mapped of its own; 0 for one from malloc
    void operator()(uint8_t* p) const noexcept;
};
using m4Bytes = std::unique_ptr<uint8_t[], m4BytesFree>;

// n bytes, uninitialised; null for 0 or when memory cannot be had.
m4Bytes m4AllocateBytes(uint64_t n);
// Makes the n bytes at p present now (their content undefined), so that the thread that fills them later does
// not meet their page faults one page at a time: done by a thread that has nothing else to do, or before a buffer
// is filled. Where the system can, the whole pages among them are made present in one call, which costs a
// fraction of their faults on a virtual machine (about 0.3 ms per MiB of small pages instead of 4).
void m4TouchBytes(uint8_t* p, uint64_t n);
// Gives the whole pages among the n bytes at p back to the system, keeping the buffer: its content is undefined
// afterwards, and the pages come back at their next use. Giving the buffer itself back instead can leave the
// allocator keeping later buffers of that size for good.
void m4ReleasePages(uint8_t* p, uint64_t n);
