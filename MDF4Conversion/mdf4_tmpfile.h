#pragma once
// MDF4_TmpFile: the temporary record file of one channel group. Records (a u64 timestamp and the channels'
// bytes) are appended during parsing and read back once, in large blocks, when the MDF4 file is written.
//
// The file is created in the context's temporary folder with the first record, named "<folder>/<group>_<hex>.bin"
// (the hexadecimal address of this object), or "..._nr_<n>.bin" when that name is taken. Records collect in a
// write buffer whose size comes from the conversion's shared budget (MDF4_TmpFileLimits): many small groups get
// small buffers, few groups large ones. A file holds an open handle between writes only while the conversion's
// open-file limit allows it; the others open for each buffer they write and close again, so however many groups
// a configuration has, the open files stay bounded.
//
// Failures: a file that cannot be created, written or read back ends the conversion through the context (an
// error line naming the file and the system's reason); the file then takes no more records.
//
// Owned by its group, used in the conversion worker's thread only. The destructor removes the file.
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

class MDF4_Conversion_Context;

class MDF4_TmpFile {
public:
    MDF4_TmpFile(MDF4_Conversion_Context* context, const QString& sigGrpName);
    ~MDF4_TmpFile();
    MDF4_TmpFile(const MDF4_TmpFile&) = delete;
    MDF4_TmpFile& operator=(const MDF4_TmpFile&) = delete;

    // Appends count bytes; false once the file has failed.
    bool writeRecord(const uint8_t* bytes, size_t count)
    {
        // A record that fits the buffer is one copy; the rest (the first record, a full buffer, a failed file,
        // which has no buffer) takes the long way.
        if (m_bufferUsed + count <= m_bufferCapacity) {
            std::memcpy(m_buffer.data() + m_bufferUsed, bytes, count);
            m_bufferUsed += count;
            return true;
        }
        return writeRecordSlow(bytes, count);
    }
    // Drops every byte written so far (a group that starts its records anew).
    void clear();

    // Bytes written so far, buffered ones included.
    uint64_t size() const { return m_fileSize + m_bufferUsed; }
    // Whether the first record has given the file its name.
    bool hasName() const { return !m_file.fileName().isEmpty(); }
    QString fileName() const { return m_file.fileName(); }
    bool hasFailed() const { return m_failed; }

    // The timestamp of the first record, as the file holds it (0 when there is none, which is a broken
    // invariant).
    uint64_t readFirstTimestamp();

    // Reading back: startReading writes what is buffered and positions at the first byte; readBlock reads up to
    // max bytes (fewer only at the end; -1 on a read error, reported); finishReading releases the handle.
    bool startReading();
    int64_t readBlock(uint8_t* destination, uint64_t max);
    void finishReading();

    // Test seam: writes that would make a file longer than limit bytes fail as on a full disk (the bytes below
    // the limit are written). Applies to every temporary file of the process; UINT64_MAX means no limit.
    static void setDefaultWriteLimit(uint64_t limit);

    const QString folder;
    const QString sigGrpName;

private:
    bool writeRecordSlow(const uint8_t* bytes, size_t count);
    bool create();
    void claimOpenSlot();
    bool openHandle();
    void closeHandle();
    bool flushBuffer();
    bool writeOut(const uint8_t* bytes, size_t count);
    bool failWith(const QString& what, const QString& why = QString());

    MDF4_Conversion_Context* m_context;
    QFile m_file;
    std::vector<uint8_t> m_buffer; // m_bufferCapacity bytes once the file has a name, the first m_bufferUsed in use
    size_t m_bufferCapacity = 0;
    size_t m_bufferUsed = 0;
    uint64_t m_fileSize = 0; // bytes in the file
    uint64_t m_readPosition = 0;
    bool m_holdsOpenSlot = false;
    bool m_failed = false;
};
