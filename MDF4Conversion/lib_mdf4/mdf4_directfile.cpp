/*
 * Reads and writes a file by explicit position, with a buffer for small writes and a window for
 * small reads. Small writes gather in the pending range until flushPending hands them to
 * writeThrough; others go there directly, after a flush if they touch buffered bytes. Written
 * bytes are also copied into the read window, or the window is dropped, so that it keeps matching
 * the file. m_end is the end by placement and can lie beyond m_physicalEnd, the end of what is
 * really in the file. Once a sticky failure sets m_failed, writes are refused until openFile
 * clears it.
 */
#include "mdf4_directfile.h"
#include "mdf4_layout.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Copied into m_writeLimit by openFile, so a change reaches only files opened later. The initial
// value amounts to no limit.
std::atomic<uint64_t> g_defaultWriteLimit{UINT64_MAX};
}

mDirectFile::mDirectFile() = default;

// The result of this last flush is lost here; a caller that needs it calls close() first.
mDirectFile::~mDirectFile()
{
    if (m_fd >= 0) {
        flushPending();
        ::close(m_fd);
    }
}

void mDirectFile::setDefaultWriteLimit(uint64_t limit)
{
    g_defaultWriteLimit = limit;
}

// Returns false in every case, so callers can return its result directly. An error of 0 becomes
// EIO, because m_lastError = 0 means no error. A failure that is not sticky leaves an earlier
// m_failed set.
bool mDirectFile::fail(int error, bool sticky)
{
    m_lastError = error ? error : EIO;
    if (sticky)
        m_failed = true;
    return false;
}

void mDirectFile::setFailed(int error)
{
    fail(error, true);
}

QString mDirectFile::lastErrorText() const
{
    return m_lastError ? QString::fromLocal8Bit(std::strerror(m_lastError)) : QString();
}

bool mDirectFile::openFile(const QString& path, bool create, bool writable, bool exclusive)
{
    // Closing flushes the previous file and may set m_failed and m_lastError, so both are cleared
    // only afterwards.
    close();
    m_failed = false;
    m_lastError = 0;
    m_writeLimit = g_defaultWriteLimit;
    const QByteArray name = QFile::encodeName(path);
    int flags = O_CLOEXEC | (writable ? O_RDWR : O_RDONLY);
    // With create, an existing file is an error if exclusive is set and is emptied otherwise.
    // Without create, exclusive has no effect.
    if (create)
        flags |= O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
    int fd;
    do
        fd = ::open(name.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(errno, false);
    m_fd = fd;
    m_position = 0;
    m_pendingLo = m_pendingHi = 0;
    m_dirtyLo = m_dirtyHi = 0;
    m_windowLength = 0;
    // size() needs the descriptor and takes m_pendingHi into account, so this comes after both are
    // set.
    m_end = m_physicalEnd = size();
    return true;
}

bool mDirectFile::read(uint64_t offset, uint64_t count, void* buffer)
{
    if (m_fd < 0)
        return fail(EBADF, false);
    // Offsets come from the links of files that may be damaged: a range that no file can hold fails here, so that
    // offset + count below neither wraps nor becomes a negative file offset.
    if (!isFileRange(offset, count))
        return fail(EINVAL, false);
    // Tests by subtraction, so nothing wraps. With a window of 100 bytes at 4096, a read of 10
    // bytes at 4190 misses: it starts at 94, and only 6 bytes are left.
    if (count <= kSmallRead) {
        const auto inWindow = [&] {
            return offset >= m_windowAt && offset - m_windowAt <= m_windowLength
                   && count <= m_windowLength - (offset - m_windowAt);
        };
        // The second test is needed because a window filled near the end of the file may be
        // shorter than the read. The read then goes on below, which reports the error.
        if (inWindow() || (fillWindow(offset) && inWindow())) {
            std::memcpy(buffer, m_window.get() + (offset - m_windowAt), count);
            m_position = offset + count;
            return true;
        }
    }
    // Buffered bytes, and the file's length with them, are read as written.
    if (m_pendingLo < m_pendingHi && (pendingOverlaps(offset, count) || offset + count > m_physicalEnd)
        && !flushPending())
        return false;
    auto* p = static_cast<char*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno, false);
        if (n == 0) // end of file before count bytes: a short read is a failure
            return fail(EIO, false);
        done += static_cast<uint64_t>(n);
    }
    m_position = offset + count;
    return true;
}

// Refills the window from offset on. A failed pread sets no error here, since read() then tries
// the range directly and reports what happens.
bool mDirectFile::fillWindow(uint64_t offset)
{
    // Emptied first, so that a refill that fails midway leaves no window with mixed old and new
    // bytes.
    m_windowLength = 0;
    if (m_pendingLo < m_pendingHi && !flushPending())
        return false;
    if (!m_window)
        m_window.reset(new uint8_t[kWindowSize]);
    uint64_t done = 0;
    while (done < kWindowSize) {
        const ssize_t n = ::pread(m_fd, m_window.get() + done, kWindowSize - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // Reaching the end of the file is no failure here; the window is just shorter.
        if (n == 0)
            break;
        done += static_cast<uint64_t>(n);
    }
    m_windowAt = offset;
    m_windowLength = done;
    return true;
}

// Copies the part of a write that falls inside the window. With a window of 500 bytes at 1000, a
// write of 100 bytes at 950 replaces window bytes 0 to 49 with bytes 50 to 99 of the buffer. An
// empty window gives from >= to, so m_window may still be null.
void mDirectFile::updateWindow(uint64_t offset, uint64_t count, const void* buffer)
{
    const uint64_t from = std::max(offset, m_windowAt);
    const uint64_t to = std::min(offset + count, m_windowAt + m_windowLength);
    if (from < to)
        std::memcpy(m_window.get() + (from - m_windowAt), static_cast<const uint8_t*>(buffer) + (from - offset),
                    to - from);
}

bool mDirectFile::write(uint64_t offset, uint64_t count, const void* buffer)
{
    if (m_fd < 0)
        return fail(EBADF, false);
    if (m_failed)
        return false;
    // Sticky, unlike the same check in read(): a write that cannot be done leaves the file
    // incomplete, so later ones are refused too.
    if (!isFileRange(offset, count))
        return fail(EINVAL, true);
    // A small write inside the limit joins the buffer, or opens a new one when it lies behind it; one before it
    // (a link set in an earlier block) goes straight through.
    if (count < kPendingCapacity / 4 && offset + count <= m_writeLimit) {
        if (joinPending(offset, count, buffer))
            return true;
        // An empty buffer has m_pendingHi = 0, so a small write that does not fit its old place
        // gets here as well and opens the buffer anew.
        if (offset >= m_pendingHi) {
            if (!flushPending())
                return false;
            // The buffer starts kPendingBack bytes before the write, so that a later write
            // slightly in front of it can still join. Near the start of the file it begins at 0.
            m_pendingAt = offset > kPendingBack ? offset - kPendingBack : 0;
            return joinPending(offset, count, buffer);
        }
    }
    // What is buffered goes first when the write touches it, or when the limit may cut the write short (the
    // bytes below the limit are then all in the file, as without a buffer).
    if ((pendingOverlaps(offset, count) || offset + count > m_writeLimit) && !flushPending())
        return false;
    return writeThrough(offset, count, buffer);
}

// Adds the bytes to the buffer, or returns false with nothing changed when they lie outside its
// place or would leave a gap over existing file bytes. The pending range stays one contiguous
// piece, which flushPending writes in one go.
bool mDirectFile::joinPending(uint64_t offset, uint64_t count, const void* buffer)
{
    const bool empty = m_pendingLo == m_pendingHi;
    if (offset < m_pendingAt || offset + count > m_pendingAt + kPendingCapacity)
        return false;
    // A gap between the buffered bytes and the new ones is written as zeros: right only where the file has no
    // bytes yet (a gap a write past the end leaves reads as zeros as well).
    if (!empty && ((offset + count < m_pendingLo && offset + count < m_physicalEnd)
                   || (offset > m_pendingHi && m_pendingHi < m_physicalEnd)))
        return false;
    if (!m_pending)
        m_pending.reset(new uint8_t[kPendingCapacity]);
    uint8_t* window = m_pending.get() - m_pendingAt; // indexed by file position
    if (empty) {
        m_pendingLo = offset;
        m_pendingHi = offset + count;
    } else {
        if (offset + count < m_pendingLo)
            std::memset(window + offset + count, 0, m_pendingLo - (offset + count));
        // With 5000 to 5099 buffered and a physical end of 5000, a write of 10 bytes at 5124
        // zeroes 5100 to 5123, and the range then ends at 5134.
        if (offset > m_pendingHi)
            std::memset(window + m_pendingHi, 0, offset - m_pendingHi);
        m_pendingLo = std::min(m_pendingLo, offset);
        m_pendingHi = std::max(m_pendingHi, offset + count);
    }
    std::memcpy(window + offset, buffer, count);
    updateWindow(offset, count, buffer);
    m_position = offset + count;
    // Only the logical end moves; m_physicalEnd follows when the bytes are written through.
    m_end = std::max(m_end, m_position);
    return true;
}

bool mDirectFile::flush()
{
    return m_fd >= 0 ? flushPending() : fail(EBADF, false);
}

// With nothing buffered the answer is still false after a sticky failure, so a caller learns of
// bytes lost earlier.
bool mDirectFile::flushPending()
{
    if (m_pendingLo == m_pendingHi)
        return !m_failed;
    const uint64_t at = m_pendingLo;
    const uint64_t count = m_pendingHi - m_pendingLo;
    // The range is emptied before the write, so bytes that fail are not tried again; m_failed
    // records the loss.
    m_pendingLo = m_pendingHi = 0;
    // writeThrough moves m_position to the end of what it wrote. Restoring it keeps a flush from
    // changing the position the caller last set.
    const uint64_t position = m_position;
    const bool ok = writeThrough(at, count, m_pending.get() + (at - m_pendingAt));
    m_position = position;
    return ok;
}

bool mDirectFile::writeThrough(uint64_t offset, uint64_t count, const void* buffer)
{
    if (m_failed)
        return false;
    uint64_t allowed = count;
    // With a limit of 1000, 300 bytes at 900 are cut to 100. Those are written, and the call then
    // fails with ENOSPC.
    if (offset + count > m_writeLimit)
        allowed = offset >= m_writeLimit ? 0 : m_writeLimit - offset;
    const auto* p = static_cast<const char*>(buffer);
    uint64_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::pwrite(m_fd, p + done, allowed - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // The window and m_physicalEnd follow each piece, so they still match the file when a
        // later piece fails.
        if (n > 0)
            updateWindow(offset + done, uint64_t(n), p + done);
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC, true);
        done += static_cast<uint64_t>(n);
        m_physicalEnd = std::max(m_physicalEnd, offset + done);
    }
    if (done < count)
        return fail(ENOSPC, true);
    m_position = offset + count;
    if (m_position > m_end)
        m_end = m_position;
    noteWritten(offset, count);
    return true;
}

// Copies count bytes from another descriptor at from to offset in this file. Each call passes its
// own file offsets, so the read position of fd does not move. The bytes bypass the pending buffer,
// which is flushed first if it overlaps the target or the limit may cut the copy short.
bool mDirectFile::copyFrom(int fd, uint64_t from, uint64_t offset, uint64_t count)
{
    if (m_fd < 0)
        return fail(EBADF, false);
    if (m_failed)
        return false;
    if (!isFileRange(offset, count) || !isFileRange(from, count))
        return fail(EINVAL, true);
    if ((pendingOverlaps(offset, count) || offset + count > m_writeLimit) && !flushPending())
        return false;
    // The window is read again when it is wanted.
    if (offset < m_windowAt + m_windowLength && m_windowAt < offset + count)
        m_windowLength = 0;
    uint64_t allowed = count;
    if (offset + count > m_writeLimit)
        allowed = offset >= m_writeLimit ? 0 : m_writeLimit - offset;
    uint64_t done = 0;
#if defined(__linux__)
    while (done < allowed) {
        off_t in = static_cast<off_t>(from + done);
        off_t out = static_cast<off_t>(offset + done);
        const ssize_t n = ::copy_file_range(fd, &in, m_fd, &out, allowed - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // not between these files (or a fault): the bytes go the plain way, which says why it failed
        done += static_cast<uint64_t>(n);
        m_physicalEnd = std::max(m_physicalEnd, offset + done);
    }
#endif
    // Goes on at done, so what copy_file_range has already copied is not copied again. Pieces are
    // at most 1 MiB: 2.5 MiB left take at least three rounds.
    if (done < allowed) {
        constexpr uint64_t kPiece = 1u << 20;
        std::unique_ptr<uint8_t[]> piece(new uint8_t[static_cast<size_t>(std::min(kPiece, allowed - done))]);
        while (done < allowed) {
            const uint64_t want = std::min(kPiece, allowed - done);
            const ssize_t n = ::pread(fd, piece.get(), want, static_cast<off_t>(from + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A source that ends early counts as EIO and is sticky, because the target range is
            // then only partly filled.
            if (n <= 0)
                return fail(n < 0 ? errno : EIO, true);
            uint64_t written = 0;
            // pwrite may take fewer bytes than asked, so the piece is written out fully before the
            // next one is read.
            while (written < uint64_t(n)) {
                const ssize_t w =
                    ::pwrite(m_fd, piece.get() + written, uint64_t(n) - written, static_cast<off_t>(offset + done + written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return fail(w < 0 ? errno : ENOSPC, true);
                written += static_cast<uint64_t>(w);
            }
            done += uint64_t(n);
            m_physicalEnd = std::max(m_physicalEnd, offset + done);
        }
    }
    if (done < count)
        return fail(ENOSPC, true);
    m_position = offset + count;
    m_end = std::max(m_end, m_position);
    noteWritten(offset, count);
    return true;
}

// Keeps one span over everything written since the last hint, gaps included: 100 bytes at 0 and
// 100 at 10000 make a span of 10100. Once the span reaches kWritebackStep, the kernel is asked to
// start writing it back, without waiting for the end. This does not replace syncData.
void mDirectFile::noteWritten(uint64_t offset, uint64_t count)
{
    if (m_dirtyLo == m_dirtyHi) {
        m_dirtyLo = offset;
        m_dirtyHi = offset + count;
    } else {
        m_dirtyLo = std::min(m_dirtyLo, offset);
        m_dirtyHi = std::max(m_dirtyHi, offset + count);
    }
    if (m_dirtyHi - m_dirtyLo < kWritebackStep)
        return;
#if defined(__linux__)
    // Only a hint: a failure here shows again, and counts, in the sync.
    (void)::sync_file_range(m_fd, static_cast<off_t>(m_dirtyLo), static_cast<off_t>(m_dirtyHi - m_dirtyLo),
                            SYNC_FILE_RANGE_WRITE);
#endif
    m_dirtyLo = m_dirtyHi = 0;
}

// Sets only the reported position; read and write take their own offsets.
void mDirectFile::seek(uint64_t offset)
{
    if (m_fd >= 0)
        m_position = offset;
}

// Hands out an aligned position at the logical end and moves that end behind the block; 0 means
// failure. Without extend only m_end moves, and the file grows when the block is written. With
// extend the file is lengthened at once, and the new bytes read as zeros until written.
uint64_t mDirectFile::reserve(uint64_t size, bool extend)
{
    if (m_fd < 0)
        return 0;
    // Rounds up, which needs a power of two: with an alignment of 8, an end of 100 gives 104.
    const uint64_t p = (m_end + (M4_ALIGNMENT - 1)) & ~(M4_ALIGNMENT - 1);
    const uint64_t newEnd = p + size;
    if (!extend) {
        m_end = newEnd;
        return p;
    }
    // The logical end never lies below the physical one, so growing the file to p + size covers the block
    // even when earlier placements have not been written yet.
    if (m_failed)
        return 0;
    if (newEnd > m_writeLimit) {
        fail(ENOSPC, true);
        return 0;
    }
    // Only ever grows the file here; ftruncate to a smaller size would cut off bytes.
    if (newEnd > this->size()) {
        if (::ftruncate(m_fd, static_cast<off_t>(newEnd)) != 0) {
            fail(errno, true);
            return 0;
        }
        m_physicalEnd = newEnd;
    }
    m_end = newEnd;
    m_position = newEnd;
    return p;
}

// Changes the length by delta, counted from size() and not from m_end: a file of 1000 bytes with
// -200 ends at 800. A positive delta appends zeros.
bool mDirectFile::truncate(int64_t delta)
{
    if (m_fd < 0)
        return fail(EBADF, false);
    // Buffered bytes go out first; flushed later, they could land behind the new end and lengthen
    // the file again.
    if (m_failed || !flushPending())
        return false;
    const int64_t physical = static_cast<int64_t>(size());
    const int64_t target = physical + delta;
    if (target < 0)
        return fail(EINVAL, true);
    if (static_cast<uint64_t>(target) > m_writeLimit)
        return fail(ENOSPC, true);
    // The window may hold bytes that are about to be cut off, and read() would go on serving them.
    m_windowLength = 0;
    if (::ftruncate(m_fd, static_cast<off_t>(target)) != 0)
        return fail(errno, true);
    m_physicalEnd = static_cast<uint64_t>(target);
    // The logical end falls back to the physical one, so space reserved but not yet written is
    // given up.
    m_end = m_position = static_cast<uint64_t>(target);
    return true;
}

// Returns 0 when the last flush and ::close succeed, else -1, also when no file is open. With an
// empty buffer an earlier sticky failure does not show in the result, but m_failed stays set.
int mDirectFile::close()
{
    if (m_fd < 0)
        return -1;
    const bool flushed = m_pendingLo == m_pendingHi || flushPending();
    m_pendingLo = m_pendingHi = 0;
    m_windowLength = 0;
    // Not repeated on an error: Linux has normally released the descriptor by then, and a second
    // call could close one opened elsewhere in the meantime.
    const int rc = ::close(m_fd);
    if (rc != 0)
        fail(errno, true);
    m_fd = -1;
    m_dirtyLo = m_dirtyHi = 0;
    m_position = UINT64_MAX;
    m_end = 0;
    return rc == 0 && flushed ? 0 : -1;
}

// The flush comes first because fdatasync covers only bytes already handed to the kernel. A failed
// sync is sticky, so later writes are refused.
bool mDirectFile::syncData()
{
    if (m_fd < 0)
        return fail(EBADF, false);
    if (m_failed || !flushPending())
        return false;
    int rc;
    do
        rc = ::fdatasync(m_fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0 || fail(errno, true);
}

// With 1000 bytes in the file and bytes buffered up to 1200, the size is 1200. 0 can also mean
// that no file is open or fstat failed.
uint64_t mDirectFile::size() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    // Buffered bytes count as written.
    return std::max(static_cast<uint64_t>(st.st_size), m_pendingHi);
}

bool mDirectFile::deleteFile(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// Returns 0 or an errno value and never replaces an existing target. In the fallback the new name
// is made before the old one is removed, so the file has a name throughout.
int mDirectFile::renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three codes say that the flag or call is not supported here. Others, such as EEXIST
    // for a name already taken, are the final answer.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without that rename: a second link fails as well when the name is taken.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}
