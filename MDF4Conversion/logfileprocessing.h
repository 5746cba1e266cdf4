#pragma once
// Reading a raw log file (.rld): its head (u32 little-endian L, then L bytes holding the logger configuration as
// a .vkc file holds it) and the framed log entries that follow, one after the other, through a window of the
// file so that logs of any size are read with bounded memory.
//
// LogFileProcessing: opened once per conversion on the conversion worker's thread and used only there. The
// configuration read from the head belongs to the reader and lives as long as it does. With read-ahead (for a
// conversion that runs threads beside the worker's), a thread of the reader's own reads the next chunk of the
// file while the entries before it are taken, so that the worker's thread does not wait for the copy; the
// entries, skips, errors and the end are the same either way.
//
// Damaged stretches: bytes that do not start a complete entry are skipped and counted; the caller learns the
// count and the file offset of the first of them after each readNextLogEntry call. The bytes after the last
// whole entry (an entry cut short by the end of the file, or anything else) are kept as trailingBytes(), so that
// the caller can say what was lost. A read error of the file ends the entries early and is kept as
// hasReadError() / errorString(), so that the caller can tell a cut-off conversion from a complete one.
//
// The head's checksum (the configuration file's, after its byte array) is checked when the head holds one; a
// mismatch is kept as headChecksumMismatch() and the configuration is read all the same. A head whose length
// claims more bytes than its configuration and checksum hold is read up to where they end, when they show it
// (headExtraBytes(), headExtraIsLog()).
#include "mdf4_memory.h"
#include "stdlogentry.h"
#include "terminalstruct.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The configuration block of a raw log's head: empty when the file is missing, shorter than 4 bytes, or its L
// does not fit in it (L = 0 gives an empty block too).
QByteArray readLogConfigHeader(const QString& path);
// A new configuration named "Extracted From File" read from the head; null when the head holds none.
std::unique_ptr<TerminalStruct> extractTerminalStruct(const QString& path);

class LogFileProcessing {
public:
    static constexpr int32_t kChunkSize = 3078144;      // bytes read per refill
    static constexpr int32_t kRefillThreshold = 131072; // refill when fewer unconsumed bytes remain

    explicit LogFileProcessing(const QString& path);
    ~LogFileProcessing();
    // Reads ahead from now on (see above), when the log is longer than one window and the thread can be had;
    // before the first entry only.
    void setReadAhead();
    LogFileProcessing(const LogFileProcessing&) = delete;
    LogFileProcessing& operator=(const LogFileProcessing&) = delete;

    // The file has a usable configuration in its head; entries may be read.
    bool isValid() const { return m_valid; }
    TerminalStruct* configuration() const { return m_configuration.get(); }
    // Offset of the first entry: L + 4, or where the configuration ends when the head's length claims more.
    uint32_t dataOffset() const { return m_dataOffset; }

    // Fills entry with the next whole entry (an entry whose N is below 4 is consumed and comes back with valid
    // false), or sets endOfFile and leaves entry untouched.
    void readNextLogEntry(StdLogEntry& entry, bool& endOfFile)
    {
        // Most calls: a whole entry at the window's position, and no refill due (a window of at least the
        // refill threshold holds any entry whole).
        static_assert(65535 + 4 <= kRefillThreshold, "the longest entry fits below the refill threshold");
        if (m_windowEnd - m_windowPos >= static_cast<size_t>(kRefillThreshold)) {
            const uint8_t* p = m_base + m_windowPos;
            if (p[0] == 0xAA && p[1] == 0x55) {
                const size_t entrySize = static_cast<size_t>(p[2] | (p[3] << 8)) + 4;
                m_skippedBytes = 0;
                m_skipStart = 0;
                entry.rebuild(p, entrySize);
                m_windowPos += entrySize;
                return;
            }
        }
        readNextLogEntrySlow(entry, endOfFile);
    }

    // The window's bytes from the next entry on, when readNextLogEntry would take a whole entry there without
    // a refill and without a skip (given that they start one), else null; passEntry(n) moves past an entry of
    // n bytes read there.
    const uint8_t* nextEntryBytes() const
    {
        return m_windowEnd - m_windowPos >= static_cast<size_t>(kRefillThreshold) ? m_base + m_windowPos : nullptr;
    }
    void passEntry(size_t n) { m_windowPos += n; }

    // Whether the head holds a checksum that does not match its configuration (or a length that leaves no room
    // for one where it should stand).
    bool headChecksumMismatch() const { return m_headChecksumMismatch; }
    // Bytes the head's length claims behind its configuration and checksum (0 for a head of the right length),
    // and whether the configuration's checksum, or an entry where a head without one ends, showed that they are
    // the log's first entries: the entries are then read from there (dataOffset()), else those bytes are passed
    // over.
    uint64_t headExtraBytes() const { return m_headExtraBytes; }
    bool headExtraIsLog() const { return m_headExtraIsLog; }
    // The head's configuration is read record by record: records whose damaged length was mended, and records
    // that could not be read whole.
    const TerminalStruct::HeadDamage& headDamage() const { return m_headDamage; }

    // Bytes skipped during the last readNextLogEntry call, and the file offset of the first of them.
    uint64_t skippedBytes() const { return m_skippedBytes; }
    int64_t skipStart() const { return m_skipStart; }
    // File offset of the next byte not yet consumed.
    int64_t filePosition() const { return m_fileOffset - static_cast<int64_t>(m_windowEnd - m_windowPos); }
    // 100 divided by the file's size: filePosition() times this is the share read, in percent.
    double progressFactor() const { return m_progressFactor; }

    // Once endOfFile was set: the bytes after the last whole entry that could not be read (0 when the log ends
    // cleanly), the file offset of the first, and whether they are the beginning of one entry that the end of the
    // file cut short (what a power loss leaves) rather than damage.
    uint64_t trailingBytes() const { return m_trailingBytes; }
    int64_t trailingStart() const { return m_trailingStart; }
    bool trailingIsCutEntry() const { return m_trailingCutEntry; }

    bool hasReadError() const { return !m_readError.isEmpty(); }
    QString errorString() const { return m_readError; }

    void close();

private:
    // readNextLogEntry where a refill is due or the window's position holds no whole entry.
    void readNextLogEntrySlow(StdLogEntry& entry, bool& endOfFile);
    void refill();
    // The first byte of a skipped stretch, at the window's position (available bytes there).
    void noteSkipStart(size_t available);
    // At the end of the file: the bytes after the last whole entry (available of them still in the window).
    void noteTrailingBytes(size_t available);

    bool m_valid = false;
    std::unique_ptr<TerminalStruct> m_configuration;
    QString m_fileName;
    uint32_t m_dataOffset = 0;
    QFile m_file;
    bool m_fileAtEnd = false;
    int64_t m_fileOffset = 0;      // file offset just past the last byte read into the window
    // Sized once: refill threshold + one chunk, or the entries' bytes (+1) if fewer. Uninitialised, so that
    // only what the reads fill is ever touched (fresh memory costs its page faults; zeroing it would touch all).
    m4Bytes m_window;
    uint8_t* m_base = nullptr; // the window's bytes: m_window's, or a buffer of the read-ahead
    size_t m_windowSize = 0;
    size_t m_windowPos = 0;        // next byte to examine
    size_t m_windowEnd = 0;        // bytes of the window that hold file data
    uint64_t m_skippedBytes = 0;
    int64_t m_skipStart = 0;
    bool m_skipStartsAsEntry = false; // the first skipped byte of the call begins an entry's header
    size_t m_skipClaimedSize = 0;     // and the size that header claims (0: its length is cut off)
    uint64_t m_trailingBytes = 0;
    int64_t m_trailingStart = 0;
    bool m_trailingCutEntry = false;
    bool m_headChecksumMismatch = false;
    uint64_t m_headExtraBytes = 0;
    bool m_headExtraIsLog = false;
    TerminalStruct::HeadDamage m_headDamage;
    double m_progressFactor = 0.0;
    QString m_readError;
    class ReadAhead;
    std::unique_ptr<ReadAhead> m_readAhead; // goes before the file closes
};
