/*
 * Builds the hierarchy of a measurement file by appending blocks to singly linked chains held by
 * the HD, DG and CG. The adding methods check the block type and pass their own link index and
 * tail pointer to m4Chain, which does the saving and linking. Since a new tail replaces the old
 * one in memory, a pointer returned by an adding method is valid only until the next block joins
 * that chain, unless addCN hands the old channel to its caller. The DG also creates the streams
 * that write its data.
 */
#include "mdf4_blocks.h"
#include "mdf4_file.h"
#include "mdf4_stream.h"
#include "mdf4_text.h"

namespace {

// Appends block to the chain whose last block is tail; firstLink is the holder's link to the first block.
template <class Block>
Block* m4Chain(m4Block& holder, uint32_t firstLink, std::unique_ptr<Block>& tail, std::unique_ptr<Block> block,
               std::unique_ptr<Block>* keepPrevious = nullptr)
{
    // This also applies after a null call has dropped the tail: the holder's link is still set, so
    // the next addition walks the chain in the file again.
    if (!tail && holder.getLink(firstLink) != 0 && holder.getFile()) {
        // A chain already in the file (one opened for writing): the new block goes behind its last block, never
        // in place of the chain. A chain that cannot be walked takes nothing.
        std::unique_ptr<Block> last;
        const bool walked =
            holder.getFile()->walkChain(holder.getLink(firstLink), Block::TAG, [&](std::unique_ptr<m4Block>& b) {
                // Each visited block replaces the one before, so the last block of the chain
                // remains. The cast relies on Block::TAG, given to walkChain as the expected type.
                last.reset(static_cast<Block*>(b.release()));
                return true;
            });
        if (!walked || !last)
            return nullptr;
        tail = std::move(last);
    }
    // Saved before anything is linked, since the link needs the position and a failure must leave
    // the chain as it was.
    const uint64_t p = block->save(holder.getFile(), M4_SAVE_ALL);
    if (p == 0)
        return nullptr;
    if (!tail) {
        holder.setLinkValue(firstLink, p);
    } else {
        // Relies on link 0 being the link to the next block in every chained type. If the first
        // block lands at 200 and the second at 360, the holder keeps 200 and the block at 200 gets
        // 360.
        tail->setLinkValue(0, p);
        tail->writeHeader();
        // Must precede the assignment below, which would destroy the old tail. For the first block
        // of a chain, the caller's pointer is left unchanged.
        if (keepPrevious)
            *keepPrevious = std::move(tail);
    }
    tail = std::move(block);
    return tail.get();
}

// FH and HD keep the same four time fields under different names; this gathers them into one
// common record.
m4TimeRecord timeOf(uint64_t ns, int16_t tz, int16_t dst, uint8_t flags)
{
    m4TimeRecord t;
    t.time_ns = ns;
    t.tz_offset_min = tz;
    t.dst_offset_min = dst;
    t.time_flags = flags;
    return t;
}

} // namespace

// ---- FH

M4FHBlock::M4FHBlock() : m4BlockImpl(M4_FH_LINKS) {}

M4FHBlock::M4FHBlock(MDF4File* file) : M4FHBlock()
{
    m4TimeRecord now = getTime();
    m4TimeNow(now);
    setTime(now);
    if (file)
        save(file, M4_SAVE_PLACE);
}

bool M4FHBlock::setComment(M4MDBlock& md)
{
    if (getLinkCount() == M4_FH_LINKS && getLink(FH_MD_COMMENT) != 0)
        return false;
    M4_ASSERT(md.hdrID() == M4ID_MD);
    M4_ASSERT(m_File);
    const uint64_t p = md.save(m_File, M4_SAVE_ALL);
    if (p == 0)
        return false;
    setLinkValue(FH_MD_COMMENT, p);
    return true;
}

m4TimeRecord M4FHBlock::getTime() const
{
    return timeOf(fh_time_ns, fh_tz_offset_min, fh_dst_offset_min, fh_time_flags);
}

void M4FHBlock::setTime(const m4TimeRecord& time)
{
    fh_time_ns = time.time_ns;
    fh_tz_offset_min = time.tz_offset_min;
    fh_dst_offset_min = time.dst_offset_min;
    fh_time_flags = time.time_flags;
}

// ---- HD

M4HDBlock::M4HDBlock() : m4BlockImpl(M4_HD_LINKS) {}

M4HDBlock::~M4HDBlock() = default;

M4FHBlock* M4HDBlock::addFH(std::unique_ptr<M4FHBlock> fh)
{
    // Dropping the tail frees memory only; the links in the holder and in the file stay as they
    // are. The other methods of the HD treat null the same way.
    if (!fh) {
        m_lastFH.reset();
        return nullptr;
    }
    M4_ASSERT(fh->hdrID() == M4ID_FH);
    return m4Chain(*this, HD_FH_FIRST, m_lastFH, std::move(fh));
}

M4DGBlock* M4HDBlock::addDG(std::unique_ptr<M4DGBlock> dg)
{
    if (!dg) {
        m_lastDG.reset();
        return nullptr;
    }
    M4_ASSERT(dg->hdrID() == M4ID_DG);
    return m4Chain(*this, HD_DG_FIRST, m_lastDG, std::move(dg));
}

M4ATBlock* M4HDBlock::addAT(std::unique_ptr<M4ATBlock> at)
{
    if (!at) {
        m_lastAT.reset();
        return nullptr;
    }
    M4_ASSERT(at->hdrID() == M4ID_AT);
    return m4Chain(*this, HD_AT_FIRST, m_lastAT, std::move(at));
}

M4EVBlock* M4HDBlock::addEV(std::unique_ptr<M4EVBlock> ev)
{
    if (!ev) {
        m_lastEV.reset();
        return nullptr;
    }
    M4_ASSERT(ev->hdrID() == M4ID_EV);
    return m4Chain(*this, HD_EV_FIRST, m_lastEV, std::move(ev));
}

m4TimeRecord M4HDBlock::getTime() const
{
    return timeOf(hd_start_time_ns, hd_tz_offset_min, hd_dst_offset_min, hd_time_flags);
}

// Changes the record in memory only; the file gets the new start time when the HD's header part is
// next written.
void M4HDBlock::setTime(const m4TimeRecord& time)
{
    hd_start_time_ns = time.time_ns;
    hd_tz_offset_min = time.tz_offset_min;
    hd_dst_offset_min = time.dst_offset_min;
    hd_time_flags = time.time_flags;
}

// ---- CG

M4CGBlock::M4CGBlock() : m4BlockImpl(M4_CG_LINKS) {}

M4CGBlock::~M4CGBlock() = default;

M4CNBlock* M4CGBlock::addCN(std::unique_ptr<M4CNBlock> cn, std::unique_ptr<M4CNBlock>* previous)
{
    // Null leaves the current tail in place here, unlike in the adding methods of HD and DG.
    if (!cn)
        return nullptr;
    M4_ASSERT(cn->hdrID() == M4ID_CN);
    return m4Chain(*this, CG_CN_FIRST, m_lastCN, std::move(cn), previous);
}

void M4CGBlock::setDataBytes(uint32_t dataBytes, uint32_t invalBytes)
{
    // In a group with CG_FL_VLSD, MDF 4 uses these two fields together as one 64-bit byte total,
    // so setting them as separate sizes would corrupt it.
    M4_ASSERT((cg_flags & CG_FL_VLSD) == 0);
    cg_data_bytes = dataBytes;
    cg_inval_bytes = invalBytes;
}

uint64_t M4CGBlock::getRecordLength(uint8_t recIdSize) const
{
    // Widened first so that the sum cannot wrap at 32 bits. With a 1-byte record id, 20 data bytes
    // and 3 invalidation bytes the result is 24, or 21 when CG_FL_VLSD is set.
    uint64_t length = static_cast<uint64_t>(recIdSize) + cg_data_bytes;
    if ((cg_flags & CG_FL_VLSD) == 0)
        length += cg_inval_bytes;
    return length;
}

// ---- DG

M4DGBlock::M4DGBlock() : m4BlockImpl(M4_DG_LINKS) {}

M4DGBlock::~M4DGBlock() = default;

M4CGBlock* M4DGBlock::addCG(std::unique_ptr<M4CGBlock> cg)
{
    if (!cg) {
        m_lastCG.reset();
        // The link to the first channel group exists only in memory until the DG is written, so
        // closing the chain also stores it.
        write(true, true);
        return nullptr;
    }
    M4_ASSERT(cg->hdrID() == M4ID_CG);
    return m4Chain(*this, DG_CG_FIRST, m_lastCG, std::move(cg));
}

std::unique_ptr<m4DZStream> M4DGBlock::createDZStream(uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots)
{
    // The stream gets a plain pointer to this DG. When the HD owns the DG, its next addDG destroys
    // it, so the stream should be finished before that.
    return std::make_unique<m4DZStream>(this, blockSize, zipParameter, dlSlots);
}

std::unique_ptr<m4DZStreamEx> M4DGBlock::createDZStreamEx(uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots)
{
    return std::make_unique<m4DZStreamEx>(this, blockSize, zipParameter, dlSlots);
}

std::unique_ptr<m4DataStream> M4DGBlock::createDataStream(uint32_t blockSize, uint32_t dlSlots)
{
    return std::make_unique<m4DataStream>(this, blockSize, dlSlots, M4ID_DT);
}

std::unique_ptr<m4DataStreamEx> M4DGBlock::createDataStreamEx(uint32_t blockSize, uint32_t dlSlots)
{
    return std::make_unique<m4DataStreamEx>(this, blockSize, dlSlots, M4ID_DT);
}
