#pragma once
// mDirectFile: one file with 64-bit positioned reads and writes and a logical end at which new blocks are placed.
// A small POSIX layer: create, open, read, write, seek, size, truncate, close, delete and the last error.
//
// Every operation reports failure as false (or a position of 0): no file open, or a read or write that fails or
// transfers fewer bytes than asked. A failed write, extension, truncation or close also puts the file into a
// sticky failed state: from then on every write and extension is refused, so a file that once lost data can
// never be reported as complete. The state survives close() and is cleared only by the next create or open.
//
// Small writes (block headers, links, short texts) collect in a write-behind buffer and reach the file together,
// one system call for many blocks; large ones go straight through. Reads, size, truncation, syncing and closing
// see and put out what is buffered first. A write that the write limit refuses fails at once, as before; a
// failure of the system itself for buffered bytes is found when they are put out (by a later write, the close
// or the sync) and then fails the file all the same.
//
// Small reads (block headers and links, as the chains are walked) are served from a window of the file read
// at once; writes keep it up to date.
//
// Written bytes are handed to the disk a few MiB at a time as they come (the system is asked to start writing
// them back, without waiting), so that the sync at the end waits only for the last of them instead of the whole
// file.
//
// One thread uses a file at a time; nothing is locked.
#include <QString>

#include <cstdint>
#include <memory>

class mDirectFile {
public:
    mDirectFile();
    virtual ~mDirectFile();
    mDirectFile(const mDirectFile&) = delete;
    mDirectFile& operator=(const mDirectFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Reads count bytes at offset; position := offset + count. A range beyond what a file can address fails
    // (EINVAL), as one beyond the end of the file does.
    bool read(uint64_t offset, uint64_t count, void* buffer);
    // Writes count bytes at offset; position := offset + count, end := max(end, position).
    bool write(uint64_t offset, uint64_t count, const void* buffer);
    // Writes the count bytes that the open file fd holds at from at offset, as write would (the system copies
    // them from file to file where it can, without passing them through this process's memory).
    bool copyFrom(int fd, uint64_t from, uint64_t offset, uint64_t count);
    // position := offset, when a file is open.
    void seek(uint64_t offset);
    // Hands out size bytes for a block at the logical end, aligned up to a multiple of 8, and returns the
    // position (0 when no file is open or the extension failed). Without extend only the logical end moves;
    // with extend the file is made physically as long as the new end at once.
    uint64_t reserve(uint64_t size, bool extend);
    // Moves the physical end of the file by delta bytes (negative cuts it back); end and position := new end.
    bool truncate(int64_t delta);
    // Closes the file; returns 0, or -1 when nothing was open or the close failed.
    virtual int close();
    // Hands what is buffered to the system now; false on failure, which fails the file.
    bool flush();
    // Asks the system to put what was written on the disk (the data, not every time stamp); false on failure,
    // which fails the file.
    bool syncData();
    // Opens an existing file for reading only (a file to attach, for instance).
    bool openForReading(const QString& path) { return openFile(path, false, false); }

    uint64_t getPosition() const { return m_position; }
    uint64_t getEnd() const { return m_end; }
    // Physical size of the open file, 0 when none is open or it cannot be determined.
    uint64_t size() const;

    bool hasFailed() const { return m_failed; }
    // errno of the last failed operation (0 when none failed); its text, empty for 0.
    int lastError() const { return m_lastError; }
    QString lastErrorText() const;
    // Puts the file into the failed state, for failures found above the file layer (a failed compression).
    void setFailed(int error);

    static bool deleteFile(const QString& path);
    // Gives the file at `from` the name `to` unless a file of that name exists: 0, or the errno of the failure
    // (EEXIST when the name is taken). Never replaces a file.
    static int renameNoReplace(const QString& from, const QString& to);

    // Test seam: writes and extensions that reach beyond limit bytes fail with ENOSPC, as on a full disk (the
    // bytes below the limit are written, as a real short write would). The default limit applies to every file
    // created or opened afterwards in this process; UINT64_MAX (the default) means no limit.
    void setWriteLimit(uint64_t limit) { m_writeLimit = limit; }
    static void setDefaultWriteLimit(uint64_t limit);

protected:
    // Opens path: create (always new, read/write; with exclusive only when no file of that name exists, which
    // fails with EEXIST otherwise) or open an existing file (read or read/write). Closes a file that was open
    // before; clears the failed state; end := the file's size.
    bool openFile(const QString& path, bool create, bool writable, bool exclusive = false);

private:
    // Whether [offset, offset + count) lies within what a file offset can address (off_t).
    static bool isFileRange(uint64_t offset, uint64_t count)
    {
        constexpr uint64_t kMaxOffset = static_cast<uint64_t>(INT64_MAX);
        return offset <= kMaxOffset && count <= kMaxOffset - offset;
    }
    bool fail(int error, bool sticky);
    // Writes count bytes at offset to the file now.
    bool writeThrough(uint64_t offset, uint64_t count, const void* buffer);
    // Puts out the buffered bytes; false (the file failed) when that fails.
    bool flushPending();
    bool pendingOverlaps(uint64_t offset, uint64_t count) const
    {
        return m_pendingLo < m_pendingHi && offset < m_pendingHi && m_pendingLo < offset + count;
    }
    // Takes a small write into the buffer when it lies in its window and leaves no gap that the file may hold
    // other bytes in than zeros; false when it does not fit.
    bool joinPending(uint64_t offset, uint64_t count, const void* buffer);

    // Reads the window at offset; false when that fails (the read then goes its own way, and fails as before).
    bool fillWindow(uint64_t offset);
    // Written bytes that the window holds change there too.
    void updateWindow(uint64_t offset, uint64_t count, const void* buffer);
    // The bytes [offset, offset + count) were written: once enough are, their writing back is started.
    void noteWritten(uint64_t offset, uint64_t count);

    static constexpr uint64_t kWindowSize = 64u << 10;
    static constexpr uint64_t kSmallRead = 4u << 10;
    std::unique_ptr<uint8_t[]> m_window;
    uint64_t m_windowAt = 0;
    uint64_t m_windowLength = 0; // 0: no window

    static constexpr uint64_t kPendingCapacity = 64u << 10;
    static constexpr uint64_t kPendingBack = 16u << 10; // room below the first write, for blocks placed before
    std::unique_ptr<uint8_t[]> m_pending; // kPendingCapacity bytes once a small write came
    uint64_t m_pendingAt = 0;             // file position of its first byte
    uint64_t m_pendingLo = 0;             // the buffered bytes: [lo, hi), none when equal
    uint64_t m_pendingHi = 0;
    uint64_t m_physicalEnd = 0; // of the file, buffered bytes left out

    static constexpr uint64_t kWritebackStep = 8u << 20;
    uint64_t m_dirtyLo = 0; // written bytes whose writing back has not been started: [lo, hi), none when equal
    uint64_t m_dirtyHi = 0;

    int m_fd = -1;
    uint64_t m_position = UINT64_MAX;
    uint64_t m_end = 0;
    bool m_failed = false;
    int m_lastError = 0;
    uint64_t m_writeLimit = UINT64_MAX;
};
