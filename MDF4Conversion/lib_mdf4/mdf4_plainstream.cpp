// The plain-block data streams: records as DT blocks (RD blocks under a sample reduction) of a fixed capacity,
// listed in equal-length DL blocks or kept in one single block.
#include "mdf4_blocks.h"
#include "mdf4_file.h"
#include "mdf4_stream.h"

#include <algorithm>
#include <cerrno>

m4DataStream::m4DataStream() = default;

// Setup has two steps: setUpPlain makes the block buffer, startPlain gives it a place in the file
// and links it. isValid can hold only after both.
m4DataStream::m4DataStream(M4DGBlock* dg, uint32_t blockSize, uint32_t dlSlots, uint16_t tag)
{
    M4_ASSERT(dg != NULL);
    if (!dg) {
        refuse();
        return;
    }
    if (setUpPlain(dg->getFile(), blockSize, tag))
        startPlain(dg, DG_DATA, blockSize, dlSlots);
}

m4DataStream::m4DataStream(M4SRBlock* sr, uint32_t blockSize, uint32_t dlSlots, uint16_t tag)
{
    M4_ASSERT(sr != NULL);
    if (!sr) {
        refuse();
        return;
    }
    if (setUpPlain(sr->getFile(), blockSize, tag))
        startPlain(sr, SR_DATA, blockSize, dlSlots);
}

m4DataStream::~m4DataStream()
{
    if (m_db || m_dl)
        m4DataStream::release();
}

// The mark stays: later writes and closes return false at once. An error the file already holds is
// kept, and 0 becomes EIO so that the file does not fail without a cause.
bool m4DataStream::fail(int error)
{
    m_failed = true;
    if (m_File && !m_File->hasFailed())
        m_File->setFailed(error ? error : EIO);
    return false;
}

// For unusable arguments: only the stream becomes invalid, the file's error state is left alone.
bool m4DataStream::refuse()
{
    m_failed = true;
    m_valid = false;
    return false;
}

void m4DataStream::addCycles(uint64_t count, uint64_t recordId)
{
    M4_ASSERT(m_dg);
    if (m_File)
        m_File->addCycles(count, recordId);
}

bool m4DataStream::setUpPlain(MDF4File* file, uint32_t blockSize, uint16_t tag)
{
    m_File = file;
    m_dg = true;
    m_blkType = tag;
    if (!m_File || !m_File->isOpen())
        return refuse();
    if (blockSize == 0)
        return refuse(); // a block without room can hold nothing
    // Marked before the first block is placed, so that a file whose writer stops early already
    // names what is open.
    m_File->markUnfinished(tag == M4ID_RD ? M4_UNFIN_REDUCING : M4_UNFIN_WRITING);
    m_db = std::make_unique<M4DataBlock>(tag, blockSize);
    if (m_db->getCapacity() != blockSize)
        return fail(ENOMEM);
    return true;
}

// The parent is written again at once, so the file itself leads to the data from the start.
bool m4DataStream::linkParent(m4Block* parent, uint32_t dataLink, uint64_t position)
{
    if (parent->getLinkCount() <= dataLink)
        parent->setLinkCount(dataLink + 1);
    parent->setLinkValue(dataLink, position);
    return parent->write(true, true) || fail(m_File->lastError());
}

// The parent links to head: the data block itself when dlSlots is 0, else the first DL, which is
// placed before its first data block. A parent without a position, or in another file, is refused.
void m4DataStream::startPlain(m4Block* parent, uint32_t dataLink, uint32_t blockSize, uint32_t dlSlots)
{
    if (!parent->getPosition() || parent->getFile() != m_File) {
        refuse();
        return;
    }
    uint64_t head = 0;
    if (dlSlots == 0) {
        head = m_db->startNext(m_File);
    } else {
        m_dl = std::make_unique<M4DLBlock>(dlSlots);
        m_dl->dl_flags = DL_FL_EQUAL_LENGTH;
        m_dl->getVar().grow(1);
        m_dl->getVar()[0] = blockSize; // dl_equal_length
        head = m_dl->placeNext(m_File);
        const uint64_t first = head ? m_db->startNext(m_File) : 0;
        if (!first)
            head = 0;
        else
            m_dl->listDataBlock(first);
    }
    if (!head) {
        fail(m_File->lastError());
        return;
    }
    if (linkParent(parent, dataLink, head))
        m_valid = true;
}

// With blocks of 100 bytes, 250 bytes fill two and leave 50 in a third. An exactly full block gets
// its successor only when more bytes arrive.
bool m4DataStream::write(uint32_t size, const void* data)
{
    M4_ASSERT(m_dg);
    M4_ASSERT(m_db);
    if (!m_db || m_failed)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t remaining = size;
    for (;;) {
        const uint64_t n = m_db->append(p, remaining);
        p += n;
        remaining -= n;
        if (remaining == 0)
            return true;
        if (!m_dl)
            return false; // a single block holds what fits, nothing more
        // A full list gets its successor first, so that the next data block has a slot to be
        // entered in.
        if (m_dl->dl_count >= m_dl->getSlots() && !m_dl->placeNext(nullptr))
            return fail(m_File->lastError());
        const uint64_t next = m_db->startNext(m_File);
        if (!next)
            return fail(m_File->lastError());
        m_dl->listDataBlock(next);
    }
}

bool m4DataStream::close(bool bFinish)
{
    M4_ASSERT(m_dg);
    if (m_failed)
        return false;
    if (m_dl && !m_dl->writeNow())
        return fail(m_File->lastError());
    if (m_File && !m_File->writeCycleCounters())
        return fail(m_File->lastError());
    if (!m_db)
        return true;
    M4DataBlock& db = *m_db;
    if (bFinish) {
        // The block keeps its whole reserved space, its header states the bytes it holds.
        const uint64_t used = db.getUsed();
        // The unused room is cleared and written with the data by stating the full capacity for
        // one write. The size is then set back before the header goes out, so readers see only the
        // used bytes.
        std::fill(db.data() + used, db.data() + db.getCapacity(), uint8_t{0});
        db.setVarSize(db.getCapacity());
        const bool written = db.write(true, false);
        db.setVarSize(used);
        if (!written || !db.writeHeader())
            return fail(m_File->lastError());
        m_db.reset();
        return true;
    }
    if (!db.write(true, true))
        return fail(m_File->lastError());
    // A block that ends the file gives the room it did not use back.
    const uint64_t dataEnd = db.getPosition() + M4_BLOCK_HEADER_SIZE + db.getUsed();
    const uint64_t roomEnd = db.getPosition() + M4_BLOCK_HEADER_SIZE + db.getCapacity();
    // Only room at the very end of the file can be cut. A block at 1000 with capacity 4096 and
    // 1000 bytes used has its room end at 5120 and its data at 2024, so 3096 bytes go.
    if (db.getUsed() < db.getCapacity() && m_File->getEnd() == roomEnd && m_File->size() == roomEnd) {
        if (!m_File->truncate(-static_cast<int64_t>(roomEnd - dataEnd)))
            return fail(m_File->lastError());
        db.giveRoomBack();
    }
    return true;
}

void m4DataStream::release()
{
    // Closing needs the list and the block, so it comes before both are dropped; its result is not
    // passed on.
    if (m_dg && (m_db || m_dl))
        close(false);
    m_dl.reset();
    m_db.reset();
    releaseReading();
}

m4DataStreamEx::m4DataStreamEx(M4DGBlock* dg, uint32_t blockSize, uint32_t dlSlots, uint16_t tag)
{
    M4_ASSERT(dg != NULL);
    if (!dg) {
        refuse();
        return;
    }
    if (!setUpPlain(dg->getFile(), blockSize, tag))
        return;
    // A group without data starts like a plain stream; one with data has its list continued.
    if (dg->getLink(DG_DATA) == 0)
        startPlain(dg, DG_DATA, blockSize, dlSlots);
    else if (dlSlots == 0)
        refuse(); // one single block would replace the data already there
    else
        continueList(dg, blockSize, dlSlots, tag);
}
