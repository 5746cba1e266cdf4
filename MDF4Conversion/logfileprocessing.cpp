#include "logfileprocessing.h"

#include "terminalstruct.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <unistd.h>

// Reads chunks of the file at given offsets in a thread of its own, one at a time, into two buffers in turn: each
// holds a window (the refill threshold, room for the entries left of the window before, then the chunk).
class LogFileProcessing::ReadAhead {
public:
    struct Read {
        size_t bytes = 0;
        int error = 0; // errno of a failed read (the bytes before it were read)
    };

    explicit ReadAhead(int fd) : m_fd(fd)
    {
        // Uninitialised: the thread's first reads into them take their page faults.
        for (auto& buffer : m_buffers) {
            buffer = m4AllocateBytes(uint64_t(kRefillThreshold) + uint64_t(kChunkSize));
            if (!buffer)
                throw std::bad_alloc();
        }
        m_thread = std::thread([this] { run(); });
    }
    ~ReadAhead() { stop(); }

    // Ends the thread (the buffers stay: the window may still be in one).
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Starts reading the chunk at offset into the buffer that does not hold the window.
    void start(int64_t offset)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_offset = offset;
            m_pending = true;
            m_done = false;
        }
        m_wake.notify_all();
    }
    bool started() const { return m_pending; }

    // Waits for the chunk started last; the buffer it went to is the window's from now on.
    Read take(uint8_t*& buffer)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_done || m_quit; });
        m_pending = false;
        buffer = m_buffers[m_next].get();
        m_next ^= 1;
        return m_done ? m_read : Read{0, EIO};
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || (m_pending && !m_done); });
            if (m_quit)
                return;
            const int64_t offset = m_offset;
            uint8_t* to = m_buffers[m_next].get() + kRefillThreshold;
            lock.unlock();
            // A whole chunk, or up to the end of the file, or up to an error: as the reader's own reads.
            Read read;
            while (read.bytes < size_t(kChunkSize)) {
                const ssize_t n = ::pread(m_fd, to + read.bytes, size_t(kChunkSize) - read.bytes,
                                          off_t(offset + int64_t(read.bytes)));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    read.error = errno;
                if (n <= 0)
                    break;
                read.bytes += size_t(n);
            }
            lock.lock();
            m_read = read;
            m_done = true;
            m_wake.notify_all();
        }
    }

    const int m_fd;
    m4Bytes m_buffers[2];
    int m_next = 0; // the buffer the chunk being read goes to
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int64_t m_offset = 0;
    bool m_pending = false; // a chunk was started and not yet taken
    bool m_done = false;
    bool m_quit = false;
    Read m_read;
    std::thread m_thread;
};

QByteArray readLogConfigHeader(const QString& path)
{
    return TerminalStruct::read_raw_log_block(path);
}

namespace {

std::unique_ptr<TerminalStruct> configurationFromBlock(const QByteArray& block,
                                                       TerminalStruct::HeadDamage* damage = nullptr)
{
    if (block.isEmpty())
        return nullptr;
    auto cfg = std::make_unique<TerminalStruct>(QStringLiteral("Extracted From File"));
    // A block whose byte array is cut short or empty holds no configuration; reading it would only give a
    // configuration of defaults that converts nothing.
    if (!TerminalStruct::read_from_raw_log_block(block, *cfg, damage))
        return nullptr;
    return cfg;
}

// A head is the configuration file's content: a byte array (u32 N, big-endian, and N bytes), then, in what the
// logger writes, the checksum of those N bytes (i32, big-endian). A head of exactly the byte array has none.
// Where the head's length claims more than that, the checksum (or, in a head without one, the first entry) tells
// where the configuration really ends.
struct HeadLayout {
    bool checksumMismatch = false;
    qint64 extra = 0;        // bytes of the head behind its configuration and checksum
    bool extraIsLog = false; // and the configuration shows that they are the log's first entries
};

HeadLayout headLayoutOf(const QByteArray& block)
{
    HeadLayout layout;
    if (block.size() < 4)
        return layout;
    const auto* p = reinterpret_cast<const uchar*>(block.constData());
    const quint32 n = qFromBigEndian<quint32>(p);
    if (n == 0xFFFFFFFFu || qint64(n) + 4 > block.size())
        return layout; // no byte array: the configuration is refused for that already
    const qint64 arrayEnd = qint64(n) + 4;
    const qint64 checksumEnd = arrayEnd + 4;
    if (arrayEnd == block.size())
        return layout;
    const bool checksummed = checksumEnd <= block.size()
                             && qFromBigEndian<qint32>(p + arrayEnd) == TerminalStruct::checksum(block.mid(4, int(n)));
    if (block.size() <= checksumEnd) {
        layout.checksumMismatch = !checksummed;
        return layout;
    }
    const bool entryFollows = p[arrayEnd] == 0xAA && p[arrayEnd + 1] == 0x55;
    if (checksummed || entryFollows) {
        layout.extra = block.size() - (checksummed ? checksumEnd : arrayEnd);
        layout.extraIsLog = true;
        return layout;
    }
    layout.checksumMismatch = true;
    layout.extra = block.size() - checksumEnd;
    return layout;
}

} // namespace

std::unique_ptr<TerminalStruct> extractTerminalStruct(const QString& path)
{
    return configurationFromBlock(readLogConfigHeader(path));
}

LogFileProcessing::LogFileProcessing(const QString& path) : m_fileName(path), m_file(path)
{
    // The head is read once; its length places the first entry.
    const QByteArray block = readLogConfigHeader(path);
    m_configuration = configurationFromBlock(block, &m_headDamage);
    m_dataOffset = static_cast<uint32_t>(block.size()) + 4;
    if (!m_configuration || m_dataOffset <= 4)
        return;
    m_valid = true;
    const HeadLayout layout = headLayoutOf(block);
    m_headChecksumMismatch = layout.checksumMismatch;
    m_headExtraBytes = uint64_t(layout.extra);
    m_headExtraIsLog = layout.extraIsLog;
    if (m_headExtraIsLog)
        m_dataOffset -= uint32_t(layout.extra);
    // A file that does not open reads as an empty one.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_fileAtEnd = true;
        return;
    }
    m_fileOffset = m_dataOffset;
    if (!m_file.seek(m_dataOffset))
        m_fileAtEnd = true;
    const qint64 size = m_file.size();
    m_progressFactor = size > 0 ? 100.0 / static_cast<double>(size) : 0.0;
    // No larger than the entries need: a small log is read at once instead of zeroing a window it never fills.
    const int64_t entryBytes = std::max<int64_t>(size - int64_t(m_dataOffset), 0);
    m_windowSize = size_t(std::min<int64_t>(entryBytes, int64_t(kRefillThreshold) + kChunkSize)) + 1;
    m_window = m4AllocateBytes(m_windowSize);
    if (!m_window) {
        m_readError = QStringLiteral("not enough memory");
        m_windowSize = 0;
        m_fileAtEnd = true;
    }
    m_base = m_window.get();
}

LogFileProcessing::~LogFileProcessing() = default;

void LogFileProcessing::setReadAhead()
{
    // Worth it only when the log is longer than one window.
    if (m_readAhead || !m_file.isOpen() || m_fileAtEnd || m_windowEnd > 0
        || m_windowSize <= size_t(kRefillThreshold) + size_t(kChunkSize))
        return;
    try {
        m_readAhead = std::make_unique<ReadAhead>(m_file.handle());
    } catch (const std::system_error&) {
        return; // no thread to be had: the reader reads for itself
    } catch (const std::bad_alloc&) {
        return; // nor its buffers
    }
    m_window.reset(); // the read-ahead's buffers hold the window from now on
    m_base = nullptr;
}

void LogFileProcessing::close()
{
    if (m_readAhead)
        m_readAhead->stop();
    m_file.close();
    m_fileAtEnd = true;
}

void LogFileProcessing::refill()
{
    const size_t available = m_windowEnd - m_windowPos;
    if (m_readAhead) {
        // The chunk at m_fileOffset (read meanwhile, or now), behind what is left of the window.
        if (!m_readAhead->started())
            m_readAhead->start(m_fileOffset);
        uint8_t* buffer = nullptr;
        const ReadAhead::Read read = m_readAhead->take(buffer);
        const size_t at = size_t(kRefillThreshold) - available;
        if (available > 0)
            std::memcpy(buffer + at, m_base + m_windowPos, available);
        m_base = buffer;
        m_windowPos = at;
        m_windowEnd = size_t(kRefillThreshold) + read.bytes;
        m_fileOffset += int64_t(read.bytes);
        if (read.error != 0) {
            m_readError = QString::fromLocal8Bit(std::strerror(read.error));
            m_fileAtEnd = true;
        } else if (read.bytes < size_t(kChunkSize)) {
            m_fileAtEnd = true;
        } else {
            m_readAhead->start(m_fileOffset);
        }
        return;
    }
    if (available > 0 && m_windowPos > 0)
        std::memmove(m_base, m_base + m_windowPos, available);
    m_windowPos = 0;
    m_windowEnd = available;
    // At most a chunk, and no more than the window holds.
    size_t wanted = std::min(static_cast<size_t>(kChunkSize), m_windowSize - m_windowEnd);
    while (wanted > 0) {
        const qint64 n = m_file.read(reinterpret_cast<char*>(m_base + m_windowEnd), static_cast<qint64>(wanted));
        if (n < 0) {
            m_readError = m_file.errorString();
            m_fileAtEnd = true;
            return;
        }
        if (n == 0) {
            m_fileAtEnd = true;
            return;
        }
        m_windowEnd += static_cast<size_t>(n);
        m_fileOffset += n;
        wanted -= static_cast<size_t>(n);
    }
}

void LogFileProcessing::readNextLogEntrySlow(StdLogEntry& entry, bool& endOfFile)
{
    m_skippedBytes = 0;
    m_skipStart = 0;
    for (;;) {
        size_t available = m_windowEnd - m_windowPos;
        if (available < static_cast<size_t>(kRefillThreshold) && !m_fileAtEnd) {
            // A closed file reads as one at its end.
            if (m_file.isOpen())
                refill();
            else
                m_fileAtEnd = true;
            available = m_windowEnd - m_windowPos;
        }
        if (available <= 4) {
            noteTrailingBytes(available);
            endOfFile = true;
            return;
        }
        const uint8_t* p = m_base + m_windowPos;
        if (p[0] == 0xAA && p[1] == 0x55) {
            const size_t entrySize = static_cast<size_t>(p[2] | (p[3] << 8)) + 4;
            // While the file goes on, the window holds more than the longest entry, so only the end of the file
            // can cut an entry short.
            if (entrySize <= available) {
                entry.rebuild(p, entrySize);
                m_windowPos += entrySize;
                return;
            }
        }
        // Not the start of a whole entry: skip to the next byte that could start one, within the window.
        if (m_skippedBytes == 0)
            noteSkipStart(available);
        const void* next = std::memchr(p + 1, 0xAA, available - 1);
        const size_t step = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - p) : available;
        m_skippedBytes += step;
        m_windowPos += step;
    }
}

void LogFileProcessing::noteSkipStart(size_t available)
{
    const uint8_t* p = m_base + m_windowPos;
    m_skipStart = filePosition();
    // Bytes that begin like an entry (all of a header that there is room for) and the size it claims.
    m_skipStartsAsEntry = available > 0 && p[0] == 0xAA && (available < 2 || p[1] == 0x55);
    m_skipClaimedSize = available >= 4 ? static_cast<size_t>(p[2] | (p[3] << 8)) + 4 : 0;
}

void LogFileProcessing::noteTrailingBytes(size_t available)
{
    if (m_skippedBytes == 0)
        noteSkipStart(available);
    m_trailingBytes = m_skippedBytes + available;
    m_trailingStart = m_skipStart;
    // One entry cut short: a header whose entry would end beyond the file, and nothing after the whole entries
    // but its beginning.
    m_trailingCutEntry = m_trailingBytes > 0 && m_skipStartsAsEntry
                         && (m_skipClaimedSize == 0 || m_skipClaimedSize > m_trailingBytes);
    m_windowPos = m_windowEnd;
}
