#include "mdf4_memory.h"

#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr uint64_t kHugePage = 2u << 20;

} // namespace

void m4BytesFree::operator()(uint8_t* p) const noexcept
{
#if defined(__linux__)
    if (mapped != 0) {
        if (p)
            munmap(p, mapped);
        return;
    }
#endif
    std::free(p);
}

m4Bytes m4AllocateBytes(uint64_t n)
{
    if (n == 0)
        return nullptr;
    if (n < kHugePage)
        return m4Bytes(static_cast<uint8_t*>(std::malloc(n)));
#if defined(__linux__)
    // Aligned to a huge page: a mapping of a huge page more, of which what lies before and after is unmapped.
    constexpr uint64_t kPage = 4096;
    const uint64_t length = (n + kPage - 1) / kPage * kPage;
    if (length > UINT64_MAX - kHugePage || length + kHugePage > SIZE_MAX)
        return nullptr;
    void* raw = mmap(nullptr, size_t(length + kHugePage), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t from = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (from + kHugePage - 1) / kHugePage * kHugePage;
    const uintptr_t end = from + uintptr_t(length + kHugePage);
    if (start > from)
        munmap(raw, start - from);
    if (end > start + length)
        munmap(reinterpret_cast<void*>(start + length), end - (start + length));
    auto* p = reinterpret_cast<uint8_t*>(start);
#if defined(MADV_HUGEPAGE)
    // A hint: without huge pages the buffer works all the same. Only the huge pages the buffer fills: a last one it
    // only begins would be resident whole once touched, where small pages cost only what is used.
    madvise(p, n / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
    return m4Bytes(p, m4BytesFree{length});
#else
    const uint64_t rounded = (n + kHugePage - 1) / kHugePage * kHugePage;
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0)
        return nullptr;
    return m4Bytes(static_cast<uint8_t*>(p));
#endif
}

void m4TouchBytes(uint8_t* p, uint64_t n)
{
    if (!p || n == 0)
        return;
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Only whole pages can be populated: those of a buffer from malloc that lie within it (its first and last
    // bytes may share their pages with other memory, which then faults in as it is used).
    const uintptr_t page = 4096;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) / page * page;
    if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    std::memset(p, 0, n);
}

void m4ReleasePages(uint8_t* p, uint64_t n)
{
#if defined(__linux__)
    const uintptr_t page = 4096;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) / page * page;
    if (p && to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)p;
    (void)n;
#endif
}
