/*
 * Copies frame bytes into a malloc block that the destructor frees.
 */
#include "eth_frame_class.h"

#include <cstdlib>
#include <cstring>

ETH_Frame_Class::ETH_Frame_Class(const uint8_t* bytes, uint32_t n)
{
    if (n == 0)
        return;
    data = static_cast<uint8_t*>(std::malloc(n));
    if (!data)
        return;
    std::memcpy(data, bytes, n);
    // Set last, so length stays 0 if malloc fails.
    length = n;
}

ETH_Frame_Class::~ETH_Frame_Class()
{
    if (data)
        std::free(data);
}
