#pragma once
// The status block that the external converter program and this program share while a BLF/ASC conversion runs:
// exactly 67 bytes, little-endian, the 64-bit counters at multiples of 8 (bytes 4 to 7 are a gap that neither
// side touches). The converter publishes its layout version, its counters, its result and the end; this program
// writes the end and the result when it stops a conversion itself.
#include <QtGlobal>

struct ConverterStatusBlock {
    static constexpr int kSize = 67;
    static constexpr quint32 kCompatibleVersion = 3;

    enum Offset : int {
        VersionAt = 0,
        FileSizeAt = 8,
        RldInPipelineAt = 16,
        OutputElementsInPipelineAt = 24,
        BytesReadAt = 32,
        FilteredRldChunksAt = 40,
        ConvertedElementsAt = 48,
        WrittenElementsAt = 56,
        FinishedAt = 64,
        ConverterByteAt = 65,
        ResultCodeAt = 66,
    };

    quint32 version = 0;
    quint64 fileSize = 0;
    quint64 rldInPipeline = 0;
    quint64 outputElementsInPipeline = 0;
    quint64 bytesRead = 0;
    quint64 filteredRldChunks = 0;
    quint64 convertedElements = 0;
    quint64 writtenElements = 0;
    quint8 finished = 0;
    quint8 resultCode = 0;

    // The fields of a block of kSize bytes.
    static ConverterStatusBlock read(const void* block);
    // Every field but the gap to 0, the converter byte included: the state of a conversion about to start.
    static void clear(void* block);
    static void writeU32(void* block, Offset at, quint32 value);
    static void writeU64(void* block, Offset at, quint64 value);
    static void writeU8(void* block, Offset at, quint8 value);
};
