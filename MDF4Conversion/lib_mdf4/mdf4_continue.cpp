// Continuing a data list already in the file: the compressed and the plain streams constructed on a data group
// whose data link is set. Nothing is dropped: what the stream cannot take over as it is, it refuses.
#include "mdf4_blocks.h"
#include "mdf4_file.h"
#include "mdf4_stream.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The end of the DL chain that starts at first, and the kind of the list's first data block (0: none listed).
struct ListEnd {
    std::unique_ptr<M4DLBlock> last;
    uint16_t firstTag = 0;
};

bool findListEnd(MDF4File& file, uint64_t first, ListEnd& end)
{
    std::unordered_set<uint64_t> seen;
    for (uint64_t at = first; at != 0;) {
        if (!M4_FILE_CHECK(seen.insert(at).second))
            return false;
        std::unique_ptr<M4DLBlock> dl = file.loadAs<M4DLBlock>(at);
        if (!M4_FILE_CHECK(dl && dl->dl_count < dl->getLinkCount()))
            return false;
        if (end.firstTag == 0 && dl->dl_count > 0) {
            m4BlockHeader h{};
            if (!M4_FILE_CHECK(file.readBlockHeader(dl->getLink(DL_DATA_FIRST), h)))
                return false;
            end.firstTag = h.hdr_id;
        }
        at = dl->getLink(DL_DL_NEXT);
        end.last = std::move(dl);
    }
    return end.last != nullptr;
}

// The last DL of a list that new blocks of blockSize bytes can join: equal length, and that length.
bool joinsWith(const M4DLBlock& dl, uint32_t blockSize)
{
    return (dl.dl_flags & DL_FL_EQUAL_LENGTH) && dl.getVar().getCount() >= 1 && dl.getVar()[0] == blockSize;
}

// The last listed data block of a DL.
struct LastBlock {
    uint64_t at = 0;
    m4BlockHeader h{};
    m4DataEntry e;
};

// Describes the last listed data block of dl, which must be of one of the tags and hold at most blockSize.
bool describeLastBlock(MDF4File& file, const M4DLBlock& dl, uint32_t blockSize, uint16_t tagA, uint16_t tagB,
                       LastBlock& last)
{
    last.at = dl.getLink(dl.dl_count);
    return M4_FILE_CHECK(file.readBlockHeader(last.at, last.h))
           && M4_FILE_CHECK(last.h.hdr_id == tagA || last.h.hdr_id == tagB)
           && m4DescribeDataBlock(file, last.at, last.h, blockSize, last.e);
}

// Whether nothing lies behind [block, blockEnd) but at most the alignment gap, and no space is reserved that
// has not been written yet.
bool endsTheFile(MDF4File& file, uint64_t blockEnd)
{
    return file.getEnd() == file.size() && file.getEnd() <= blockEnd + M4_ALIGNMENT;
}

} // namespace

void m4DZStreamEx::continueList(M4DGBlock* dg, uint32_t blockSize, uint32_t dlSlots)
{
    MDF4File& file = *m_File;
    const uint64_t link = dg->getLink(DG_DATA);
    m4BlockHeader h{};
    if (!file.readBlockHeader(link, h) || blockSize == 0 || !m_dz) {
        refuse();
        return;
    }
    uint64_t firstDL = link;
    if (h.hdr_id == M4ID_HL) {
        std::unique_ptr<M4HLBlock> hl = file.loadAs<M4HLBlock>(link);
        if (!hl || hl->hl_zip_type != M4_ZIP_TRANSPOSE_DEFLATE || !(hl->hl_flags & HL_FL_EQUAL_LENGTH)) {
            refuse();
            return;
        }
        firstDL = hl->getLink(HL_DL_FIRST);
    } else if (h.hdr_id != M4ID_DL) {
        refuse(); // a single data block cannot be continued without moving it
        return;
    }
    ListEnd end;
    if (!findListEnd(file, firstDL, end) || !joinsWith(*end.last, blockSize)
        || (end.firstTag != 0 && end.firstTag != M4ID_DZ)) {
        refuse();
        return;
    }
    M4DLBlock& dl = *end.last;
    LastBlock last;
    if (dl.dl_count > 0) {
        if (!describeLastBlock(file, dl, blockSize, M4ID_DZ, M4ID_DT, last)) {
            refuse();
            return;
        }
        const m4DataEntry& e = last.e;
        // A last block that is not full is read back and written again as the beginning of the next block;
        // where it ends the file, it is cut off.
        if (e.length < blockSize) {
            const bool read = e.tag == M4ID_DZ ? m4BlockInflater().inflate(file, e, m_dz->m_buffer.get())
                                               : file.read(e.data, e.length, m_dz->m_buffer.get());
            if (!read) {
                refuse();
                return;
            }
            m_dz->m_used = e.length;
            if (endsTheFile(file, last.at + last.h.hdr_len)
                && !file.truncate(static_cast<int64_t>(last.at) - static_cast<int64_t>(file.size()))) {
                fail(file.lastError());
                return;
            }
            dl.setLinkValue(dl.dl_count, 0);
            dl.dl_count -= 1;
        }
    }
    dl.continueWith(std::max(dlSlots, 1u));
    m_dl = std::move(end.last);
    m_valid = true;
}

void m4DataStreamEx::continueList(M4DGBlock* dg, uint32_t blockSize, uint32_t dlSlots, uint16_t tag)
{
    MDF4File& file = *m_File;
    ListEnd end;
    m4BlockHeader h{};
    if (!file.readBlockHeader(dg->getLink(DG_DATA), h) || h.hdr_id != M4ID_DL
        || !findListEnd(file, dg->getLink(DG_DATA), end) || !joinsWith(*end.last, blockSize)
        || (end.firstTag != 0 && end.firstTag != tag)) {
        refuse();
        return;
    }
    M4DLBlock& dl = *end.last;
    dl.continueWith(dlSlots);
    if (dl.dl_count == 0) {
        // An empty list: its first block is started and listed, and the DL written at once.
        if (dl.getSlots() == 0 && !dl.placeNext(nullptr)) {
            fail(file.lastError());
            return;
        }
        const uint64_t first = m_db->startNext(&file);
        if (!first) {
            fail(file.lastError());
            return;
        }
        dl.listDataBlock(first);
        if (!dl.writeNow()) {
            fail(file.lastError());
            return;
        }
    } else {
        LastBlock last;
        if (!describeLastBlock(file, dl, blockSize, tag, tag, last)) {
            refuse();
            return;
        }
        const m4DataEntry& e = last.e;
        const uint64_t roomEnd = last.at + M4_BLOCK_HEADER_SIZE + blockSize;
        const bool growsInPlace = e.length < blockSize && last.h.hdr_links == 0 && file.getEnd() == file.size()
                                  && (endsTheFile(file, last.at + last.h.hdr_len) || file.getEnd() == roomEnd);
        if (e.length == blockSize || growsInPlace) {
            // The last block itself goes on: full (the next byte starts a new one) or growing to blockSize.
            std::unique_ptr<m4Block> loaded = file.loadBlock(last.at);
            if (!loaded || loaded->hdrID() != tag) {
                refuse();
                return;
            }
            std::unique_ptr<M4DataBlock> last(static_cast<M4DataBlock*>(loaded.release()));
            if (growsInPlace) {
                if (!last->resizeBuffer(blockSize)) {
                    fail(ENOMEM);
                    return;
                }
                last->takeRoom(blockSize);
                if (file.size() < roomEnd && !file.truncate(static_cast<int64_t>(roomEnd - file.size()))) {
                    fail(file.lastError());
                    return;
                }
            }
            m_db = std::move(last);
        } else {
            // It cannot grow where it lies: its data moves into a new block at the end of the file, which takes
            // its place in the list.
            std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[e.length ? e.length : 1]);
            if (!data || !file.read(e.data, e.length, data.get())) {
                refuse();
                return;
            }
            const uint64_t moved = m_db->startNext(&file);
            if (!moved) {
                fail(file.lastError());
                return;
            }
            m_db->append(data.get(), e.length);
            dl.setLinkValue(dl.dl_count, moved);
        }
    }
    m_dl = std::move(end.last);
    if (dg->write(true, true))
        m_valid = true;
    else
        fail(file.lastError());
}
