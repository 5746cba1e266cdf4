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
#include "mdf4_statistics.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class m4StreamWorkspace;

class MDF4File : public mDirectFile {
public:
    MDF4File();
    ~MDF4File() override;

    // Creates the file anew (an existing one is replaced; with exclusive an existing file is left alone and the
    // create fails with EEXIST), writes the identification block (progId cut or padded to 8 characters,
    // "mdflib" when null; version as "%d.%02d") and writes the header block at 64. On any failure after the
    // file was made it is closed and deleted, and false returned.
    bool create(const QString& path, const char* progId, int version, bool exclusive = false);
    // Opens an existing MDF 4 file of version 400 or later, reading or writing, and loads its header block.
    bool open(const QString& path, bool writable);
    // Closes the file. A file open for writing that has not failed is finished first: the links of the chain
    // tails still in memory reach the file; in files this object created, channels without a name (or with an
    // empty one) are named "channel_<n>", channel groups without channels and then data groups without a channel
    // group leave their chains, the data is put on the disk, and the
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

    // ---- reading (the blocks of an open file as objects; the caller owns what it gets)
    //
    // Nothing read is trusted: a block that does not fit the file, is shorter than its type, or is of a kind the
    // library does not know (the HD among them) does not load; a chain that returns to a block already met ends
    // the walk with a failure.

    // The block at position, as an object of its class; null for 0 or a block that does not load.
    std::unique_ptr<m4Block> loadBlock(uint64_t position);
    // The block that link index of block points to; null for an index beyond the links, a zero link, or (with
    // a non-zero tag) a block of another kind.
    std::unique_ptr<m4Block> loadLinked(const m4Block& block, uint32_t index, uint16_t tag = 0);
    template <class Block>
    std::unique_ptr<Block> loadLinkedAs(const m4Block& block, uint32_t index)
    {
        return std::unique_ptr<Block>(static_cast<Block*>(loadLinked(block, index, Block::TAG).release()));
    }
    template <class Block>
    std::unique_ptr<Block> loadAs(uint64_t position)
    {
        std::unique_ptr<m4Block> b = loadBlock(position);
        return std::unique_ptr<Block>(b && b->hdrID() == Block::TAG ? static_cast<Block*>(b.release()) : nullptr);
    }
    // Visits the blocks of the chain that starts at first and continues through link 0, each of kind tag, in
    // order, until visit returns false; visit may keep the block it is given. False when a block does not load
    // as tag or the chain returns to a block already met.
    bool walkChain(uint64_t first, uint16_t tag, const std::function<bool(std::unique_ptr<m4Block>&)>& visit);
    // The number of channels of cg; 0 when its channel chain is damaged.
    uint32_t countChannels(const M4CGBlock& cg);
    // Counts the channels of cg and returns the (last) master channel, cn_type 2 or 3; null when there is none
    // or the chain is damaged (count is then 0).
    std::unique_ptr<M4CNBlock> findMasterChannel(const M4CGBlock& cg, uint32_t& count);
    // One entry per channel of cg, in chain order (see m4ChannelLayout); false when the chain is damaged.
    bool readChannelLayout(const M4DGBlock& dg, const M4CGBlock& cg, std::vector<m4ChannelLayout>& entries);

    // ---- statistics and sample reduction of a data group whose records are in the file (mdf4_reduction.cpp)

    // Reads every record of cg once and stores each channel's value range in its CN block (a CANopen time keeps
    // none); the master channel
    // (found in the group; a virtual master's time is record index x raster + offset) is described by an XML
    // comment with its sampling raster and, in files of version 4.10 or later, the monotony flag. False, with
    // nothing written, when the group cannot be read as fixed-length records or its master channel has a
    // conversion other than linear or identity.
    bool updateChannelStatistics(M4DGBlock& dg, M4CGBlock& cg, double raster, double offset);
    // Adds a sample reduction to cg: for consecutive intervals of interval (master channel units) over timeSpan,
    // the mean, minimum and maximum of every channel, from the records or, when an earlier reduction's interval
    // divides interval, from that reduction. The reduction data goes into blocks of at most maxBlockBytes (RD
    // blocks for groups of fewer than 100 records and files of version 4.00, DZ blocks otherwise). With
    // statistics the channel ranges are written as updateChannelStatistics does. Returns the new SR, placed,
    // linked and written (the caller owns the object); null, with nothing written, for an interval or time span
    // that is not positive and finite, no room for one reduction record in a block, a group without master
    // channel, or one that cannot be read.
    std::unique_ptr<M4SRBlock> addSampleReduction(M4DGBlock& dg, M4CGBlock& cg, double interval, double timeSpan,
                                                  double raster, double offset, uint32_t maxBlockBytes,
                                                  bool withStatistics);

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
    void writeTailLinks();
    // The header of the block at position at and the position of its fixed record (behind its links); false when
    // it cannot be read or its length does not hold its links or does not fit the file.
    bool readBlockHeaderAndFixed(uint64_t at, m4BlockHeader& h, uint64_t& fixed);
    bool isEmptyText(uint64_t at);
    void repairChannelGroups();
    void unlinkDataGroupsWithoutChannels();
    // Link index of the block of kind tag at position at, as the file holds it; false when it cannot be read.
    bool readLinkAt(uint64_t at, uint16_t tag, uint32_t index, uint64_t& value);
    // cg_cycle_count of the CG at position cg as the file holds it; UINT64_MAX when it cannot be read.
    uint64_t cycleCountAt(uint64_t cg);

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
