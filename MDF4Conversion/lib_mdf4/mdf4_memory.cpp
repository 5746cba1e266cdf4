#include "mdf4_memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr uint64_t kHugePage = 2u << 20;

} // namespace

m4Bytes m4AllocateBytes(uint64_t n)
{
    if (n == 0)
        return nullptr;
    if (n < kHugePage)
        return m4Bytes(static_cast<uint8_t*>(std::malloc(n)));
    const uint64_t rounded = (n + kHugePage - 1) / kHugePage * kHugePage;
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0)
        return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, rounded, MADV_HUGEPAGE); // a hint: without huge pages the buffer works all the same
#endif
    return m4Bytes(static_cast<uint8_t*>(p));
}
