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
// One thread uses a stream at a time; a stream must be released before its file is destroyed. With more than one
// workspace thread, full blocks are compressed on threads of their own while the stream fills the next ones; they
// still reach the file one after the other, in order, from the stream's thread.
#include "mdf4_block.h"
#include "mdf4_datablock.h"
#include "mdf4_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

class M4DGBlock;
class M4SRBlock;
struct libdeflate_compressor;
struct libdeflate_decompressor;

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
    // Lists one more data block in memory only (the plain streams write their DL when they close).
    void listDataBlock(uint64_t position);
    uint32_t getSlots() const { return m_slots; }
    // Whether the current DL has been written at least once.
    bool isWritten() const { return m_written; }
    bool writeNow();
    // A DL loaded from the file, to be continued with slotCount data links: it takes the room for them when the file
    // has that room free behind it (nothing placed there yet); otherwise it keeps the links it has and the next
    // data block goes into a new DL. Removes data links beyond dl_count.
    void continueWith(uint32_t slotCount);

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
    friend class m4DZStreamEx;

    uint64_t m_capacity;
    uint64_t m_used = 0;
    m4Bytes m_buffer;
    const uint8_t* m_packed = nullptr; // the compressed bytes while the block is written
    uint64_t m_packedSize = 0;
};

// What the compressed streams of one file share, since they run one at a time in the file's thread: the
// transposition buffer, the compressed output, the compressor and one spare record buffer. Reusing them keeps
// fresh memory out of every stream after the first. Owned by the MDF4File.
// What one compression needs: the transposition target, the compressed output and a compressor.
class m4CompressLane {
public:
    m4CompressLane() = default;
    ~m4CompressLane();
    m4CompressLane(const m4CompressLane&) = delete;
    m4CompressLane& operator=(const m4CompressLane&) = delete;

    // Makes room for blocks of blockSize bytes compressed at level; false when memory cannot be had. With
    // touch, room made now is made present at once (m4TouchBytes). Without packed, no room is made for the
    // compressed bytes (m4CompressBlockWithin makes it when it needs it).
    bool prepare(uint64_t blockSize, int level, bool touch = false, bool packed = true);
    // Gives the memory of the buffers back until their next use (m4ReleasePages).
    void releasePages();
    uint8_t* scratch() { return m_scratch.get(); }
    uint8_t* packed() { return m_packed.get(); }
    uint64_t packedCapacity() const { return m_packedCapacity; }
    libdeflate_compressor* compressor() { return m_compressor; }

private:
    friend uint64_t m4CompressBlockWithin(m4CompressLane&, uint8_t*, uint64_t, uint64_t, uint32_t, const uint8_t*&);
    m4Bytes m_scratch;
    uint64_t m_scratchCapacity = 0;
    m4Bytes m_packed;
    uint64_t m_packedCapacity = 0;
    libdeflate_compressor* m_compressor = nullptr;
    int m_level = -1;
    bool m_packsApart = false; // a block did not fit its own buffer compressed: the next go to packed at once
};

class m4StreamWorkspace {
public:
    m4StreamWorkspace() = default;
    ~m4StreamWorkspace();
    m4StreamWorkspace(const m4StreamWorkspace&) = delete;
    m4StreamWorkspace& operator=(const m4StreamWorkspace&) = delete;

    // Makes room for blocks of blockSize bytes compressed at level; false when memory cannot be had.
    bool prepare(uint64_t blockSize, int level) { return m_main.prepare(blockSize, level); }
    uint8_t* scratch() { return m_main.scratch(); }
    uint8_t* packed() { return m_main.packed(); }
    uint64_t packedCapacity() const { return m_main.packedCapacity(); }
    libdeflate_compressor* compressor() { return m_main.compressor(); }

    // A record buffer of at least capacity bytes: the spare one when it is large enough, else a new one.
    m4Bytes takeBuffer(uint64_t capacity);
    void giveBuffer(m4Bytes buffer, uint64_t capacity);

    // Threads a compressed stream keeps busy: with more than one, full DZ blocks are compressed on threads - 1
    // threads beside the writing one, the file's bytes staying in order and the same as with one (1, the
    // default: each block is compressed in the writing thread as it fills).
    void setThreads(int threads) { m_threads = std::max(1, std::min(threads, 16)); }
    int threads() const { return m_threads; }
    // Lane index for the compressions running beside the writing thread, ready for blockSize bytes at level
    // (without packed, with no room for compressed bytes: see m4CompressBlockWithin); null when memory cannot be
    // had.
    m4CompressLane* lane(size_t index, uint64_t blockSize, int level, bool packed = true);

private:
    m4CompressLane m_main;
    std::vector<std::unique_ptr<m4CompressLane>> m_lanes;
    int m_threads = 1;
    m4Bytes m_spare;
    uint64_t m_spareCapacity = 0;
};

// A DZ block as read from a file.
class M4DZBlock : public m4BlockImpl<m4DZRecord, uint8_t, M4ID_DZ> {
public:
    M4DZBlock() : m4BlockImpl(0) {}
};

// One data block of a data section, as the reading side lists it.
struct m4DataEntry {
    uint64_t data = 0;   // file position of the block's data (for a DZ block: of its compressed bytes)
    uint64_t length = 0; // bytes of data (for a DZ block: dz_org_data_length)
    uint64_t start = 0;  // offset of its first byte in the data section
    uint64_t packed = 0; // DZ: dz_data_length
    uint32_t zipParameter = 0;
    uint16_t tag = 0;
    uint8_t zipType = 0;
};

class m4BlockInflater;

// A data stream: the data section of a data group (or of a sample reduction) as one byte sequence.
//
// Writing (this class and m4DataStreamEx): the records become plain data blocks (DT, or RD under an SR) of a
// fixed capacity, listed in equal-length DL blocks, or one single block when no list is wanted (dlSlots 0). Use:
// construct on a placed parent, write, addCycles, close, release, delete. The compressed streams (m4DZStream)
// override write, close and release.
//
// Reading: constructed on a data link position, the stream lists the data blocks behind it (one data block, or
// a DL chain of DT, SD, RD or DZ blocks behind an HL or not) and reads them as one sequence, inflating DZ blocks
// one at a time and undoing their transposition. Nothing read from the file is trusted: lengths are bounded by
// the file, the list's equal length and a fixed cap before memory is taken, a link to an unexpected block or a
// chain that returns to a block already met fails the open (isValid() false), and a block that does not inflate
// to the length it states ends a read early.
//
// One thread uses a stream at a time; a stream must be released before its file is destroyed. With more than one
// workspace thread, full blocks are compressed on threads of their own while the stream fills the next ones; they
// still reach the file one after the other, in order, from the stream's thread.
class m4DataStream {
public:
    // Reading stream on a data link position (0: no data).
    m4DataStream(MDF4File* file, uint64_t position);
    // A second cursor on the data of stream, standing at position; it shares the block list (and may outlive
    // stream) but inflates blocks on its own.
    m4DataStream(const m4DataStream& stream, uint64_t position);
    // Writing stream of plain blocks with tag (DT; RD under an SR) of blockSize bytes on a placed parent; the
    // parent's data link is set and the parent rewritten. dlSlots 0: one single block, no list.
    m4DataStream(M4DGBlock* dg, uint32_t blockSize, uint32_t dlSlots, uint16_t tag);
    m4DataStream(M4SRBlock* sr, uint32_t blockSize, uint32_t dlSlots, uint16_t tag);
    virtual ~m4DataStream();
    m4DataStream(const m4DataStream&) = delete;
    m4DataStream& operator=(const m4DataStream&) = delete;

    // Appends size bytes; false when the stream has failed, was refused, or (single block) is full.
    virtual bool write(uint32_t size, const void* data);
    // Writes the DL and the current block and has the file write its cycle counters. With bFinish the block
    // keeps its whole reserved space and is let go; without, a block that ends the file has the unused rest of
    // its space cut off and stays for further writes. False when anything failed.
    virtual bool close(bool bFinish);
    // Closes (without finish) and frees the blocks and the reading buffers.
    virtual void release();

    // Adds count to the file's cycle counter of recordId.
    void addCycles(uint64_t count, uint64_t recordId);

    // Reading: moves to position (at most the end) and returns the position reached.
    uint64_t seek(uint64_t position);
    // Copies up to size bytes from the current position; returns how many (fewer at the end, after a failed
    // read or a block that does not inflate).
    uint32_t read(uint32_t size, void* buffer);
    uint64_t getSize() const { return m_currentSize; }
    uint64_t tell() const { return m_position; }
    // Tag of the first data block met (DT, SD, RD or DZ), 0 before.
    uint16_t getBlockType() const { return m_blkType; }
    const std::vector<m4DataEntry>& getEntries() const;

    bool isValid() const { return m_valid; }
    bool hasFailed() const { return m_failed; }
    MDF4File* getFile() const { return m_File; }
    const M4HLBlock* getHL() const { return m_hl.get(); }
    const M4DLBlock* getDL() const { return m_dl.get(); }

protected:
    m4DataStream();
    // Fails the stream and puts the file into its failed state.
    bool fail(int error);
    // Refuses the stream: nothing was, or will be, written; the file stays as it was.
    bool refuse();
    // Writing streams: the parent's file and the data block of blockSize bytes with tag.
    bool setUpPlain(MDF4File* file, uint32_t blockSize, uint16_t tag);
    // A new single block or list under the parent's data link; the parent is rewritten.
    void startPlain(m4Block* parent, uint32_t dataLink, uint32_t blockSize, uint32_t dlSlots);
    // Links the parent's data link and rewrites the parent.
    bool linkParent(m4Block* parent, uint32_t dataLink, uint64_t position);
    void releaseReading();

    MDF4File* m_File = nullptr;
    std::unique_ptr<M4HLBlock> m_hl;
    bool m_dg = false;
    bool m_valid = false;
    bool m_failed = false;
    std::unique_ptr<M4DataBlock> m_db;
    std::unique_ptr<M4DLBlock> m_dl;
    uint16_t m_blkType = 0;
    int m_level = -1;

private:
    bool open(uint64_t position);
    bool addEntry(std::vector<m4DataEntry>& table, uint64_t block, const m4BlockHeader& h, uint64_t limit);
    // Inflates the DZ block of entry index into the cache.
    bool loadDZ(size_t index);

    // Reading state: the block list (shared by the cursors made from this stream), the current entry, the
    // position in the data section and in the current entry, and the inflated copy of one DZ block.
    std::shared_ptr<const std::vector<m4DataEntry>> m_table;
    uint64_t m_currentSize = 0;
    size_t m_current = 0;
    uint64_t m_position = 0;
    uint64_t m_offset = 0;
    std::unique_ptr<m4BlockInflater> m_inflater;
    size_t m_cached = SIZE_MAX;
};

// A plain-block stream under a DG that continues the list already in the file: new data goes into the last
// block as far as it has room, then into new blocks listed behind it. A list it cannot take over without losing
// data (a single data block, an HL, blocks of another kind or length, a last block larger than blockSize,
// dlSlots 0 over existing data) is refused: the stream writes nothing.
class m4DataStreamEx : public m4DataStream {
public:
    m4DataStreamEx(M4DGBlock* dg, uint32_t blockSize, uint32_t dlSlots, uint16_t tag);

private:
    void continueList(M4DGBlock* dg, uint32_t blockSize, uint32_t dlSlots, uint16_t tag);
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
    // A block compressed beside the stream (m4CompressBlock of n record bytes, n the block size but for the
    // last block, which has closing set) put into the file and listed, exactly as write and close would have
    // put it. Only for a stream that has been given no bytes through write; false when anything failed (a
    // packedSize of 0 stands for a failed compression).
    bool writeCompressed(const uint8_t* packed, uint64_t packedSize, uint64_t n, bool closing);
    // The same for compressed bytes that the open file fd holds at from (copied from file to file).
    bool writeCompressedFrom(int fd, uint64_t from, uint64_t packedSize, uint64_t n, bool closing);
    // Writes what the buffer holds as the last block and the cycle counters; false when anything failed.
    bool close(bool bFinish) override;
    // Closes (without finish) and frees the block writers.
    void release() override;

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
    struct Pending; // a block being compressed beside the writing thread

    bool writeSlow(uint32_t size, const void* data);
    bool flush(uint64_t n, bool closing);
    // Hands the block buffer to a compression lane and carries on with a fresh buffer.
    bool submit(uint64_t n, bool closing);
    // Waits for the oldest block handed out and writes it.
    bool writeOldest();
    // Puts one compressed block into the file behind the ones before it and lists it: its bytes from packed, or
    // (packed null) from the file fd at from.
    bool writeBlock(const uint8_t* packed, uint64_t packedSize, uint64_t n, bool closing, int fd = -1,
                    uint64_t from = 0);
    bool canWriteCompressed(uint64_t packedSize, uint64_t n);
    bool transposes(uint64_t n) const;

    m4StreamWorkspace* m_work = nullptr;
    uint64_t m_blocksWritten = 0;
    uint64_t m_blocksSubmitted = 0;
    std::deque<std::unique_ptr<Pending>> m_pending;
    std::vector<m4Bytes> m_freeBuffers;
};

// A compressed stream under a DG: a new list when its data link is still 0 (the usual case), otherwise it
// continues the DZ list found there. The last block of that list, when it is not full, is read back, unlisted
// (and cut off the file when it ends it) and written again as the beginning of the stream's next block; new
// blocks follow in the same DL chain, with dlSlots data links per new DL. A list it cannot take over without
// losing data (a single data block, blocks of another kind or length, a last block larger than blockSize, a
// block that does not inflate) is refused: the stream writes nothing.
class m4DZStreamEx final : public m4DZStream {
public:
    m4DZStreamEx(M4DGBlock* dg, uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots);

private:
    void continueList(M4DGBlock* dg, uint32_t blockSize, uint32_t dlSlots);
};

// Bounds of what a data block read from a file may claim: an inflated DZ block is at most this long, and never
// longer than deflate can produce from its compressed bytes.
constexpr uint64_t M4_MAX_INFLATED_BLOCK = 256ull << 20;
constexpr uint64_t M4_MAX_DEFLATE_RATIO = 1032;

// Describes the data block (DT, SD, RD or DZ) whose header h was read at block: where its data lies and how long
// it is. False, reported as a file fault, when the block does not fit the file, is of another kind, or claims
// more than limit bytes (or, for a DZ block, more than it can inflate to).
bool m4DescribeDataBlock(MDF4File& file, uint64_t block, const m4BlockHeader& h, uint64_t limit, m4DataEntry& e);

// Inflates DZ blocks: reads the compressed bytes, inflates them to exactly the stated length and undoes the
// transposition. The buffers and the decompressor are kept for the next block.
class m4BlockInflater {
public:
    m4BlockInflater();
    ~m4BlockInflater();
    m4BlockInflater(const m4BlockInflater&) = delete;
    m4BlockInflater& operator=(const m4BlockInflater&) = delete;

    // The data of the DZ block e into out (e.length bytes); false when it cannot be read or does not inflate to
    // exactly e.length bytes.
    bool inflate(MDF4File& file, const m4DataEntry& e, uint8_t* out);
    // The same without undoing the transposition: the bytes as they inflate.
    bool inflateOnly(MDF4File& file, const m4DataEntry& e, uint8_t* out);
    // Whether the data of e is stored transposed (what inflateOnly gives is then columns, not records).
    static bool isTransposed(const m4DataEntry& e);

private:
    static uint8_t* ensure(m4Bytes& buffer, uint64_t& capacity, uint64_t n);

    libdeflate_decompressor* m_decompressor = nullptr;
    m4Bytes m_packed;
    uint64_t m_packedCapacity = 0;
    m4Bytes m_scratch;
    uint64_t m_scratchCapacity = 0;

public:
    // The inflated block of the reading stream that owns this object, as inflateOnly gives it.
    m4Bytes cache;
    uint64_t cacheCapacity = 0;
    uint8_t* cacheFor(uint64_t n) { return ensure(cache, cacheCapacity, n); }
};

// Transposition of a block of n bytes with records of recordSize bytes: k = n / recordSize rows; byte j of row i
// moves from i * recordSize + j to j * k + i; the last n - k * recordSize bytes (a record cut by the block's end)
// follow untransposed. dst and src must not overlap. m4Untranspose is the inverse.
void m4Transpose(uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize);
void m4Untranspose(uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize);

// The ways of untransposing: 8 x 8 squares (SSE2 where the build has it, else byte by byte) on every processor,
// and squares of 16 record bytes in AVX2 or AVX-512 registers on processors that have them. m4Untranspose takes
// the widest the processor offers; all give the same bytes.
enum class m4TransposeKernel { Portable, Avx2, Avx512 };
bool m4TransposeKernelAvailable(m4TransposeKernel kernel);
// m4Untranspose with kernel; one the processor lacks is taken as Portable.
void m4UntransposeWith(m4TransposeKernel kernel, uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize);
// Bytes [from, from + count) of what m4Untranspose would make of the block src of n bytes, into dst (count bytes):
// a piece of a block is untransposed straight where it is wanted.
void m4UntransposeRange(uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize, uint64_t from,
                        uint64_t count);

// Deflate level of the compressed streams: zlib's default.
constexpr int M4_DEFAULT_DEFLATE_LEVEL = 6;

// What a compressed stream does to one block of n record bytes of recordSize bytes each: transposed (when it
// holds more than one whole record) into the lane's scratch buffer, then deflated into the lane's packed
// buffer. Returns the compressed length, 0 when the compression failed. The lane must be prepared for n bytes.
uint64_t m4CompressBlock(m4CompressLane& lane, const uint8_t* records, uint64_t n, uint32_t recordSize);
// The same for records in a buffer of capacity bytes that is free once they are compressed: transposed, they are
// deflated back into that buffer, so that the lane needs no room of its own for the compressed bytes (fresh memory
// costs, most of all on a virtual machine); where they are not transposed, or do not fit there compressed (they
// hardly compress), into the lane's packed buffer, which is made then. packed points at the compressed bytes, in
// records or in the lane. The bytes are those m4CompressBlock gives. The lane must be prepared for n bytes (its
// packed buffer need not be).
uint64_t m4CompressBlockWithin(m4CompressLane& lane, uint8_t* records, uint64_t capacity, uint64_t n,
                               uint32_t recordSize, const uint8_t*& packed);

// One-shot zlib-format decompression: exactly destLen bytes are expected. M4_Z_STREAM_END on success.
int m4Inflate(uint8_t* dest, uint64_t destLen, const uint8_t* src, uint64_t srcLen);
