/*
 * Holds the data of a plain data block in a zeroed memory buffer and moves that block through the
 * file. append fills the buffer up to m_capacity, and startNext writes the block out and places
 * the same object at a new position, so one object and one buffer serve a whole series of blocks.
 * m_used is the data held, m_capacity the room for it and m_owned the file space the block
 * occupies.
 */
#include "mdf4_datablock.h"
#include "mdf4_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Null means either n = 0 or a failed allocation, so callers look at n to tell them apart.
std::unique_ptr<uint8_t[]> zeroed(uint64_t n)
{
    return std::unique_ptr<uint8_t[]>(n ? new (std::nothrow) uint8_t[n]() : nullptr);
}

} // namespace

M4DataBlock::M4DataBlock(uint16_t tag, uint64_t capacity) : m4Block(0), m_capacity(capacity)
{
    m_hdr.hdr_id = tag;
    m_buffer = zeroed(capacity);
    // Without a buffer the capacity must be 0, or append would copy to a null pointer.
    if (!m_buffer)
        m_capacity = 0;
}

M4DataBlock::~M4DataBlock() = default;

const void* M4DataBlock::getVarData(uint32_t index, uint64_t& size)
{
    if (index != 0 || !m_buffer || m_used == 0)
        return nullptr;
    size = m_used;
    return m_buffer.get();
}

bool M4DataBlock::readVarData(uint64_t position, uint64_t size)
{
    if (!fileHolds(position, size))
        return false;
    if (!m_buffer || m_capacity < size) {
        m_buffer = zeroed(size);
        m_capacity = m_used = m_buffer ? size : 0;
        if (!m_buffer && size)
            return false;
    }
    return size == 0 || readFromFile(position, size, m_buffer.get());
}

bool M4DataBlock::resizeBuffer(uint64_t n)
{
    // On success m_capacity stays as it was; m4DataStreamEx::continueList sets it through takeRoom
    // afterwards.
    std::unique_ptr<uint8_t[]> grown = zeroed(n);
    if (!grown && n) {
        m_buffer.reset();
        m_capacity = m_used = 0;
        return false;
    }
    if (m_buffer)
        std::memcpy(grown.get(), m_buffer.get(), std::min(n, m_used));
    m_buffer = std::move(grown);
    m_used = std::min(m_used, n);
    return true;
}

uint64_t M4DataBlock::append(const void* bytes, uint64_t size)
{
    const uint64_t n = std::min(size, getFree());
    if (n) {
        std::memcpy(m_buffer.get() + m_used, bytes, n);
        m_used += n;
    }
    return n;
}

uint64_t M4DataBlock::startNext(MDF4File* file)
{
    // The old block is written before bindAt gives the object its new position. If that fails, the
    // data and the old position are kept.
    if (m_File && m_At && !write(true, true))
        return 0;
    // The whole capacity is reserved, not just the data: 1000 bytes of capacity take 1024 with the
    // 24-byte header.
    const uint64_t room = M4_BLOCK_HEADER_SIZE + m_capacity;
    const uint64_t p = file ? file->reserve(room, true) : 0;
    if (p == 0)
        return 0;
    bindAt(file, p, room);
    m_used = 0;
    return p;
}

void M4DataBlock::takeRoom(uint64_t capacity)
{
    m_capacity = capacity;
    m_owned = std::max(m_owned, M4_BLOCK_HEADER_SIZE + capacity);
}

void M4DataBlock::giveRoomBack()
{
    m_capacity = m_used;
    m_owned = M4_BLOCK_HEADER_SIZE + m_used;
}
