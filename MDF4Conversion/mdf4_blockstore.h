#pragma once
// MDF4_BlockStore: the DZ blocks of the busiest channel groups, compressed while the log is still being parsed.
//
// Why: written the plain way, every record goes into a temporary file, is read back when the MDF4 file is
// written and only then compressed; the copying into the page cache costs about as much as the parsing, and the
// compression cannot start before the parse has ended. A group whose temporary file is staged
// (MDF4_TmpFile::startStaging) instead fills blocks of kBlockSize bytes in memory, with its records rebased; every
// full block is compressed here, on threads - 1 threads of the store's own, and kept in one spill file in the
// temporary folder until the file is written (see Memory). A block is exactly what the
// writer would have made of the same records. On one thread the store compresses each block as it fills: the
// records then reach the page cache only compressed (the spill file, then the MDF4 file) instead of whole into
// the temporary file and back (writing fresh page-cache pages is what costs, most of all on a busy machine). There a block buffer per staged group is memory the
// temporary files would not take, so fewer groups are staged (kMaxStagedAlone: with the store's working memory
// about what the file writer takes anyway, later), a staged group's write buffer goes, and the buffers and the
// working memory go once the file is being written (startWriting), before the writer takes its own.
//
// The rebase needs the conversion's start offset, the smallest first timestamp of all written groups, which is
// known only at the end. The store works with an offset fixed once the log has run for a while
// (setStartOffset), or, when a staged block fills before that, at once from the source the group list gives
// (requireStartOffset); groups are staged before it is fixed, and rebase their records once it is. The writer
// takes the stored blocks only when the final offset is the same, and otherwise reads the records back out of
// them (MDF4_TmpFile does), so the file is the same either way.
//
// When the file is written, the last, partial blocks of the staged groups come here as well (sealed), so that
// they are compressed together, beside the writing, instead of one after the other.
//
// Threads: the worker's thread never only waits for the compressing threads. When it needs a buffer and every
// one is in use, or needs a block that is still waiting to be compressed, it compresses a waiting block itself
// (the one it needs, where it can), so that four threads compress at the end of the parse and while the file is
// written, not three.
//
// Memory: fresh memory is dear (its page faults, most of all on a virtual machine), and a mapping made or given
// back while other threads fault in their memory makes every thread of the process wait for the others. So the
// block buffers are slices of one region, taken once and bounded (bufferLimit()); compressed blocks go to the
// spill file, from which the writer copies them into the MDF4 file file to file, instead of into memory (a
// memory budget, a test seam, keeps some in memory). Fresh buffers, and the compressing threads' own working
// memory, are made ready by the compressing threads while they are idle (expectStagings), page faults included,
// which the parsing thread would otherwise meet. A block is compressed back into its own buffer where it fits
// (m4CompressBlockWithin), so that the lanes keep no room of their own for compressed bytes.
//
// Failures: a compression without memory, or a spill file that cannot be written, fails the conversion through
// its context (from finish(), packed() or locate(), in the worker's thread), with the reason. Owned by the conversion's
// group list; used from the worker's thread, the compressing threads only run the blocks handed to them.
#include "mdf4_memory.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class MDF4_Conversion_Context;
class m4CompressLane;

// Where the compressed bytes of a spilled block are read to: one buffer taken once and used again for every
// block (a fresh buffer per block would cost its page faults and zeroing each time).
struct MDF4_SpillBuffer {
    m4Bytes bytes;
    uint64_t capacity = 0;
};

class MDF4_BlockStore {
public:
    static constexpr uint64_t kBlockSize = 4194304; // the writer's largest DZ block
    static constexpr size_t kMaxStaged = 16;       // groups staged at the same time
    static constexpr size_t kMaxStagedAlone = 5;   // the same without compressing threads
    // Compressed blocks kept in memory: none. In the spill file they cost no fresh memory, and reach the MDF4
    // file without passing through this process's memory again.
    static constexpr uint64_t kMemoryBudget = 0;

    MDF4_BlockStore(MDF4_Conversion_Context* context, int threads);
    ~MDF4_BlockStore();
    MDF4_BlockStore(const MDF4_BlockStore&) = delete;
    MDF4_BlockStore& operator=(const MDF4_BlockStore&) = delete;

    // The offset the staged records are rebased by; fixed once.
    bool hasStartOffset() const { return m_haveStartOffset; }
    uint64_t startOffset() const { return m_startOffset; }
    void setStartOffset(uint64_t offset)
    {
        m_startOffset = offset;
        m_haveStartOffset = true;
    }
    // Where the offset comes from when a staged block is full before it was fixed: the group list's smallest
    // first timestamp so far. The source must not touch the staged files' records.
    void setStartOffsetSource(std::function<uint64_t()> source) { m_startOffsetSource = std::move(source); }
    // The offset, fixed now from the source when it was not yet (0 without a source).
    uint64_t requireStartOffset();

    // Staged groups take a slot each (kMaxStaged of them, kMaxStagedAlone without compressing threads); false
    // when none is free.
    bool hasFreeSlot() const { return m_slots < m_maxStaged && !m_failed; }
    // Whether blocks are compressed beside the calling thread, or by it as they are submitted.
    bool hasThreads() const { return !m_threads.empty(); }
    size_t stagedGroups() const { return m_slots; }
    bool takeSlot();
    void giveSlot();

    // A block buffer of kBlockSize bytes, the store's (given back with giveBuffer, or with the block to submit);
    // while every buffer is in use, the calling thread compresses waiting blocks itself (or waits for the
    // compressing threads). Null when memory cannot be had (the conversion is failed).
    uint8_t* takeBuffer();
    // About so many groups will be staged soon: the compressing threads, idle until then, make buffers for them
    // and their blocks ready beforehand, so that the parsing thread does not meet their first page faults.
    void expectStagings(size_t groups);
    // Whether a buffer is ready to be taken (with compressing threads: made ready by them; without, always). A
    // group is staged only then: waiting for a buffer that is still being made ready would stop the parse,
    // while the group's temporary file takes its records meanwhile at no cost.
    bool hasReadyBuffer();
    void giveBuffer(uint8_t* buffer);

    // Compresses a block of records (recordSize bytes each, transposed by it) in a buffer of the store: a full
    // one, or the first n bytes of the buffer for a group's last block; returns the block's number. The buffer
    // is the store's again. Blocks are compressed in the order they came; once the file is being written
    // (startWriting), in the order in which the writer wants them: by rank (the group's place in the file), then
    // in the order they came.
    size_t submit(uint8_t* records, uint32_t recordSize, uint64_t n = kBlockSize, size_t rank = 0);
    void startWriting();
    // Waits until every submitted block is compressed and stored (compressing waiting ones in the calling thread
    // meanwhile); false when one failed (reported once).
    bool finish();
    // The compressed bytes of a block, once it is compressed (in the calling thread when it is still waiting): in
    // memory, or read from the spill file into spare. Null when they cannot be had (reported).
    const uint8_t* packed(size_t block, uint64_t& size, MDF4_SpillBuffer& spare);
    // Where the compressed bytes of a block lie, once it is compressed (as packed()): in memory (bytes), or in the
    // spill file (fd, at). False when they cannot be had (reported).
    struct Location {
        const uint8_t* bytes = nullptr;
        int fd = -1;
        uint64_t at = 0;
        uint64_t size = 0;
    };
    bool locate(size_t block, Location& where);
    // Frees what a block holds (its group started anew).
    void drop(size_t block);

    bool hasFailed() const { return m_failed; }

    // Test seams: how long the log runs before the offset is fixed (µs), how many bytes a group's records take
    // before it is staged, and after how many entries the group list looks again; the defaults serve real logs.
    static void setStagingThresholds(uint64_t settleMicroseconds, uint64_t groupBytes, uint32_t lookInterval,
                                     uint64_t memoryBudget = kMemoryBudget);
    static void resetStagingThresholds();
    static uint64_t settleMicroseconds();
    static uint64_t stagingGroupBytes();
    static uint32_t stagingLookInterval();
    static uint64_t memoryBudget();

private:
    struct Stored {
        const uint8_t* bytes = nullptr; // in one of the chunks, or null when spilled
        uint64_t spillAt = 0;
        uint64_t size = 0;
        bool spilled = false;
        bool done = false;
    };
    // Compressed blocks in memory sit one after the other in chunks of kChunkSize bytes; a dropped block's room
    // is not used again (groups start anew rarely).
    static constexpr uint64_t kChunkSize = 16ull << 20;
    uint8_t* placeInMemory(uint64_t size);
    struct Job {
        size_t block = 0;
        uint8_t* records = nullptr;
        uint32_t recordSize = 0;
        uint64_t n = kBlockSize;
        size_t rank = 0;
    };
    // The block once it is compressed (done), or not done when it failed; the calling thread compresses
    // meanwhile.
    Stored waitStored(size_t block);

    void compressLoop();
    // Without compressing threads, once every block is compressed: gives the memory of the buffers and of the
    // worker's lane back, unless a buffer is still in use (called with the lock held). They stay usable.
    void releaseAlone();
    // Touches the pages of one more buffer (called with the lock held, which it releases meanwhile).
    void prepareBuffer(std::unique_lock<std::mutex>& lock);
    // The next buffer of the region, which is made on first use (with the lock held); null when memory cannot
    // be had.
    uint8_t* nextSlice();
    // Groups that fill their blocks at the same pace fill them at the same time: room for a full block of each
    // staged group while the compressing threads work through them, and for the blocks they are compressing.
    size_t bufferLimit() const { return m_maxStaged + 2 * m_threads.size() + 2; }
    void compress(Job& job, m4CompressLane& lane);
    // Compresses the waiting job at index in the calling (the worker's) thread; called with the lock held,
    // which it releases meanwhile. The job's buffer joins the free ones.
    void compressHere(std::unique_lock<std::mutex>& lock, size_t index);
    void store(size_t block, const uint8_t* packed, uint64_t size);
    void fail(const QString& reason);
    // Reports a failure through the context, once.
    void reportFailure();

    MDF4_Conversion_Context* const m_context;
    uint64_t m_startOffset = 0;
    bool m_haveStartOffset = false;
    std::function<uint64_t()> m_startOffsetSource;
    size_t m_slots = 0;
    size_t m_maxStaged = kMaxStaged;

    std::mutex m_mutex;
    std::condition_variable m_wake;     // a job for the compressing threads
    std::condition_variable m_progress; // a job ended, a buffer came back
    std::deque<Job> m_jobs;
    bool m_writing = false;
    size_t m_running = 0;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
    // The worker thread's own lane, for the blocks it compresses itself (every block with one thread); made
    // ready by an idle compressing thread where there is one, once stagings of at least as many groups as there
    // are compressing threads are expected (m_lanesWanted, m_expectedGroups), which has the compressing threads
    // make their own lanes ready too. With fewer groups, lanes are made when first used.
    enum class LaneState { Unready, Preparing, Ready };
    std::unique_ptr<m4CompressLane> m_ownLane;
    LaneState m_ownLaneState = LaneState::Unready;
    bool m_lanesWanted = false;
    size_t m_expectedGroups = 0; // the most expectStagings was told
    m4Bytes m_region;     // bufferLimit() buffers, made when the first is wanted
    std::vector<uint8_t*> m_freeBuffers;
    size_t m_buffers = 0;   // slices of the region handed out (the next one is the next slice)
    size_t m_preparing = 0; // being touched by a compressing thread
    size_t m_wanted = 0;    // buffers the compressing threads make ready while they have nothing else to do
    std::deque<Stored> m_stored;
    std::vector<m4Bytes> m_chunks;
    uint64_t m_chunkUsed = kChunkSize; // of the last chunk
    uint64_t m_inMemory = 0;
    int m_spill = -1;
    uint64_t m_spillEnd = 0;
    QString m_spillPath;
    QString m_failure;
    std::atomic<bool> m_failed{false};
    bool m_reported = false;
};
