// Writes the benchmark A2L file: gen_a2l <path> [measurements] [characteristics]
#include "a2l_file_generator.h"

#include <cstdio>
#include <cstdlib>

// Returns 2 when the path is missing and 1 when writing fails. An omitted count keeps its
// A2lFileShape default, while text that atoi cannot read as a number becomes 0.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path> [measurements] [characteristics]\n", argv[0]);
        return 2;
    }
    A2lFileShape shape;
    if (argc > 2)
        shape.measurements = std::atoi(argv[2]);
    if (argc > 3)
        shape.characteristics = std::atoi(argv[3]);
    if (!writeA2lFile(QString::fromLocal8Bit(argv[1]), shape)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
