// The reading side: blocks of an open file as objects, the channel walkers, and the reading data stream.
#include "mdf4_ccblock.h"
#include "mdf4_file.h"
#include "mdf4_stream.h"
#include "mdf4_text.h"

#include <libdeflate.h>

#include <algorithm>
#include <unordered_set>

// ---- blocks

namespace {

// Makes the empty object for a tag; load fills it afterwards. HD has no case, so a link to the
// header block yields null.
std::unique_ptr<m4Block> newBlockFor(uint16_t tag)
{
    switch (tag) {
    case M4ID_SI:
        return std::make_unique<M4SIBlock>();
    case M4ID_CC:
        return std::make_unique<M4CCBlock>();
    case M4ID_CA:
        return std::make_unique<M4CABlock>();
    case M4ID_MD:
        return std::make_unique<M4MDBlock>();
    case M4ID_RD:
        return std::make_unique<M4RDBlock>();
    case M4ID_SD:
        return std::make_unique<M4SDBlock>();
    case M4ID_DG:
        return std::make_unique<M4DGBlock>();
    case M4ID_CG:
        return std::make_unique<M4CGBlock>();
    case M4ID_CH:
        return std::make_unique<M4CHBlock>();
    case M4ID_FH:
        return std::make_unique<M4FHBlock>();
    case M4ID_AT:
        return std::make_unique<M4ATBlock>();
    case M4ID_HL:
        return std::make_unique<M4HLBlock>();
    case M4ID_DL:
        return std::make_unique<M4DLBlock>();
    case M4ID_CN:
        return std::make_unique<M4CNBlock>();
    case M4ID_SR:
        return std::make_unique<M4SRBlock>();
    case M4ID_EV:
        return std::make_unique<M4EVBlock>();
    case M4ID_DT:
        return std::make_unique<M4DTBlock>();
    case M4ID_TX:
        return std::make_unique<M4TXBlock>();
    case M4ID_DZ:
        return std::make_unique<M4DZBlock>();
    default:
        return nullptr;
    }
}

} // namespace

// Position 0 is an absent link and gives null without a fault. The header is read first because
// its tag decides the class, and is then handed on to load.
std::unique_ptr<m4Block> MDF4File::loadBlock(uint64_t position)
{
    m4BlockHeader h{};
    if (position == 0 || !M4_FILE_CHECK(readBlockHeader(position, h)))
        return nullptr;
    std::unique_ptr<m4Block> block = newBlockFor(h.hdr_id);
    if (!block) {
        m4FileFault("FALSE", __FILE__, __LINE__); // a kind of block that is not loaded as an object
        return nullptr;
    }
    if (!M4_FILE_CHECK(block->load(this, position, h)))
        return nullptr;
    return block;
}

// A tag of 0 accepts any loadable kind. Null means either no link or a failed load; a caller that
// must tell them apart has to look at the link itself.
std::unique_ptr<m4Block> MDF4File::loadLinked(const m4Block& block, uint32_t index, uint16_t tag)
{
    const uint64_t at = block.getLink(index);
    if (at == 0)
        return nullptr;
    std::unique_ptr<m4Block> linked = loadBlock(at);
    if (linked && tag != 0 && !M4_FILE_CHECK(linked->hdrID() == tag))
        return nullptr;
    return linked;
}

// Follows link 0, so it suits only block types whose first link is the next block. A visitor that
// returns false ends the walk early, which still counts as success; false is returned only for a
// broken chain.
bool MDF4File::walkChain(uint64_t first, uint16_t tag, const std::function<bool(std::unique_ptr<m4Block>&)>& visit)
{
    std::unordered_set<uint64_t> seen;
    for (uint64_t at = first; at != 0;) {
        if (!M4_FILE_CHECK(seen.insert(at).second)) // the chain returns to a block already met
            return false;
        std::unique_ptr<m4Block> b = loadBlock(at);
        if (!b || !M4_FILE_CHECK(b->hdrID() == tag))
            return false;
        // Taken before the visit, because a visitor may move the block out of b, as
        // findMasterChannel does.
        at = b->getLink(0);
        if (!visit(b))
            return true;
    }
    return true;
}

uint32_t MDF4File::countChannels(const M4CGBlock& cg)
{
    uint32_t count = 0;
    // Stopping at UINT32_MAX keeps the count from wrapping to 0, which is also the answer for an
    // empty or broken chain.
    if (!walkChain(cg.getLink(CG_CN_FIRST), M4ID_CN, [&](std::unique_ptr<m4Block>&) { return ++count != UINT32_MAX; }))
        return 0;
    return count;
}

// Walks the whole chain even after a master is found, since count must cover every channel; of
// several masters the last one is returned. Null with a count above 0 means a group without a
// master, null with 0 an empty or broken chain.
std::unique_ptr<M4CNBlock> MDF4File::findMasterChannel(const M4CGBlock& cg, uint32_t& count)
{
    count = 0;
    std::unique_ptr<M4CNBlock> master;
    const bool ok = walkChain(cg.getLink(CG_CN_FIRST), M4ID_CN, [&](std::unique_ptr<m4Block>& b) {
        const auto& cn = static_cast<const M4CNBlock&>(*b);
        ++count;
        if (cn.cn_type == CN_TYPE_MASTER || cn.cn_type == CN_TYPE_VIRTUAL_MASTER)
            master.reset(static_cast<M4CNBlock*>(b.release()));
        return count != UINT32_MAX;
    });
    if (!ok) {
        count = 0;
        return nullptr;
    }
    return master;
}

// Each channel gets one entry in chain order, even if it cannot be described, so an index into
// entries matches the channel's place in the chain. When the chain breaks, the result is false and
// entries holds the channels met before.
bool MDF4File::readChannelLayout(const M4DGBlock& dg, const M4CGBlock& cg, std::vector<m4ChannelLayout>& entries)
{
    entries.clear();
    // Widened before multiplying: 536870912 bytes times 8 would wrap to 0 in 32 bits.
    const uint64_t dataBits = 8ull * cg.cg_data_bytes;
    // In a VLSD group this field is the upper half of a byte total and not a count of invalidation
    // bytes, so no invalidation bit is accepted there.
    const uint64_t invalBits = (cg.cg_flags & CG_FL_VLSD) ? 0 : 8ull * cg.cg_inval_bytes;
    (void)dg;
    const bool ok = walkChain(cg.getLink(CG_CN_FIRST), M4ID_CN, [&](std::unique_ptr<m4Block>& b) {
        const auto& cn = static_cast<const M4CNBlock&>(*b);
        m4ChannelLayout e;
        const bool master = cn.cn_type == CN_TYPE_MASTER, virtualMaster = cn.cn_type == CN_TYPE_VIRTUAL_MASTER;
        e.sum = master || virtualMaster ? M4_STAT_HUGE : 0.0;
        // The range starts out empty, with min above max, so that ordinary values replace both.
        e.min = M4_STAT_HUGE;
        e.max = -M4_STAT_HUGE;
        // Channels without bits of their own in the record (signal data offsets, virtual data channels) carry
        // no value to reduce.
        const bool valueInRecord =
            cn.cn_type == CN_TYPE_FIXED || master || cn.cn_type == CN_TYPE_SYNC || cn.cn_type == CN_TYPE_MAX_LENGTH;
        // Data types 0 to 5 are the integers and floats. A virtual master counts as numeric
        // although the record holds no bits for it.
        const bool numeric = cn.cn_data_type <= CN_DT_FLOAT_BE && (valueInRecord || virtualMaster);
        const bool canopenTime = cn.cn_data_type == CN_DT_CANOPEN_TIME && valueInRecord && !master;
        if (numeric || canopenTime)
            e.bitPosition = 8ull * cn.cn_byte_offset + cn.cn_bit_offset;
        if (numeric) {
            // The type codes are ordered: 0 to 3 are integers, 2 to 5 signed or float, odd ones
            // big-endian. Code 3 thus gives a signed big-endian integer, code 4 a little-endian
            // float.
            e.integer = cn.cn_data_type <= CN_DT_SINT_BE;
            e.signedOrFloat = cn.cn_data_type >= CN_DT_SINT_LE;
            e.bigEndian = (cn.cn_data_type & 1) != 0;
            e.master = master;
            e.virtualMaster = virtualMaster;
            // Integers may have 1 to 64 bits at any bit offset; floats must be 32 or 64 bits wide
            // and begin on a byte.
            const bool sized = e.integer ? cn.cn_bit_count >= 1 && cn.cn_bit_count <= 64
                                         : (cn.cn_bit_count == 32 || cn.cn_bit_count == 64) && cn.cn_bit_offset == 0;
            if (virtualMaster) {
                e.described = true;
            } else if (sized && e.bitPosition + cn.cn_bit_count <= dataBits) {
                // The value must end within the record: 12 bits at bit 56 of an 8-byte record
                // would end at 68, past 64, and stay undescribed. byteCount rounds up the bit
                // count alone, 12 bits giving 2, without the bit offset.
                e.bitCount = static_cast<uint8_t>(cn.cn_bit_count);
                e.byteCount = static_cast<uint8_t>((cn.cn_bit_count + 7) / 8);
                e.described = true;
            }
        } else if (canopenTime) {
            e.canopenTime = true;
            if (cn.cn_bit_offset == 0 && cn.cn_bit_count == 48 && e.bitPosition + 48 <= dataBits) {
                e.bitCount = 48;
                e.byteCount = 6;
                e.described = true;
            }
        }
        if ((numeric || canopenTime) && (cn.cn_flags & CN_FL_INVALBIT_USED) != 0) {
            // A channel whose invalidation bit lies outside the record's invalidation bytes loses
            // its description, as its validity could not be read.
            if (cn.cn_inval_bit_pos < invalBits)
                e.invalBitPosition = cn.cn_inval_bit_pos;
            else
                e.described = false;
        }
        entries.push_back(e);
        return true;
    });
    return ok;
}

// ---- data blocks

bool m4DescribeDataBlock(MDF4File& file, uint64_t block, const m4BlockHeader& h, uint64_t limit, m4DataEntry& e)
{
    const uint64_t end = file.getEnd();
    // The order matters: the length is known to be at least 24, and the block to begin within the
    // file, before either is subtracted. Bounding the links by the remaining bytes keeps 8 *
    // hdr_links from overflowing below.
    if (!M4_FILE_CHECK(h.hdr_len >= M4_BLOCK_HEADER_SIZE && block <= end && h.hdr_len <= end - block)
        || !M4_FILE_CHECK(h.hdr_links <= (h.hdr_len - M4_BLOCK_HEADER_SIZE) / 8))
        return false;
    e = m4DataEntry{};
    e.tag = h.hdr_id;
    e.data = block + M4_BLOCK_HEADER_SIZE + 8 * h.hdr_links;
    // What the block holds after header and links: a length of 1024 without links leaves 1000
    // bytes.
    const uint64_t room = h.hdr_len - M4_BLOCK_HEADER_SIZE - 8 * h.hdr_links;
    switch (h.hdr_id) {
    case M4ID_DT:
    case M4ID_SD:
    case M4ID_RD:
        e.length = room;
        return M4_FILE_CHECK(e.length <= limit);
    case M4ID_DZ: {
        m4DZRecord r{};
        if (!M4_FILE_CHECK(room >= sizeof r) || !file.read(e.data, sizeof r, &r))
            return false;
        e.data += sizeof r;
        // packed counts the bytes in the file, length those after inflating. Limits and stream
        // positions go by length.
        e.packed = r.dz_data_length;
        e.length = r.dz_org_data_length;
        e.zipType = r.dz_zip_type;
        e.zipParameter = r.dz_zip_parameter;
        // Buffers are later sized from these two figures, so a length that is over the limits or
        // too large for its packed bytes is turned down here, before memory is asked for.
        return M4_FILE_CHECK(e.packed <= room - sizeof r)
               && M4_FILE_CHECK(e.zipType == M4_ZIP_DEFLATE || e.zipType == M4_ZIP_TRANSPOSE_DEFLATE)
               && M4_FILE_CHECK(e.length <= limit && e.length <= M4_MAX_INFLATED_BLOCK)
               && M4_FILE_CHECK(e.length / M4_MAX_DEFLATE_RATIO <= e.packed);
    }
    default:
        return m4FileFault("a data block", __FILE__, __LINE__);
    }
}

namespace {

// The buffers and the decompressor of inflaters that ended, kept for the next ones of the same thread: a reader
// opens a stream per data group, and fresh memory for every one costs a page fault per page. Buffers larger than
// a usual block are not kept.
class SpareBuffers {
public:
    // The pointer is null while the decompressor is lent out; libdeflate ignores null here.
    ~SpareBuffers() { libdeflate_free_decompressor(m_decompressor); }

    // The smallest kept buffer of at least n bytes, else a new one of n bytes; null when memory cannot be had.
    m4Bytes take(uint64_t n, uint64_t& capacity)
    {
        // The size of the list stands for "none found".
        size_t best = m_buffers.size();
        for (size_t i = 0; i < m_buffers.size(); ++i) {
            if (m_buffers[i].second >= n && (best == m_buffers.size() || m_buffers[i].second < m_buffers[best].second))
                best = i;
        }
        if (best < m_buffers.size()) {
            m4Bytes buffer = std::move(m_buffers[best].first);
            capacity = m_buffers[best].second;
            m_buffers.erase(m_buffers.begin() + static_cast<std::ptrdiff_t>(best));
            return buffer;
        }
        // One byte is asked for when n is 0, because m4AllocateBytes gives null for 0, which
        // callers would take for lack of memory.
        m4Bytes buffer = m4AllocateBytes(n ? n : 1);
        capacity = buffer ? n : 0;
        return buffer;
    }
    // Takes ownership in any case: a buffer that is not kept is freed on return.
    void give(m4Bytes buffer, uint64_t capacity)
    {
        if (!buffer || capacity > kKeepUpTo)
            return;
        if (m_buffers.size() == kKept) {
            // The smallest goes: larger ones serve more blocks.
            auto smallest = std::min_element(m_buffers.begin(), m_buffers.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
            // With four kept, a buffer no larger than the smallest of them is dropped.
            if (smallest->second >= capacity)
                return;
            m_buffers.erase(smallest);
        }
        m_buffers.emplace_back(std::move(buffer), capacity);
    }
    libdeflate_decompressor* takeDecompressor()
    {
        // The slot is emptied so that a second inflater on this thread allocates its own
        // decompressor; giveDecompressor keeps one and frees any other.
        libdeflate_decompressor* d = m_decompressor;
        m_decompressor = nullptr;
        return d ? d : libdeflate_alloc_decompressor();
    }
    void giveDecompressor(libdeflate_decompressor* d)
    {
        if (!m_decompressor)
            m_decompressor = d;
        else
            libdeflate_free_decompressor(d);
    }

private:
    static constexpr uint64_t kKeepUpTo = 16ull << 20;
    static constexpr size_t kKept = 4;
    std::vector<std::pair<m4Bytes, uint64_t>> m_buffers;
    libdeflate_decompressor* m_decompressor = nullptr;
};

// One set per thread, so no lock is needed. An inflater that ends on another thread leaves its
// buffers there.
SpareBuffers& spareBuffers()
{
    static thread_local SpareBuffers spares;
    return spares;
}

} // namespace

m4BlockInflater::m4BlockInflater() = default;

m4BlockInflater::~m4BlockInflater()
{
    SpareBuffers& spares = spareBuffers();
    if (m_decompressor)
        spares.giveDecompressor(m_decompressor);
    spares.give(std::move(m_packed), m_packedCapacity);
    spares.give(std::move(m_scratch), m_scratchCapacity);
    spares.give(std::move(cache), cacheCapacity);
}

// Growing does not keep the content. When memory cannot be had, the buffer is null and its
// capacity 0, so the next call tries again. The test for a null buffer covers n = 0 on first use,
// where n > capacity is false.
uint8_t* m4BlockInflater::ensure(m4Bytes& buffer, uint64_t& capacity, uint64_t n)
{
    if (n > capacity || !buffer) {
        SpareBuffers& spares = spareBuffers();
        spares.give(std::move(buffer), capacity);
        buffer = spares.take(n, capacity);
    }
    return buffer.get();
}

bool m4BlockInflater::isTransposed(const m4DataEntry& e)
{
    // With fewer than two full rows, transposing changes nothing: 100 bytes in rows of 60 give one
    // row and a rest, already in order. The test for a parameter above 1 also keeps the division
    // from dividing by 0.
    return e.zipType == M4_ZIP_TRANSPOSE_DEFLATE && e.zipParameter > 1 && e.length / e.zipParameter > 1;
}

// out must have room for e.length bytes. A transposed block is inflated into the scratch buffer
// first, as its bytes are then rearranged from one buffer into the other.
bool m4BlockInflater::inflate(MDF4File& file, const m4DataEntry& e, uint8_t* out)
{
    if (!isTransposed(e))
        return inflateOnly(file, e, out);
    uint8_t* columns = ensure(m_scratch, m_scratchCapacity, e.length);
    if (!columns || !inflateOnly(file, e, columns))
        return false;
    m4Untranspose(out, columns, e.length, e.zipParameter);
    return true;
}

// Leaves the bytes as they were compressed, so a transposed block is still in columns; loadDZ
// caches it in this form.
bool m4BlockInflater::inflateOnly(MDF4File& file, const m4DataEntry& e, uint8_t* out)
{
    if (!m_decompressor && !(m_decompressor = spareBuffers().takeDecompressor()))
        return false;
    uint8_t* packed = ensure(m_packed, m_packedCapacity, e.packed);
    if (!packed || !file.read(e.data, e.packed, packed))
        return false;
    // Exactly e.length bytes: a block that inflates to another length than it states gives no data.
    return M4_FILE_CHECK(libdeflate_zlib_decompress(m_decompressor, packed, e.packed, out, e.length, nullptr)
                         == LIBDEFLATE_SUCCESS);
}

// ---- the reading stream

namespace {
const std::shared_ptr<const std::vector<m4DataEntry>>& noEntries()
{
    static const auto empty = std::make_shared<const std::vector<m4DataEntry>>();
    return empty;
}
} // namespace

// A stream is valid when open has accepted the whole chain of lists. Otherwise the partial size
// and type are dropped, and reads return 0 bytes.
m4DataStream::m4DataStream(MDF4File* file, uint64_t position) : m_File(file), m_table(noEntries())
{
    m_valid = file && file->isOpen() && open(position);
    if (!m_valid) {
        m_table = noEntries();
        m_currentSize = 0;
        m_blkType = 0;
    }
    seek(0);
}

// Shares the table with the other stream, so no block header is read again, but has its own
// position and inflate cache.
m4DataStream::m4DataStream(const m4DataStream& stream, uint64_t position)
    : m_File(stream.m_File), m_valid(stream.m_valid), m_blkType(stream.m_blkType),
      m_table(stream.m_table ? stream.m_table : noEntries()), m_currentSize(stream.m_currentSize)
{
    seek(position);
}

const std::vector<m4DataEntry>& m4DataStream::getEntries() const
{
    // The constructors for writing set no table, hence the fallback.
    return m_table ? *m_table : *noEntries();
}

bool m4DataStream::addEntry(std::vector<m4DataEntry>& table, uint64_t block, const m4BlockHeader& h, uint64_t limit)
{
    m4DataEntry e;
    if (!m4DescribeDataBlock(*m_File, block, h, limit, e) || !M4_FILE_CHECK(e.length <= UINT64_MAX - m_currentSize))
        return false;
    // Leaving empty blocks out keeps the starts strictly increasing, which the search in seek
    // relies on.
    if (e.length == 0) // an empty block adds nothing to the data
        return true;
    e.start = m_currentSize;
    m_currentSize += e.length;
    table.push_back(e);
    return true;
}

bool m4DataStream::open(uint64_t position)
{
    std::vector<m4DataEntry> table;
    m_currentSize = 0;
    m_blkType = 0;
    // No data link is valid and means no data.
    if (position == 0) {
        m_table = noEntries();
        return true;
    }
    m4BlockHeader h{};
    if (!M4_FILE_CHECK(m_File->readBlockHeader(position, h)))
        return false;
    uint64_t list = 0;
    switch (h.hdr_id) {
    case M4ID_HL: {
        m_hl = m_File->loadAs<M4HLBlock>(position);
        if (!m_hl)
            return false;
        list = m_hl->getLink(HL_DL_FIRST);
        break;
    }
    case M4ID_DL:
        list = position;
        break;
    case M4ID_DT:
    case M4ID_SD:
    case M4ID_RD:
    case M4ID_DZ:
        m_blkType = h.hdr_id;
        // A single block has no list to limit its length; list stays 0 and the loop below does not
        // run.
        if (!addEntry(table, position, h, UINT64_MAX))
            return false;
        break;
    default:
        return m4FileFault("a data link to a data block or list", __FILE__, __LINE__);
    }

    std::unordered_set<uint64_t> seen;
    bool previousShort = false; // a block before this one held less than its list's equal length
    for (uint64_t at = list; at != 0;) {
        if (!M4_FILE_CHECK(seen.insert(at).second))
            return false;
        std::unique_ptr<M4DLBlock> dl = m_File->loadAs<M4DLBlock>(at);
        if (!M4_FILE_CHECK(dl && dl->hdrID() == M4ID_DL))
            return false;
        const uint32_t count = dl->dl_count;
        const bool equal = (dl->dl_flags & DL_FL_EQUAL_LENGTH) != 0;
        // Link 0 is the next list, so count data links need count + 1 links in all. The values
        // must hold either the one equal length or an offset for each block.
        if (!M4_FILE_CHECK(count < dl->getLinkCount())
            || !M4_FILE_CHECK(equal ? dl->getVar().getCount() >= 1 : dl->getVar().getCount() >= count))
            return false;
        const uint64_t equalLength = equal ? dl->getVar()[0] : UINT64_MAX;
        for (uint32_t i = 1; i <= count; ++i) {
            const uint64_t block = dl->getLink(i);
            m4BlockHeader bh{};
            if (!M4_FILE_CHECK(block != 0) || !M4_FILE_CHECK(m_File->readBlockHeader(block, bh))
                || !M4_FILE_CHECK(bh.hdr_id == M4ID_DT || bh.hdr_id == M4ID_SD || bh.hdr_id == M4ID_RD
                                  || bh.hdr_id == M4ID_DZ))
                return false;
            // The first block sets the type of the stream. After a plain one all others must have
            // the same tag; after a DZ block the plain kinds may follow too.
            if (m_blkType == 0)
                m_blkType = bh.hdr_id;
            if (!M4_FILE_CHECK(m_blkType == M4ID_DZ || m_blkType == bh.hdr_id))
                return false;
            const uint64_t before = m_currentSize;
            if (!addEntry(table, block, bh, equalLength))
                return false;
            const uint64_t eSize = m_currentSize - before;
            if (m_blkType != M4ID_DZ) {
                // Every block of an equal-length list but the very last holds the equal length; a list with
                // offsets states where each block begins.
                if (equal && !M4_FILE_CHECK(!previousShort))
                    return false;
                // The flag lives across lists: with an equal length of 100, blocks of 100, 100 and
                // 40 pass, while 100, 40, 100 fail at the third.
                previousShort = equal && eSize != equalLength;
                // Offsets have no entry for the next-list link, hence i - 1. Blocks of 100 and 50
                // bytes must state 0 and 100.
                if (!equal && !M4_FILE_CHECK(before == dl->getVar()[i - 1]))
                    return false;
            }
        }
        at = dl->getLink(DL_DL_NEXT);
    }
    m_table = std::make_shared<const std::vector<m4DataEntry>>(std::move(table));
    return true;
}

uint64_t m4DataStream::seek(uint64_t position)
{
    const std::vector<m4DataEntry>& table = getEntries();
    // A position past the end becomes the end; m_current is then the table's size, and read
    // returns 0.
    m_position = std::min(position, m_currentSize);
    m_offset = 0;
    m_current = table.size();
    if (m_position < m_currentSize) {
        // Finds the first block that starts after the position; the one before it holds the byte.
        // With starts 0, 100 and 200, position 150 gives block 1 and offset 50. The first start is
        // 0, so there is a block before.
        const auto it = std::upper_bound(table.begin(), table.end(), m_position,
                                         [](uint64_t p, const m4DataEntry& e) { return p < e.start; });
        m_current = static_cast<size_t>(it - table.begin()) - 1;
        m_offset = m_position - table[m_current].start;
    }
    return m_position;
}

// Copies block by block and returns the bytes delivered, fewer than asked at the end of the data
// or on a failure. The position advances only past pieces that were copied. Small reads within one
// DZ block inflate it once and are then served from the cache.
uint32_t m4DataStream::read(uint32_t size, void* buffer)
{
    const std::vector<m4DataEntry>& table = getEntries();
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    while (copied < size && m_current < table.size()) {
        const m4DataEntry& e = table[m_current];
        const uint64_t n = std::min<uint64_t>(size - copied, e.length - m_offset);
        if (e.tag == M4ID_DZ && m_offset == 0 && n == e.length && m_cached != m_current) {
            // A whole block wanted: it is inflated straight into the caller's buffer, not through the cache.
            if (!m_inflater)
                m_inflater = std::make_unique<m4BlockInflater>();
            if (!m_File || !m_inflater->inflate(*m_File, e, out + copied))
                break;
        } else if (e.tag == M4ID_DZ) {
            if (m_cached != m_current && !loadDZ(m_current))
                break;
            // The cache holds the block as it inflates: the piece wanted is untransposed straight into place.
            const uint8_t* cache = m_inflater->cache.get();
            if (m4BlockInflater::isTransposed(e))
                m4UntransposeRange(out + copied, cache, e.length, e.zipParameter, m_offset, n);
            else
                std::memcpy(out + copied, cache + m_offset, n);
        } else if (!m_File->read(e.data + m_offset, n, out + copied)) {
            break;
        }
        copied += static_cast<uint32_t>(n);
        m_offset += n;
        m_position += n;
        if (m_offset == e.length) {
            ++m_current;
            m_offset = 0;
        }
    }
    return copied;
}

bool m4DataStream::loadDZ(size_t index)
{
    // Cleared first, because the buffer is about to be overwritten or replaced: after a failure no
    // index may claim its content.
    m_cached = SIZE_MAX;
    if (!m_inflater)
        m_inflater = std::make_unique<m4BlockInflater>();
    const m4DataEntry& e = getEntries()[index];
    uint8_t* cache = m_inflater->cacheFor(e.length);
    if (!cache || !m_File || !m_inflater->inflateOnly(*m_File, e, cache))
        return false;
    m_cached = index;
    return true;
}

// Both go together: with m_cached still set, read would skip loadDZ and reach for a cache that no
// longer exists. The table stays, so reading can go on afterwards.
void m4DataStream::releaseReading()
{
    m_inflater.reset();
    m_cached = SIZE_MAX;
}

// A group without data gives a valid, empty stream; null means that the data could not be opened.
std::unique_ptr<m4DataStream> M4DGBlock::openDataStream()
{
    auto stream = std::make_unique<m4DataStream>(getFile(), getLink(DG_DATA));
    if (!stream->isValid())
        return nullptr;
    return stream;
}
