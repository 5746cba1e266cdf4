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
// Staging (MDF4_BlockStore): the file of a busy group can be staged; from then on its records are rebased by the
// store's start offset and kept as compressed blocks of the store plus the block being filled, the file stays
// empty, and reading back gives the records as they were written. Records go into the block being filled with
// one copy each, as into the write buffer; they are counted and rebased a stretch at a time, before the block
// goes to the store and whenever the file is asked about them. A file may be staged before the store's offset
// is fixed: its records then wait in the block as written, and are rebased once the offset is there; a block
// cannot go to the store without it, so a staged file whose first block fills has the store fix it
// (MDF4_BlockStore::requireStartOffset).
//
// Failures: a file that cannot be created, written or read back ends the conversion through the context (an
// error line naming the file and the system's reason); the file then takes no more records.
//
// Owned by its group, used in the conversion worker's thread only. The destructor removes the file.
#include "mdf4_blockstore.h"
#include "mdf4_memory.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class MDF4_Conversion_Context;

// Makes the temporary folder of a conversion, and the folders above it, unless it is there: an empty text, or
// "Unable to create the folder %1: %2." with the folder and the system's reason. made tells whether it was made
// now.
QString makeTmpFolder(const QString& folder, bool* made = nullptr);

// The records of a staged file as the writer takes them when its start offset is the store's: the full blocks,
// compressed in the store, then the records of the last, partial block (already rebased), and the records whose
// timestamp was not above the one before (by their number in the file). Once sealed, the last block is the
// store's too: its last block then holds `used` bytes.
struct MDF4_StagedRecords {
    struct TimestampFault {
        uint64_t record;
        uint64_t timestamp;
        uint64_t previous;
    };
    MDF4_BlockStore* store = nullptr;
    uint32_t recordSize = 0;
    size_t rank = 0; // the group's place among the groups: its blocks are wanted in that order
    bool haveOffset = false;  // the store's offset is known here: every counted record is rebased
    uint64_t startOffset = 0; // 0 until then
    std::vector<size_t> blocks;       // numbers in the store, of MDF4_BlockStore::kBlockSize bytes each
    uint8_t* block = nullptr;         // the block being filled, a buffer of the store's
    uint64_t used = 0;                // its bytes
    bool sealed = false;
    uint64_t records = 0;
    uint64_t firstTimestamp = 0; // as written, before the rebase
    uint64_t previous = 0;
    std::vector<TimestampFault> faults;
    bool tooManyFaults = false; // the writer then finds them itself, reading the records back
};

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
            std::memcpy(m_write + m_bufferUsed, bytes, count);
            m_bufferUsed += count;
            return true;
        }
        return writeRecordSlow(bytes, count);
    }
    // Where writeRecord would copy a record of count bytes, with eight more bytes after it that the caller may
    // overwrite: for putting the record together in place. Null where writeRecord takes its long way (then the
    // record goes through writeRecord). commitRecord(count) counts the record as written.
    uint8_t* recordSlot(size_t count)
    {
        return m_bufferUsed + count + 8 <= m_bufferCapacity ? m_write + m_bufferUsed : nullptr;
    }
    void commitRecord(size_t count) { m_bufferUsed += count; }
    // Drops every byte written so far (a group that starts its records anew).
    void clear();
    // Whether the last n records of count bytes are still where they were written (the write buffer, or a staged
    // file's block, not yet counted), so that the last can be taken back; timestamps[i] is then the timestamp of
    // the one i + 1 records before the last.
    bool lastInBuffer(size_t count, size_t n, uint64_t* timestamps) const
    {
        const size_t settled = m_stage ? size_t(m_stage->used) : 0;
        if (m_failed || m_bufferUsed < settled + n * count)
            return false;
        for (size_t i = 0; i + 1 < n; ++i)
            std::memcpy(&timestamps[i], m_write + m_bufferUsed - (i + 2) * count, 8);
        return true;
    }
    // Takes back the last record, of count bytes (lastInBuffer said it is there).
    void takeBackLast(size_t count) { m_bufferUsed -= count; }

    // Bytes written so far, buffered ones included.
    uint64_t size() const
    {
        // A staged file's records in the block past its used bytes are not counted and rebased yet.
        if (!m_stage)
            return m_fileSize + m_bufferUsed;
        const uint64_t unsettled = m_bufferUsed > m_stage->used ? m_bufferUsed - m_stage->used : 0;
        return (m_stage->records + unsettled / m_stage->recordSize) * m_stage->recordSize;
    }
    // Whether the first record has given the file its name.
    bool hasName() const { return !m_file.fileName().isEmpty(); }
    QString fileName() const { return m_file.fileName(); }
    bool hasFailed() const { return m_failed; }

    // The timestamp of the first record, as the file holds it (0 when there is none, which is a broken
    // invariant).
    uint64_t readFirstTimestamp();
    // The timestamp of the first record where it is known without reading the file or settling staged records;
    // false otherwise. Changes nothing, so the store may ask it while a record is being staged.
    bool peekFirstTimestamp(uint64_t& timestamp) const;

    // Reading back: startReading writes what is buffered and positions at the first byte; readBlock reads up to
    // max bytes (fewer only at the end; -1 on a read error, reported); finishReading releases the handle.
    bool startReading();
    int64_t readBlock(uint8_t* destination, uint64_t max);
    void finishReading();

    // Stages the file (see above): the records written so far move into the store's blocks, and so do all later
    // ones, which must be whole records of recordSize bytes. False, with nothing changed, when the store has no
    // slot or buffer left or the file has failed. clear() ends the staging.
    bool startStaging(MDF4_BlockStore* store, uint32_t recordSize, size_t rank = 0);
    bool isStaged() const { return m_stage != nullptr; }
    MDF4_BlockStore* stagingStore() const { return m_stage ? m_stage->store : nullptr; }
    // The staged records when the writer's start offset is the store's and the store holds every block; null
    // otherwise (then startReading and readBlock give the records back as written).
    const MDF4_StagedRecords* stagedFor(uint64_t startOffset);
    // When the writer's start offset is the store's, hands the last, partial block to the store as well, so that
    // the last blocks of all staged groups are compressed together while the file is written; stagedFor then
    // lists it among the blocks. No more records may follow.
    void sealStaged(uint64_t startOffset);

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
    bool stageRecords(const uint8_t* bytes, size_t count);
    bool stageBytes(const uint8_t* bytes, uint64_t count);
    void endStaging();
    int64_t readStaged(uint8_t* destination, uint64_t max);
    // Staged: lets writeRecord copy whole records straight into the block being filled (up to the last that
    // leaves it not quite full), and counts and rebases them later, in one pass (settleStaged).
    void armStaged();
    bool settleStaged();
    // The staged records get the store's offset: those counted so far are rebased now.
    void adoptOffset(uint64_t offset);

    MDF4_Conversion_Context* m_context;
    QFile m_file;
    // The write buffer, uninitialised (m_bufferSize bytes): m_bufferCapacity of them usable once the file has a
    // name, the first m_bufferUsed in use.
    m4Bytes m_buffer;
    size_t m_bufferSize = 0;
    uint8_t* m_write = nullptr; // where writeRecord copies to: the write buffer, or a staged file's block
    size_t m_bufferCapacity = 0;
    size_t m_bufferUsed = 0;
    uint64_t m_fileSize = 0; // bytes in the file
    uint64_t m_readPosition = 0;
    bool m_holdsOpenSlot = false;
    bool m_failed = false;
    uint64_t m_firstTimestamp = 0;
    bool m_firstKnown = false;
    std::unique_ptr<MDF4_StagedRecords> m_stage;
    // Reading a staged file back: the inflated block at hand (and, behind it, room for the transposed one).
    m4Bytes m_inflated;
    MDF4_SpillBuffer m_packedSpare;
    size_t m_inflatedBlock = SIZE_MAX;
};
