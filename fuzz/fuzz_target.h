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
//
// A target may also say how its seeds are made, from golden fixtures or from bytes the program itself writes:
//
//     VKD_FUZZ_SEEDS(vkc_file)
//     {
//         return {{"populated", vkdfuzz::fixture("config_populated.vkc")}};
//     }
//
// `vkd_fuzz_replay --write-seeds fuzz/corpus` (re)writes those seed files; inputs kept from a fuzzing run
// (named after the fault they found) stay beside them.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vkdfuzz {

using Entry = int (*)(const uint8_t* data, size_t size);
// Seed files of a target: file name in the target's corpus folder, bytes.
using Seeds = std::vector<std::pair<QString, QByteArray>>;
using SeedMaker = Seeds (*)();

// Register a target and its seed maker with the replay driver (unused in libFuzzer builds).
struct Registrar {
    Registrar(const char* name, Entry entry);
};
struct SeedRegistrar {
    SeedRegistrar(const char* name, SeedMaker maker);
};

// The bytes of a golden fixture (tests/fixtures/<name>); the seed maker fails when it is missing.
QByteArray fixture(const char* name);

// Creates a QCoreApplication once for targets whose code needs one (timers, signals across threads).
void ensureCoreApplication();

// Silences Qt's debug and warning output, which parsers print for every damaged input and which would only
// slow a fuzzing run down. Critical and fatal messages still print.
void quietMessages();

// For parsers that read a file by name: writes the input into this process's scratch file (replacing what the
// previous input left there) and returns its path. The file is removed when the process ends normally.
QString scratchFile(const uint8_t* data, size_t size);

// Takes an input apart front to back, the way a target splits it into a header and a rest. Reading past the
// end gives zeros and an empty rest, so every input is a valid one.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p(data), left(size) {}

    uint8_t u8()
    {
        if (left == 0)
            return 0;
        --left;
        return *p++;
    }
    uint16_t u16() { return uint16_t(u8() | (u8() << 8)); }
    // Up to n bytes, as many as are left.
    QByteArray bytes(size_t n)
    {
        const size_t take = n < left ? n : left;
        QByteArray out(reinterpret_cast<const char*>(p), int(take));
        p += take;
        left -= take;
        return out;
    }
    QByteArray rest() { return bytes(left); }
    size_t remaining() const { return left; }
    const uint8_t* position() const { return p; }

private:
    const uint8_t* p;
    size_t left;
};

} // namespace vkdfuzz

#ifdef VKD_FUZZ_LIBFUZZER
#define VKD_FUZZ_SEEDS(name) [[maybe_unused]] static vkdfuzz::Seeds vkdFuzzSeeds_##name()
#define VKD_FUZZ_TARGET(name)                                                                                          \
    static int vkdFuzz_##name(const uint8_t* data, size_t size);                                                       \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                            \
    {                                                                                                                  \
        return vkdFuzz_##name(data, size);                                                                             \
    }                                                                                                                  \
    static int vkdFuzz_##name([[maybe_unused]] const uint8_t* data, [[maybe_unused]] size_t size)
#else
#define VKD_FUZZ_SEEDS(name)                                                                                           \
    static vkdfuzz::Seeds vkdFuzzSeeds_##name();                                                                       \
    static const vkdfuzz::SeedRegistrar vkdFuzzSeedRegistrar_##name(#name, &vkdFuzzSeeds_##name);                      \
    static vkdfuzz::Seeds vkdFuzzSeeds_##name()
#define VKD_FUZZ_TARGET(name)                                                                                          \
    static int vkdFuzz_##name(const uint8_t* data, size_t size);                                                       \
    static const vkdfuzz::Registrar vkdFuzzRegistrar_##name(#name, &vkdFuzz_##name);                                   \
    static int vkdFuzz_##name([[maybe_unused]] const uint8_t* data, [[maybe_unused]] size_t size)
#endif
