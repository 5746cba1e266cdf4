/*
 * Implements placing, writing, linking and loading for every block type, leaving the record and
 * variable part to virtual methods. save binds a block to a file and reserves its space once;
 * later writes go to that same position. Both write and writeHeader pass through claimSpace, which
 * compares the current length with m_owned before any byte goes out. load takes the opposite path:
 * it checks the header's sizes against the file, then fills the link table and hands the remainder
 * to readVarData.
 */
#include "mdf4_block.h"
#include "mdf4_file.h"

m4Block::m4Block(uint32_t linkCount) : m_typeLinks(linkCount)
{
    m_hdr.hdr_hdr = M4ID_ID;
    m_links.grow(linkCount);
}

m4Block::~m4Block() = default;

uint64_t m4Block::getBlockLength() const
{
    return M4_BLOCK_HEADER_SIZE + 8ull * m_links.getCount() + getFixedSize() + getVarSize();
}

bool m4Block::isLastBlock() const
{
    return m_File && m_At && m_At + m_owned >= m_File->getEnd();
}

void m4Block::setLinkValue(uint32_t index, uint64_t position)
{
    if (index >= m_links.getCount())
        m_links.resize(index + 1);
    // Tested again because resize empties the table when memory runs out; the position is then
    // dropped.
    if (index < m_links.getCount())
        m_links[index] = position;
}

void m4Block::setLinkCount(uint32_t count)
{
    m_links.resize(count);
}

void m4Block::bindAt(MDF4File* file, uint64_t position, uint64_t owned)
{
    m_File = file;
    m_At = position;
    m_owned = owned;
}

bool m4Block::fileHolds(uint64_t offset, uint64_t count) const
{
    if (!m_File)
        return false;
    const uint64_t end = m_File->getEnd();
    // Written as a subtraction so that a huge offset or count from a damaged file cannot wrap
    // around, as offset + count could.
    return offset <= end && count <= end - offset;
}

bool m4Block::readFromFile(uint64_t offset, uint64_t count, void* buffer)
{
    return fileHolds(offset, count) && m_File->read(offset, count, buffer);
}

uint64_t m4Block::save(MDF4File* f, uint32_t flags)
{
    if (f) {
        // A block stays with one file for life, since its position and links mean nothing in
        // another.
        M4_ASSERT(m_File == NULL || m_File == f);
        m_File = f;
    }
    if (!m_File)
        return 0;
    if (m_At == 0) {
        // The length at this moment fixes the owned space, so links and variable data are best
        // filled in before the first save.
        const uint64_t length = getBlockLength();
        m_At = m_File->reserve(length, false);
        if (m_At)
            m_owned = length;
    }
    if (m_At == 0)
        return 0;
    if (flags == M4_SAVE_PLACE)
        return m_At;
    write((flags & M4_SAVE_DATA) != 0, (flags & M4_SAVE_HEADER) != 0);
    return m_At;
}

// A block longer than the space it owns may grow only while it is the last block of the file; it then takes the
// space behind it. Anything else would overwrite the block that follows.
bool m4Block::claimSpace()
{
    const uint64_t length = getBlockLength();
    if (length <= m_owned)
        return true;
    const bool fitsOwnedSpaceOrIsLastBlock = isLastBlock();
    M4_ASSERT(fitsOwnedSpaceOrIsLastBlock);
    if (!fitsOwnedSpaceOrIsLastBlock)
        return false;
    m_owned = length;
    return true;
}

uint64_t m4Block::writeHeader()
{
    if (!m_File || !m_At || !claimSpace())
        return 0;
    // Both counts are derived afresh on each write, so changes to the links or the variable part
    // since the last write reach the header.
    m_hdr.hdr_links = m_links.getCount();
    m_hdr.hdr_len = getBlockLength();
    uint64_t p = m_At;
    if (!m_File->write(p, sizeof m_hdr, &m_hdr))
        return 0;
    p += sizeof m_hdr;
    if (m_links.getCount()) {
        if (!m_File->write(p, m_links.getBytes(), m_links.data()))
            return 0;
        p += m_links.getBytes();
    }
    if (const uint32_t fixed = getFixedSize()) {
        if (!m_File->write(p, fixed, getFixedData()))
            return 0;
        p += fixed;
    }
    return p;
}

bool m4Block::write(bool data, bool header)
{
    if (!m_File || !m_At || !claimSpace())
        return false;
    // Without the header, the data offset is computed from the current link count. If links were
    // added since the last write, the header must be written too, or the file's header would no
    // longer match the data position.
    const uint64_t p0 = header ? writeHeader() : m_At + M4_BLOCK_HEADER_SIZE + m_links.getBytes() + getFixedSize();
    if (p0 == 0)
        return false;
    if (!data)
        return true;
    uint64_t p = p0;
    uint64_t remaining = getVarSize();
    for (uint32_t index = 0;; ++index) {
        // getVarData receives the bytes still due and lowers size to its chunk. With 100 bytes in
        // chunks of 60 and 40, remaining goes 100, 40, 0.
        uint64_t size = remaining;
        const void* chunk = getVarData(index, size);
        if (!chunk || size == 0)
            return true;
        if (!m_File->write(p, size, chunk))
            return false;
        remaining -= size;
        // Stops before asking for another chunk: m4BlockImpl has only chunk 0 and reports a failed
        // invariant for a higher index.
        if (remaining == 0)
            return true;
        p += size;
    }
}

bool m4Block::setLink(m4Block& other, uint32_t index)
{
    // An existing link is kept, and other is not saved at all, so a refused call leaves no stray
    // block in the file.
    if (index < m_links.getCount() && m_links[index] != 0)
        return false;
    M4_ASSERT(m_File);
    const uint64_t p = other.save(m_File, M4_SAVE_ALL);
    if (p == 0)
        return false;
    setLinkValue(index, p);
    // Differs from p only when the link table could not grow.
    return getLink(index) == p;
}

bool m4Block::setTX(m4Block& TX, uint32_t index)
{
    M4_ASSERT(TX.hdrID() == M4ID_TX);
    return setLink(TX, index);
}

bool m4Block::setTXorMD(m4Block& TXorMD, uint32_t index)
{
    M4_ASSERT(TXorMD.hdrID() == M4ID_TX || TXorMD.hdrID() == M4ID_MD);
    return setLink(TXorMD, index);
}

bool m4Block::load(MDF4File* file, uint64_t position, const m4BlockHeader& header)
{
    m_File = file;
    m_At = position;
    m_hdr = header;
    // The header comes from the file: its counts are checked against the file before anything is allocated.
    if (header.hdr_len < M4_BLOCK_HEADER_SIZE || !fileHolds(position, header.hdr_len))
        return false;
    const uint64_t room = header.hdr_len - M4_BLOCK_HEADER_SIZE;
    // Dividing room avoids an overflow in 8 * hdr_links. For a length of 88 and 4 links, room is
    // 64, the links take 32, and the fixed record must fit in the other 32.
    if (header.hdr_links > room / 8 || header.hdr_links < m_typeLinks || room - 8 * header.hdr_links < getFixedSize())
        return false;
    m_owned = header.hdr_len;
    // grow appends, so links from the constructor must go first or the table would be too long.
    m_links.release();
    if (header.hdr_links) {
        if (!m_links.grow(static_cast<uint32_t>(header.hdr_links)))
            return false;
        if (!readFromFile(position + M4_BLOCK_HEADER_SIZE, m_links.getBytes(), m_links.data()))
            return false;
    }
    const uint64_t start = position + M4_BLOCK_HEADER_SIZE + 8 * header.hdr_links;
    return readVarData(start, room - 8 * header.hdr_links);
}
