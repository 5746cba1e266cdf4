#pragma once
// One fuzz target per parser of outside input. A target is written once:
//
//     #include "fuzz_target.h"
//     VKD_FUZZ_TARGET(vkc_file)
//     {
//         ... feed data/size to the parser ...
//         return 0;
//     }
//
// In a libFuzzer build (VKD_FUZZ=ON, clang) each target file becomes an executable of its own. In the normal
// build every target is compiled into one replay driver, which CTest runs over the target's seed corpus
// (fuzz/corpus/<name>/), so a crash that was found once and put into the corpus stays fixed.
#include <cstddef>
#include <cstdint>

namespace vkdfuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// Registers a target with the replay driver (unused in libFuzzer builds).
struct Registrar {
    Registrar(const char* name, Entry entry);
};

// Creates a QCoreApplication once for targets whose code needs one (timers, signals across threads).
void ensureCoreApplication();

// Silences Qt's debug and warning output, which parsers print for every damaged input and which would only
// slow a fuzzing run down. Critical and fatal messages still print.
void quietMessages();

} // namespace vkdfuzz

#ifdef VKD_FUZZ_LIBFUZZER
#define VKD_FUZZ_TARGET(name)                                                                                   \
    static int vkdFuzz_##name(const uint8_t* data, size_t size);                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return vkdFuzz_##name(data, size); } \
    static int vkdFuzz_##name([[maybe_unused]] const uint8_t* data, [[maybe_unused]] size_t size)
#else
#define VKD_FUZZ_TARGET(name)                                                                                   \
    static int vkdFuzz_##name(const uint8_t* data, size_t size);                                                \
    static const vkdfuzz::Registrar vkdFuzzRegistrar_##name(#name, &vkdFuzz_##name);                            \
    static int vkdFuzz_##name([[maybe_unused]] const uint8_t* data, [[maybe_unused]] size_t size)
#endif
