#pragma once
// MDF4File: one MDF4 file being written (or opened): the file layer, the 64-byte identification block, the
// header block that always lies at offset 64, and the table of cycle counters that the data streams write back
// into their channel groups when they close.
//
// Lifecycle: constructed (no file) -> create or open -> close. One object serves one file. The destructor closes
// and frees the header block's chain tails; deleting a tail never writes it.
//
// Failures: every write, reservation and compression is checked. The first failure puts the file into its
// sticky failed state (hasFailed(), lastError(), lastErrorText()), later writes are refused, and close() returns
// -1: a file that failed is never reported as complete. The caller words the message and removes the file.
//
// Unfinished files: from create (or a writable open) until a close that succeeded, the identification block says
// "UnFinMF " and id_unfin_flags names what is not yet written back (cycle counters, the last DT and DL blocks).
// Only that close, once everything else is on the disk, writes "MDF     " and clears the flags; a file whose
// writer stopped part way never looks complete.
#include "mdf4_blocks.h"
#include "mdf4_directfile.h"

#include <QString>

#include <map>
#include <memory>

class m4StreamWorkspace;

class MDF4File : public mDirectFile {
public:
    MDF4File();
    ~MDF4File() override;

    // Creates the file anew (an existing one is replaced), writes the identification block (progId cut or padded
    // to 8 characters, "mdflib" when null; version as "%d.%02d") and writes the header block at 64. On any
    // failure the file is closed and deleted and false returned.
    bool create(const QString& path, const char* progId, int version);
    // Opens an existing MDF 4 file of version 400 or later, reading or writing, and loads its header block.
    bool open(const QString& path, bool writable);
    // Closes the file. A file open for writing that has not failed is finished first: data groups without a
    // channel group leave the chain (files this object created), the data is put on the disk, and the
    // identification block says "MDF     " with no unfinished flags. Returns 0, or -1 when nothing was open,
    // finishing or the close failed, or the file had failed before (it then stays marked unfinished).
    int close() override;
    // Adds flags to id_unfin_flags of a file open for writing (rewriting the identification block); false when
    // the write failed.
    bool markUnfinished(uint16_t flags);
    bool isWritable() const { return isOpen() && m_writable; }

    M4HDBlock& getHD() { return m_hd; }
    const m4IDRecord& getID() const { return m_id; }

    // The 24 bytes at offset: false for offset 0 or a failed read, else whether they begin with "##".
    bool readBlockHeader(uint64_t offset, m4BlockHeader& header);

    // Cycle counters, keyed by record id: registering takes the file offset of the CG's cg_cycle_count and its
    // current value (replacing an entry of the same id); addCycles adds to an entry; writeCycleCounters writes
    // every non-zero count, in ascending record-id order. False when a write failed.
    void registerCycleCounter(M4CGBlock* cg, uint64_t recordId);
    void addCycles(uint64_t count, uint64_t recordId);
    bool writeCycleCounters();
    // The count of a registered record id, 0 when none.
    uint64_t getCycleCount(uint64_t recordId) const;

    // The buffers and the compressor shared by the compressed streams of this file (created on first use).
    m4StreamWorkspace& getStreamWorkspace();

    // Fill the HD's time fields from a file time or the current time and rewrite the HD's header part.
    bool setStartTime(m4FileTime fileTime);
    bool setStartTimeNow();

private:
    struct CycleCounter {
        uint64_t recordId;
        uint64_t offset;
        uint64_t count;
    };

    bool writeIdentification();
    void unlinkDataGroupsWithoutChannels();

    m4IDRecord m_id{};
    m4IDRecord m_finishedId{}; // what close writes once the file is finished
    bool m_writable = false;
    bool m_created = false;
    M4HDBlock m_hd;
    std::map<uint64_t, CycleCounter> m_cycleCounters;
    std::unique_ptr<m4StreamWorkspace> m_streamWorkspace;
};

// The library's version text.
const char* m4LibraryVersion();
