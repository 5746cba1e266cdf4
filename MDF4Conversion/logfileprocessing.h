#pragma once
// Reading a raw log file (.rld): its head (u32 little-endian L, then L bytes holding the logger configuration as
// a .vkc file holds it) and the framed log entries that follow, one after the other, through a window of the
// file so that logs of any size are read with bounded memory.
//
// LogFileProcessing: opened once per conversion on the conversion worker's thread and used only there. The
// configuration read from the head belongs to the reader and lives as long as it does.
//
// Damaged stretches: bytes that do not start a complete entry are skipped and counted; the caller learns the
// count and the file offset of the first of them after each readNextLogEntry call. At the end of the file an
// incomplete last entry and the last 1 to 4 bytes are passed over silently. A read error of the file ends the
// entries early and is kept as hasReadError() / errorString(), so that the caller can tell a cut-off conversion
// from a complete one.
#include "stdlogentry.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TerminalStruct;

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
    LogFileProcessing(const LogFileProcessing&) = delete;
    LogFileProcessing& operator=(const LogFileProcessing&) = delete;

    // The file has a usable configuration in its head; entries may be read.
    bool isValid() const { return m_valid; }
    TerminalStruct* configuration() const { return m_configuration.get(); }
    // Offset of the first entry: L + 4.
    uint32_t dataOffset() const { return m_dataOffset; }

    // Fills entry with the next whole entry (an entry whose N is below 4 is consumed and comes back with valid
    // false), or sets endOfFile and leaves entry untouched.
    void readNextLogEntry(StdLogEntry& entry, bool& endOfFile);

    // Bytes skipped during the last readNextLogEntry call, and the file offset of the first of them.
    uint64_t skippedBytes() const { return m_skippedBytes; }
    int64_t skipStart() const { return m_skipStart; }
    // File offset of the next byte not yet consumed.
    int64_t filePosition() const { return m_fileOffset - static_cast<int64_t>(m_windowEnd - m_windowPos); }
    // 100 divided by the file's size: filePosition() times this is the share read, in percent.
    double progressFactor() const { return m_progressFactor; }

    bool hasReadError() const { return !m_readError.isEmpty(); }
    QString errorString() const { return m_readError; }

    void close();

private:
    void refill();

    bool m_valid = false;
    std::unique_ptr<TerminalStruct> m_configuration;
    QString m_fileName;
    uint32_t m_dataOffset = 0;
    QFile m_file;
    bool m_fileAtEnd = false;
    int64_t m_fileOffset = 0;      // file offset just past the last byte read into the window
    std::vector<uint8_t> m_window; // sized once: refill threshold + one chunk
    size_t m_windowPos = 0;        // next byte to examine
    size_t m_windowEnd = 0;        // bytes of the window that hold file data
    uint64_t m_skippedBytes = 0;
    int64_t m_skipStart = 0;
    double m_progressFactor = 0.0;
    QString m_readError;
};
