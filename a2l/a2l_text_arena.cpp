/*
 * Hands out arena memory by moving next_ towards end_ in the current chunk, and takes a new chunk
 * when the rest is too small. Texts go through the same allocator as arrays, with alignment 1.
 */
#include "a2l_text_arena.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr size_t kChunk = 64 * 1024;
}

void* A2lTextArena::allocateBytes(size_t bytes, size_t align)
{
    // Rounds up to a multiple of align, which must be a power of two: 13 with align 8 becomes 16.
    auto aligned = [align](char* p) {
        const uintptr_t v = reinterpret_cast<uintptr_t>(p);
        return reinterpret_cast<char*>((v + align - 1) & ~(uintptr_t(align) - 1));
    };
    char* p = next_ ? aligned(next_) : nullptr;
    if (!p || p > end_ || size_t(end_ - p) < bytes) {
        // A large request gets a chunk of its own, so the current chunk keeps its room for the small ones.
        const size_t size = bytes + align > kChunk / 4 ? bytes + align : kChunk;
        // Adding align to a large request leaves room for the rounding.
        chunks_.emplace_back(new char[size]);
        reserved_ += size;
        char* start = chunks_.back().get();
        p = aligned(start);
        if (size == kChunk) {
            next_ = p + bytes;
            end_ = start + size;
        }
        return p;
    }
    next_ = p + bytes;
    return p;
}

const char* A2lTextArena::store(std::string_view text)
{
    char* p = static_cast<char*>(allocateBytes(text.size() + 1, 1));
    if (!text.empty())
        std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}
