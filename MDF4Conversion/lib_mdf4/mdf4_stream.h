#pragma once
// Compressed data streams: the records of one data group become DZ blocks (transposed by record size, then
// deflated in zlib format at the default level) listed in equal-length DL blocks behind one HL block, which the
// data group's data link points to.
//
// Use: construct the stream on a placed DG, write the records (one per call or any byte sequence: a record may
// continue from one block into the next), addCycles, close(true), release, delete. Each time the block buffer is
// full and more bytes arrive it becomes one DZ block; close writes the last, partial block and has the file write
// its cycle counters back.
//
// Failures: a failed compression, reservation or write fails the stream and the file (sticky): write and close
// then return false and nothing more is written. The block buffer is never transposed in place, so no block is
// ever transposed twice, and a block is either transposed and marked so or not written at all.
//
// One thread uses a stream at a time; a stream must be released before its file is destroyed.
#include "mdf4_block.h"

#include <cstring>
#include <memory>

class M4DGBlock;
class M4SRBlock;
struct libdeflate_compressor;

class M4HLBlock : public m4BlockImpl<m4HLRecord, uint64_t, M4ID_HL> {
public:
    M4HLBlock() : m4BlockImpl(M4_HL_LINKS) {}
};

// One object stands for the whole DL chain of a stream: placeNext moves it on to the next DL.
class M4DLBlock : public m4BlockImpl<m4DLRecord, uint64_t, M4ID_DL> {
public:
    explicit M4DLBlock(uint32_t slotCount = M4_MIN_DL_SLOTS) : m4BlockImpl(M4_DL_LINKS), m_slots(slotCount) {}

    // Reserves the space of a DL with m_slots data links (the file extended at once) and makes this object stand
    // for it: with a file the first DL of a list, without one the successor of the current DL, which gets
    // dl_dl_next and is rewritten, final. Returns the new position, 0 on failure.
    uint64_t placeNext(MDF4File* file);
    // Lists one more data block and rewrites the DL in place.
    bool addDataBlock(uint64_t position);
    uint32_t getSlots() const { return m_slots; }
    // Whether the current DL has been written at least once.
    bool isWritten() const { return m_written; }
    bool writeNow();

private:
    uint32_t m_slots;
    bool m_written = false;
};

// The DZ block under construction: the record buffer of one block size, allocated once per stream. The
// transposition and the compressed output use the file's stream workspace.
class M4DZBlockWr : public m4BlockImpl<m4DZRecord, uint64_t, M4ID_DZ> {
public:
    explicit M4DZBlockWr(uint64_t capacity);
    ~M4DZBlockWr() override;

    uint64_t getVarSize() const override { return m_packedSize; }
    const void* getVarData(uint32_t index, uint64_t& size) override;

    void setVarSize(uint64_t size) { m_packedSize = size; }
    uint64_t getCapacity() const { return m_capacity; }
    uint64_t getUsed() const { return m_used; }

private:
    friend class m4DZStream;

    uint64_t m_capacity;
    uint64_t m_used = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    const uint8_t* m_packed = nullptr; // the compressed bytes while the block is written
    uint64_t m_packedSize = 0;
};

// What the compressed streams of one file share, since they run one at a time in the file's thread: the
// transposition buffer, the compressed output, the compressor and one spare record buffer. Reusing them keeps
// fresh memory out of every stream after the first. Owned by the MDF4File.
class m4StreamWorkspace {
public:
    m4StreamWorkspace() = default;
    ~m4StreamWorkspace();
    m4StreamWorkspace(const m4StreamWorkspace&) = delete;
    m4StreamWorkspace& operator=(const m4StreamWorkspace&) = delete;

    // Makes room for blocks of blockSize bytes compressed at level; false when memory cannot be had.
    bool prepare(uint64_t blockSize, int level);
    uint8_t* scratch() { return m_scratch.get(); }
    uint8_t* packed() { return m_packed.get(); }
    uint64_t packedCapacity() const { return m_packedCapacity; }
    libdeflate_compressor* compressor() { return m_compressor; }

    // A record buffer of at least capacity bytes: the spare one when it is large enough, else a new one.
    std::unique_ptr<uint8_t[]> takeBuffer(uint64_t capacity);
    void giveBuffer(std::unique_ptr<uint8_t[]> buffer, uint64_t capacity);

private:
    std::unique_ptr<uint8_t[]> m_scratch;
    uint64_t m_scratchCapacity = 0;
    std::unique_ptr<uint8_t[]> m_packed;
    uint64_t m_packedCapacity = 0;
    libdeflate_compressor* m_compressor = nullptr;
    int m_level = -1;
    std::unique_ptr<uint8_t[]> m_spare;
    uint64_t m_spareCapacity = 0;
};

// A DZ block as read from a file.
class M4DZBlock : public m4BlockImpl<m4DZRecord, uint8_t, M4ID_DZ> {
public:
    M4DZBlock() : m4BlockImpl(0) {}
};

class m4DataStream {
public:
    virtual ~m4DataStream();
    m4DataStream(const m4DataStream&) = delete;
    m4DataStream& operator=(const m4DataStream&) = delete;

    virtual bool write(uint32_t size, const void* data) = 0;
    virtual bool close(bool bFinish) = 0;
    virtual void release() = 0;

    // Adds count to the file's cycle counter of recordId.
    void addCycles(uint64_t count, uint64_t recordId);

    bool isValid() const { return m_valid; }
    bool hasFailed() const { return m_failed; }
    MDF4File* getFile() const { return m_File; }
    const M4HLBlock* getHL() const { return m_hl.get(); }

protected:
    m4DataStream() = default;
    // Fails the stream and puts the file into its failed state.
    bool fail(int error);

    MDF4File* m_File = nullptr;
    std::unique_ptr<M4HLBlock> m_hl;
    bool m_dg = false;
    bool m_valid = false;
    bool m_failed = false;
    std::unique_ptr<M4DLBlock> m_dl;
    uint16_t m_blkType = 0;
    int m_level = -1;
};

// Results of m4Deflate and m4Inflate, as zlib numbers them.
enum : int { M4_Z_STREAM_END = 1, M4_Z_DATA_ERROR = -3, M4_Z_MEM_ERROR = -4, M4_Z_BUF_ERROR = -5 };

class m4DZStream : public m4DataStream {
public:
    // A new list under a placed DG (dg_data) or SR (sr_data); the parent is rewritten. blockSize is the
    // uncompressed length of every block but the last, zipParameter the record size, dlSlots the data links
    // per DL (at least 5).
    m4DZStream(M4DGBlock* dg, uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots);
    m4DZStream(M4SRBlock* sr, uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots);
    ~m4DZStream() override;

    // Appends size bytes; false when a block could not be written or the stream has failed.
    bool write(uint32_t size, const void* data) override
    {
        M4DZBlockWr* dz = m_dz.get();
        if (dz && !m_failed && size != 0 && size < dz->m_capacity - dz->m_used) {
            std::memcpy(dz->m_buffer.get() + dz->m_used, data, size);
            dz->m_used += size;
            return true;
        }
        return writeSlow(size, data);
    }
    // Writes what the buffer holds as the last block and the cycle counters; false when anything failed.
    bool close(bool bFinish) override;
    // Closes (without finish) and frees the block writers.
    void release() override;

    const M4DLBlock* getDL() const { return m_dl.get(); }
    uint64_t getBlocksWritten() const { return m_blocksWritten; }

protected:
    struct NoList {};
    // Only for m4DZStreamEx, which decides itself whether to start a list.
    m4DZStream(M4DGBlock* dg, uint32_t blockSize, uint32_t zipParameter, NoList);

    // One-shot zlib-format compression at m_level (-1: level 6); returns M4_Z_STREAM_END and the compressed
    // length in destLen, or an error.
    virtual int m4Deflate(uint8_t* dest, uint64_t& destLen, const uint8_t* src, uint64_t srcLen);

    void setUp(MDF4File* file, uint32_t blockSize, uint32_t zipParameter, uint16_t orgBlockType);
    void startList(m4Block* parent, uint32_t dataLink, uint32_t blockSize, uint32_t dlSlots);

    std::unique_ptr<M4DZBlockWr> m_dz;

private:
    bool writeSlow(uint32_t size, const void* data);
    bool flush(uint64_t n, bool closing);

    m4StreamWorkspace* m_work = nullptr;
    uint64_t m_blocksWritten = 0;
};

// A compressed stream under a DG that starts a new list (the usual case: its data link is still 0). Continuing
// a list already in the file belongs to the reading side; such a stream is not valid and writes nothing.
class m4DZStreamEx final : public m4DZStream {
public:
    m4DZStreamEx(M4DGBlock* dg, uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots);
};

// Transposition of a block of n bytes with records of recordSize bytes: k = n / recordSize rows; byte j of row i
// moves from i * recordSize + j to j * k + i; the last n - k * recordSize bytes (a record cut by the block's end)
// follow untransposed. dst and src must not overlap. m4Untranspose is the inverse.
void m4Transpose(uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize);
void m4Untranspose(uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize);

// One-shot zlib-format decompression: exactly destLen bytes are expected. M4_Z_STREAM_END on success.
int m4Inflate(uint8_t* dest, uint64_t destLen, const uint8_t* src, uint64_t srcLen);
