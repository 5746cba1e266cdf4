#include "mdf4_blockstore.h"

#include "mdf4_conversion_context.h"
#include "mdf4_stream.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A group staged before the log has run this long could meet a later group with a smaller first timestamp
// (interfaces whose entries reach the log out of step); the store would then only have worked for nothing.
constexpr uint64_t kSettleMicroseconds = 10000000;
// Groups smaller than this gain little from staging. The records a staged group wrote to its temporary file before
// are read back into its first block.
constexpr uint64_t kStagingGroupBytes = 512u << 10;
// Looking costs a pass over the groups.
constexpr uint32_t kStagingLookInterval = 4096;

std::atomic<uint64_t> g_settleMicroseconds{kSettleMicroseconds};
std::atomic<uint64_t> g_stagingGroupBytes{kStagingGroupBytes};
std::atomic<uint32_t> g_stagingLookInterval{kStagingLookInterval};
std::atomic<uint64_t> g_memoryBudget{MDF4_BlockStore::kMemoryBudget};

} // namespace

void MDF4_BlockStore::setStagingThresholds(uint64_t settleMicroseconds, uint64_t groupBytes, uint32_t lookInterval,
                                           uint64_t memoryBudget)
{
    g_memoryBudget = memoryBudget;
    g_settleMicroseconds = settleMicroseconds;
    g_stagingGroupBytes = groupBytes;
    g_stagingLookInterval = std::max<uint32_t>(lookInterval, 1);
}

void MDF4_BlockStore::resetStagingThresholds()
{
    setStagingThresholds(kSettleMicroseconds, kStagingGroupBytes, kStagingLookInterval);
}

uint64_t MDF4_BlockStore::memoryBudget()
{
    return g_memoryBudget.load();
}

uint32_t MDF4_BlockStore::stagingLookInterval()
{
    return g_stagingLookInterval.load();
}

uint64_t MDF4_BlockStore::settleMicroseconds()
{
    return g_settleMicroseconds.load();
}

uint64_t MDF4_BlockStore::stagingGroupBytes()
{
    return g_stagingGroupBytes.load();
}

MDF4_BlockStore::MDF4_BlockStore(MDF4_Conversion_Context* context, int threads)
    : m_context(context), m_ownLane(std::make_unique<m4CompressLane>())
{
    for (int i = 1; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { compressLoop(); });
        } catch (const std::system_error&) {
            break; // fewer threads to be had: the ones there are do the work
        }
    }
    if (m_threads.empty())
        m_maxStaged = kMaxStagedAlone;
}

MDF4_BlockStore::~MDF4_BlockStore()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
    if (m_spill >= 0) {
        ::close(m_spill);
        QFile::remove(m_spillPath);
    }
}

void MDF4_BlockStore::startWriting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writing = true;
    std::stable_sort(m_jobs.begin(), m_jobs.end(), [](const Job& a, const Job& b) { return a.rank < b.rank; });
    releaseAlone();
}

void MDF4_BlockStore::releaseAlone()
{
    // With compressing threads the buffers are theirs to the end; alone, every block was compressed as it came.
    if (!m_threads.empty() || !m_jobs.empty() || m_running > 0 || m_freeBuffers.size() != m_buffers)
        return;
    if (m_region)
        m4ReleasePages(m_region.get(), m_buffers * kBlockSize);
    m_ownLane->releasePages();
}

uint64_t MDF4_BlockStore::requireStartOffset()
{
    if (!m_haveStartOffset)
        setStartOffset(m_startOffsetSource ? m_startOffsetSource() : 0);
    return m_startOffset;
}

bool MDF4_BlockStore::takeSlot()
{
    if (m_slots >= kMaxStaged || m_failed)
        return false;
    ++m_slots;
    return true;
}

void MDF4_BlockStore::giveSlot()
{
    if (m_slots > 0)
        --m_slots;
}

void MDF4_BlockStore::expectStagings(size_t groups)
{
    if (m_threads.empty() || groups == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A buffer for each staged group's block being filled, and one for each of its full blocks while they
        // wait to be compressed: groups of the same pace fill their blocks at the same time.
        m_wanted = std::max(m_wanted, std::min(2 * groups + 1, bufferLimit()));
        m_lanesWanted = true;
        m_expectedGroups = std::max(m_expectedGroups, groups);
    }
    m_wake.notify_all();
}

bool MDF4_BlockStore::hasReadyBuffer()
{
    if (m_threads.empty())
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_freeBuffers.empty();
}

uint8_t* MDF4_BlockStore::nextSlice()
{
    if (!m_region) {
        m_region = m4AllocateBytes(bufferLimit() * kBlockSize);
        if (!m_region)
            return nullptr;
    }
    return m_region.get() + (m_buffers++) * kBlockSize;
}

uint8_t* MDF4_BlockStore::takeBuffer()
{
    const size_t limit = bufferLimit();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_freeBuffers.empty()) {
            uint8_t* buffer = m_freeBuffers.back();
            m_freeBuffers.pop_back();
            if (m_freeBuffers.empty() && !m_threads.empty() && m_buffers < limit) {
                m_wanted = std::max(m_wanted, m_buffers + 1);
                lock.unlock();
                m_wake.notify_one();
            }
            return buffer;
        }
        if (m_failed)
            return nullptr;
        if (m_preparing > 0) {
            // One is being made ready: sooner there than by this thread, which would meet its page faults.
            m_progress.wait(lock);
            continue;
        }
        if (m_buffers < limit) {
            uint8_t* buffer = nextSlice();
            if (!buffer) {
                lock.unlock();
                fail(QStringLiteral("Not enough memory for compressing the records."));
            }
            return buffer;
        }
        // Every buffer is in use: a block waiting to be compressed gives one back soonest when this thread
        // compresses it.
        if (!m_jobs.empty())
            compressHere(lock, 0);
        else
            m_progress.wait(lock);
    }
}

void MDF4_BlockStore::giveBuffer(uint8_t* buffer)
{
    if (!buffer)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_freeBuffers.push_back(buffer);
    }
    m_progress.notify_all();
}

size_t MDF4_BlockStore::submit(uint8_t* records, uint32_t recordSize, uint64_t n, size_t rank)
{
    Job job;
    job.records = records;
    job.recordSize = recordSize;
    job.n = std::min(n, kBlockSize);
    job.rank = rank;
    std::unique_lock<std::mutex> lock(m_mutex);
    job.block = m_stored.size();
    m_stored.emplace_back();
    const size_t block = job.block;
    // While the log is parsed, as they came (every block waits about as long); once the file is written, in the
    // order the writer takes them: by rank, then as they came.
    auto at = m_jobs.end();
    while (m_writing && at != m_jobs.begin() && std::prev(at)->rank > rank)
        --at;
    at = m_jobs.insert(at, job);
    if (m_threads.empty()) {
        compressHere(lock, size_t(at - m_jobs.begin()));
        return block;
    }
    lock.unlock();
    m_wake.notify_one();
    return block;
}

void MDF4_BlockStore::compressLoop()
{
    m4CompressLane lane;
    bool laneReady = false;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const auto bufferWanted = [this] { return m_buffers < m_wanted && !m_failed; };
        // Lanes are made ready beforehand only when every thread, the worker's too, will compress at once.
        const auto lanesWanted = [this] { return m_lanesWanted && m_expectedGroups >= m_threads.size(); };
        const auto ownLaneWanted = [&] { return !laneReady && lanesWanted(); };
        const auto laneWanted = [&] {
            return ownLaneWanted() || (lanesWanted() && m_ownLaneState == LaneState::Unready);
        };
        m_wake.wait(lock, [&] { return m_quit || !m_jobs.empty() || bufferWanted() || laneWanted(); });
        if (m_quit)
            return;
        if (!m_jobs.empty()) {
            Job job = m_jobs.front();
            m_jobs.pop_front();
            ++m_running;
            lock.unlock();
            compress(job, lane);
            laneReady = true;
            lock.lock();
            m_freeBuffers.push_back(job.records);
            --m_running;
            m_progress.notify_all();
        } else if (bufferWanted()) {
            // Buffers first: a group is staged only once one is ready for it.
            prepareBuffer(lock);
        } else if (ownLaneWanted()) {
            // Then this thread's own working memory: its first block would meet the page faults otherwise.
            lock.unlock();
            lane.prepare(kBlockSize, M4_DEFAULT_DEFLATE_LEVEL, true, false);
            laneReady = true;
            lock.lock();
        } else if (lanesWanted() && m_ownLaneState == LaneState::Unready) {
            m_ownLaneState = LaneState::Preparing;
            lock.unlock();
            m_ownLane->prepare(kBlockSize, M4_DEFAULT_DEFLATE_LEVEL, true, false);
            lock.lock();
            m_ownLaneState = LaneState::Ready;
            m_progress.notify_all();
        }
    }
}

void MDF4_BlockStore::prepareBuffer(std::unique_lock<std::mutex>& lock)
{
    uint8_t* buffer = nextSlice();
    if (!buffer) {
        m_wanted = m_buffers; // the parsing thread finds out for itself, and reports it
        return;
    }
    ++m_preparing;
    lock.unlock();
    m4TouchBytes(buffer, kBlockSize);
    lock.lock();
    --m_preparing;
    m_freeBuffers.push_back(buffer);
    m_progress.notify_all();
}

void MDF4_BlockStore::compressHere(std::unique_lock<std::mutex>& lock, size_t index)
{
    Job job = m_jobs[index];
    m_jobs.erase(m_jobs.begin() + std::ptrdiff_t(index));
    ++m_running;
    // A compressing thread may be making the lane ready: it is this thread's from then on.
    m_progress.wait(lock, [this] { return m_ownLaneState != LaneState::Preparing; });
    m_ownLaneState = LaneState::Ready;
    lock.unlock();
    compress(job, *m_ownLane);
    lock.lock();
    m_freeBuffers.push_back(job.records);
    --m_running;
    m_progress.notify_all();
}

void MDF4_BlockStore::compress(Job& job, m4CompressLane& lane)
{
    // The compressed bytes go back into the block's buffer where they fit: the lanes need no room of their own.
    if (!lane.prepare(kBlockSize, M4_DEFAULT_DEFLATE_LEVEL, false, false)) {
        fail(QStringLiteral("Not enough memory for compressing the records."));
        return;
    }
    const uint8_t* packed = nullptr;
    const uint64_t size = m4CompressBlockWithin(lane, job.records, kBlockSize, job.n, job.recordSize, packed);
    if (size == 0) {
        fail(QStringLiteral("Not enough memory for compressing the records."));
        return;
    }
    store(job.block, packed, size);
}

void MDF4_BlockStore::store(size_t block, const uint8_t* packed, uint64_t size)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stored[block].size = size;
    if (uint8_t* room = m_inMemory + size <= memoryBudget() ? placeInMemory(size) : nullptr) {
        lock.unlock();
        std::memcpy(room, packed, size);
        lock.lock();
        m_stored[block].bytes = room;
        m_stored[block].done = true;
        return;
    }
    // Beyond the budget the block goes to the spill file; its place is taken under the lock, the bytes are
    // written outside it.
    if (m_spill < 0 && !m_failed) {
        const QString folder = m_context ? m_context->tmpFolder : QDir::tempPath();
        for (int n = 0; n < 1000 && m_spill < 0; ++n) {
            m_spillPath = QStringLiteral("%1/blocks_%2_%3.bin")
                              .arg(folder)
                              .arg(reinterpret_cast<quintptr>(this), 0, 16)
                              .arg(n);
            m_spill = ::open(QFile::encodeName(m_spillPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (m_spill < 0 && errno != EEXIST)
                break;
        }
        if (m_spill < 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            lock.unlock();
            fail(QStringLiteral("Unable to create the temporary file %1: %2.").arg(m_spillPath, reason));
            return;
        }
    }
    const uint64_t at = m_spillEnd;
    m_spillEnd += size;
    const int fd = m_spill;
    lock.unlock();
    uint64_t done = 0;
    while (done < size && fd >= 0) {
        const ssize_t n = ::pwrite(fd, packed + done, size - done, off_t(at + done));
        if (n <= 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            fail(QStringLiteral("Writing the temporary file %1 failed: %2.").arg(m_spillPath, reason));
            return;
        }
        done += uint64_t(n);
    }
    lock.lock();
    m_stored[block].spilled = true;
    m_stored[block].spillAt = at;
    m_stored[block].done = fd >= 0;
}

uint8_t* MDF4_BlockStore::placeInMemory(uint64_t size)
{
    if (size > kChunkSize)
        return nullptr;
    if (m_chunkUsed + size > kChunkSize) {
        m4Bytes chunk = m4AllocateBytes(kChunkSize);
        if (!chunk)
            return nullptr;
        m_chunks.push_back(std::move(chunk));
        m_chunkUsed = 0;
    }
    uint8_t* room = m_chunks.back().get() + m_chunkUsed;
    m_chunkUsed += size;
    m_inMemory += size;
    return room;
}

void MDF4_BlockStore::fail(const QString& reason)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failed)
            m_failure = reason;
        m_failed = true;
    }
    m_progress.notify_all();
}

void MDF4_BlockStore::reportFailure()
{
    if (!m_failed || m_reported || !m_context)
        return;
    m_reported = true;
    QString failure;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        failure = m_failure;
    }
    m_context->fail(toUtf8(failure));
}

bool MDF4_BlockStore::finish()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_jobs.empty() || m_running > 0) {
            if (!m_jobs.empty())
                compressHere(lock, 0);
            else
                m_progress.wait(lock);
        }
    }
    reportFailure();
    return !m_failed;
}

MDF4_BlockStore::Stored MDF4_BlockStore::waitStored(size_t block)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (block >= m_stored.size())
            return Stored();
        if (m_stored[block].done || m_failed)
            return m_stored[block];
        // Still waiting to be compressed: this thread does it. Being compressed: this thread does a block that is
        // wanted later meanwhile (the last one waiting), else it waits.
        const auto waiting =
            std::find_if(m_jobs.begin(), m_jobs.end(), [block](const Job& j) { return j.block == block; });
        if (waiting != m_jobs.end()) {
            compressHere(lock, size_t(waiting - m_jobs.begin()));
        } else if (!m_jobs.empty()) {
            compressHere(lock, m_jobs.size() - 1);
        } else {
            m_progress.wait(lock);
        }
    }
}

bool MDF4_BlockStore::locate(size_t block, Location& where)
{
    const Stored stored = waitStored(block);
    if (!stored.done) {
        reportFailure();
        return false;
    }
    where = Location();
    where.size = stored.size;
    if (stored.spilled) {
        where.fd = m_spill;
        where.at = stored.spillAt;
    } else {
        where.bytes = stored.bytes;
    }
    return true;
}

const uint8_t* MDF4_BlockStore::packed(size_t block, uint64_t& size, MDF4_SpillBuffer& spare)
{
    const Stored stored = waitStored(block);
    if (!stored.done) {
        reportFailure();
        return nullptr;
    }
    size = stored.size;
    if (!stored.spilled)
        return stored.bytes;
    if (spare.capacity < size) {
        // Room for any block at once: a compressed block is rarely much larger than its records.
        const uint64_t capacity = std::max(size, kBlockSize);
        spare.bytes = m4AllocateBytes(capacity);
        spare.capacity = spare.bytes ? capacity : 0;
        if (!spare.bytes) {
            if (m_context)
                m_context->fail("Not enough memory for compressing the records.");
            return nullptr;
        }
    }
    uint64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_spill, spare.bytes.get() + done, size - done, off_t(stored.spillAt + done));
        if (n <= 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
            if (m_context)
                m_context->fail(toUtf8(QStringLiteral("Reading the temporary file %1 failed: %2.").arg(m_spillPath, reason)));
            return nullptr;
        }
        done += uint64_t(n);
    }
    return spare.bytes.get();
}

void MDF4_BlockStore::drop(size_t block)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A block still being compressed is dropped once it is stored.
    m_progress.wait(lock, [&] { return block >= m_stored.size() || m_stored[block].done || m_failed; });
    if (block >= m_stored.size())
        return;
    Stored& stored = m_stored[block];
    stored.bytes = nullptr;
    stored.size = 0;
}
