#pragma once
#include "loopback.h"

namespace linktest {

// Each test talks to its own loopback address of the link's block, so that tests run in parallel on the
// fixed ports.
inline QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::Link, n);
}

} // namespace linktest
