/*
 * Turns the raw bytes of the shared block into a struct in host byte order and writes single
 * fields back. The field offsets are the whole contract, so the code goes through them and never
 * overlays the struct on the memory.
 */
#include "converter_status_block.h"

#include <QtEndian>

#include <cstring>

// 66 + 1 = 67. A field added behind the result code would have to move kSize too, or clear() would
// stop short of it.
static_assert(ConverterStatusBlock::ResultCodeAt + 1 == ConverterStatusBlock::kSize,
              "the block ends with the result code");

namespace {
template <class T>
T readAt(const void* block, int at)
{
    return qFromLittleEndian<T>(static_cast<const uchar*>(block) + at);
}
} // namespace

ConverterStatusBlock ConverterStatusBlock::read(const void* block)
{
    ConverterStatusBlock b;
    b.version = readAt<quint32>(block, VersionAt);
    b.fileSize = readAt<quint64>(block, FileSizeAt);
    b.rldInPipeline = readAt<quint64>(block, RldInPipelineAt);
    b.outputElementsInPipeline = readAt<quint64>(block, OutputElementsInPipelineAt);
    b.bytesRead = readAt<quint64>(block, BytesReadAt);
    b.filteredRldChunks = readAt<quint64>(block, FilteredRldChunksAt);
    b.convertedElements = readAt<quint64>(block, ConvertedElementsAt);
    b.writtenElements = readAt<quint64>(block, WrittenElementsAt);
    b.finished = static_cast<const uchar*>(block)[FinishedAt];
    b.resultCode = static_cast<const uchar*>(block)[ResultCodeAt];
    return b;
}

void ConverterStatusBlock::clear(void* block)
{
    // Two steps, to spare the gap: bytes 0 to 3, then 67 - 8 = 59 bytes from 8 to 66.
    auto* bytes = static_cast<uchar*>(block);
    std::memset(bytes + VersionAt, 0, 4);
    std::memset(bytes + FileSizeAt, 0, kSize - FileSizeAt);
}

void ConverterStatusBlock::writeU32(void* block, Offset at, quint32 value)
{
    qToLittleEndian(value, static_cast<uchar*>(block) + at);
}

void ConverterStatusBlock::writeU64(void* block, Offset at, quint64 value)
{
    qToLittleEndian(value, static_cast<uchar*>(block) + at);
}

void ConverterStatusBlock::writeU8(void* block, Offset at, quint8 value)
{
    static_cast<uchar*>(block)[at] = value;
}
