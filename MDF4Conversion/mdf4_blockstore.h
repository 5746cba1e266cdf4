#pragma once
// MDF4_BlockStore: the DZ blocks of the busiest channel groups, compressed while the log is still being parsed.
//
// Why: written the plain way, every record goes into a temporary file, is read back when the MDF4 file is
// written and only then compressed; the copying into the page cache costs about as much as the parsing, and the
// compression cannot start before the parse has ended. A group whose temporary file is staged
// (MDF4_TmpFile::startStaging) instead fills blocks of kBlockSize bytes in memory, with its records already
// rebased; every full block is compressed here, on threads - 1 threads of the store's own, and kept until the
// file is written: in memory up to a budget, beyond it in one spill file in the temporary folder. A block is
// exactly what the writer would have made of the same records. Staging is for conversions with compressing
// threads: on one thread, holding the compressed blocks costs as much as the temporary files (tests still stage
// on one thread, and the store then compresses each block as it fills).
//
// The rebase needs the conversion's start offset, the smallest first timestamp of all written groups, which is
// known only at the end. The store works with an offset fixed once the log has run for a while
// (setStartOffset); the writer takes the stored blocks only when the final offset is the same, and otherwise
// reads the records back out of them (MDF4_TmpFile does), so the file is the same either way.
//
// When the file is written, the last, partial blocks of the staged groups come here as well (sealed), so that
// they are compressed together, beside the writing, instead of one after the other.
//
// Memory: block buffers are bounded (bufferLimit(); taking one more waits for a compression to end), compressed
// blocks in memory by kMemoryBudget. Fresh buffers are made ready by the compressing threads while they are idle
// (expectStagings), page faults included, which the parsing thread would otherwise meet.
//
// Failures: a compression without memory, or a spill file that cannot be written, fails the conversion through
// its context (from finish(), in the worker's thread), with the reason. Owned by the conversion's group list;
// used from the worker's thread, the compressing threads only run the blocks handed to them.
#include "mdf4_memory.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
    static constexpr uint64_t kMemoryBudget = 32ull << 20; // compressed blocks kept in memory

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

    // Staged groups take a slot each (kMaxStaged of them); false when none is free.
    bool hasFreeSlot() const { return m_slots < kMaxStaged && !m_failed; }
    bool takeSlot();
    void giveSlot();

    // A block buffer of kBlockSize bytes; waits while every buffer is in use by a compression. Null when memory
    // cannot be had (the conversion is failed).
    m4Bytes takeBuffer();
    // About so many groups will be staged soon: the compressing threads, idle until then, make their buffers
    // ready beforehand, so that the parsing thread does not meet their first page faults. Taking the last ready
    // buffer has them make one more.
    void expectStagings(size_t groups);
    void giveBuffer(m4Bytes buffer);

    // Compresses a block of records (recordSize bytes each, transposed by it): a full one, or the first n bytes
    // of the buffer for a group's last block; returns the block's number.
    size_t submit(m4Bytes records, uint32_t recordSize, uint64_t n = kBlockSize);
    // Waits until every submitted block is compressed and stored; false when one failed (reported once).
    bool finish();
    // The compressed bytes of a finished block: in memory, or read from the spill file into spare. Null when
    // they cannot be had (reported).
    const uint8_t* packed(size_t block, uint64_t& size, MDF4_SpillBuffer& spare);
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
    // Whether the thresholds were set by a test: then a single thread stages too.
    static bool stagingForced();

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
        m4Bytes records;
        uint32_t recordSize = 0;
        uint64_t n = kBlockSize;
    };

    void compressLoop();
    // Allocates one more buffer and touches its pages (called with the lock held, which it releases meanwhile).
    void prepareBuffer(std::unique_lock<std::mutex>& lock);
    size_t bufferLimit() const { return kMaxStaged + m_threads.size() + 1; }
    void compress(Job& job, m4CompressLane& lane);
    void store(size_t block, const uint8_t* packed, uint64_t size);
    void fail(const QString& reason);

    MDF4_Conversion_Context* const m_context;
    uint64_t m_startOffset = 0;
    bool m_haveStartOffset = false;
    size_t m_slots = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;     // a job for the compressing threads
    std::condition_variable m_progress; // a job ended, a buffer came back
    std::deque<Job> m_jobs;
    size_t m_running = 0;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
    std::unique_ptr<m4CompressLane> m_inlineLane; // with one thread
    std::vector<m4Bytes> m_freeBuffers;
    size_t m_buffers = 0; // allocated
    size_t m_wanted = 0;  // buffers the compressing threads make ready while they have nothing else to do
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
