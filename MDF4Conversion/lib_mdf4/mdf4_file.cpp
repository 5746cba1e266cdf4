#include "mdf4_file.h"
#include "mdf4_stream.h"
#include "mdf4_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

void copyPadded(char (&field)[8], const char* text)
{
    std::memset(field, ' ', sizeof field);
    const size_t n = std::min(std::strlen(text), sizeof field);
    std::memcpy(field, text, n);
}

} // namespace

const char* m4LibraryVersion()
{
    return "2.020 2016/06/20";
}

MDF4File::MDF4File() = default;

MDF4File::~MDF4File()
{
    close();
}

m4StreamWorkspace& MDF4File::getStreamWorkspace()
{
    if (!m_streamWorkspace)
        m_streamWorkspace = std::make_unique<m4StreamWorkspace>();
    return *m_streamWorkspace;
}

bool MDF4File::create(const QString& path, const char* progId, int version, bool exclusive)
{
    m_id = m4IDRecord{};
    m_writable = m_created = false;
    if (!openFile(path, true, true, exclusive))
        return false;
    m_writable = m_created = true;
    copyPadded(m_id.id_file, "MDF");
    char vers[32];
    std::snprintf(vers, sizeof vers, "%d.%02d", version / 100, version % 100);
    copyPadded(m_id.id_vers, vers);
    copyPadded(m_id.id_prog, progId ? progId : "mdflib");
    m_id.id_ver = static_cast<uint16_t>(version);
    m_finishedId = m_id;
    std::memcpy(m_id.id_file, M4_ID_UNFINISHED, sizeof m_id.id_file);
    m_id.id_unfin_flags = M4_UNFIN_WRITING;
    const bool idWritten = writeIdentification();
    const uint64_t hdAt = idWritten ? m_hd.save(this, M4_SAVE_ALL) : 0;
    if (!idWritten || hdAt != M4_HD_POSITION || hasFailed()) {
        mDirectFile::close();
        deleteFile(path);
        return false;
    }
    return true;
}

bool MDF4File::open(const QString& path, bool writable)
{
    m_writable = m_created = false;
    if (!openFile(path, false, writable))
        return false;
    m4BlockHeader hd{};
    bool ok = read(0, sizeof m_id, &m_id) && std::memcmp(m_id.id_file, M4_ID_FINISHED, 8) == 0 && m_id.id_ver >= 400
              && readBlockHeader(M4_HD_POSITION, hd) && hd.hdr_id == M4ID_HD && m_hd.load(this, M4_HD_POSITION, hd);
    if (ok && writable) {
        m_writable = true;
        m_finishedId = m_id;
        ok = markUnfinished(M4_UNFIN_WRITING);
    }
    if (!ok) {
        m_writable = false;
        mDirectFile::close();
        return false;
    }
    return true;
}

bool MDF4File::writeIdentification()
{
    // What the identification says holds at once, also for a reader of the file while it is written.
    return write(0, sizeof m_id, &m_id) && flush();
}

bool MDF4File::markUnfinished(uint16_t flags)
{
    if (!isWritable())
        return false;
    if (std::memcmp(m_id.id_file, M4_ID_UNFINISHED, 8) == 0 && (m_id.id_unfin_flags & flags) == flags)
        return true;
    std::memcpy(m_id.id_file, M4_ID_UNFINISHED, sizeof m_id.id_file);
    m_id.id_unfin_flags = static_cast<uint16_t>(m_id.id_unfin_flags | flags);
    return writeIdentification();
}

int MDF4File::close()
{
    if (!isOpen())
        return -1;
    bool finished = true;
    if (m_writable && !hasFailed()) {
        writeTailLinks();
        if (m_created) {
            repairChannelGroups();
            unlinkDataGroupsWithoutChannels();
        }
        // The identification is the last thing written, after everything else has reached the disk: a file
        // says it is complete only when it is.
        if (!hasFailed() && syncData()) {
            m_id = m_finishedId;
            finished = writeIdentification();
        } else {
            finished = false;
        }
    }
    m_writable = false;
    const int rc = mDirectFile::close();
    return rc == 0 && finished && !hasFailed() ? 0 : -1;
}

namespace {

// The chain tails that a writer may still hold in memory: their links can be newer than the file's copy.
struct ChainTails {
    M4DGBlock* dg = nullptr;
    M4CGBlock* cg = nullptr;
    M4CNBlock* cn = nullptr;

    m4Block* at(uint64_t position) const
    {
        for (m4Block* b : {static_cast<m4Block*>(dg), static_cast<m4Block*>(cg), static_cast<m4Block*>(cn)}) {
            if (b && b->getPosition() == position)
                return b;
        }
        return nullptr;
    }
};

} // namespace

// A chain tail that the writer did not write again after linking to it (a data group given its channel group)
// holds links that its copy in the file lacks; readers of the file would not find the linked blocks, which are
// written. Only links that the file still has as 0 are written: the tail's other fields (a channel group's cycle
// count, which the streams write back into the file) may be older in memory than in the file.
void MDF4File::writeTailLinks()
{
    M4DGBlock* dg = m_hd.getLastDG();
    M4CGBlock* cg = dg ? dg->getLastCG() : nullptr;
    M4CNBlock* cn = cg ? cg->getLastCN() : nullptr;
    for (m4Block* tail : {static_cast<m4Block*>(dg), static_cast<m4Block*>(cg), static_cast<m4Block*>(cn)}) {
        m4BlockHeader h{};
        if (!tail || !readBlockHeader(tail->getPosition(), h) || h.hdr_id != tail->hdrID())
            continue;
        const uint32_t links = static_cast<uint32_t>(std::min<uint64_t>(h.hdr_links, tail->getLinkCount()));
        for (uint32_t i = 0; i < links; ++i) {
            const uint64_t value = tail->getLink(i);
            const uint64_t at = tail->getPosition() + M4_BLOCK_HEADER_SIZE + 8ull * i;
            uint64_t inFile = 0;
            if (value != 0 && read(at, sizeof inFile, &inFile) && inFile == 0 && !write(at, sizeof value, &value))
                return;
        }
    }
}

bool MDF4File::readBlockHeaderAndFixed(uint64_t at, m4BlockHeader& h, uint64_t& fixed)
{
    if (!readBlockHeader(at, h))
        return false;
    const uint64_t end = getEnd();
    if (h.hdr_len < M4_BLOCK_HEADER_SIZE || at > end || h.hdr_len > end - at
        || h.hdr_links > (h.hdr_len - M4_BLOCK_HEADER_SIZE) / 8)
        return false;
    fixed = at + M4_BLOCK_HEADER_SIZE + 8 * h.hdr_links;
    return true;
}

// Whether the block at position at is a text block whose text is empty.
bool MDF4File::isEmptyText(uint64_t at)
{
    m4BlockHeader h{};
    uint64_t text = 0;
    if (!readBlockHeaderAndFixed(at, h, text) || h.hdr_id != M4ID_TX)
        return false;
    char first = 0;
    return text == at + h.hdr_len || (read(text, 1, &first) && first == 0);
}

bool MDF4File::readLinkAt(uint64_t at, uint16_t tag, uint32_t index, uint64_t& value)
{
    m4BlockHeader h{};
    if (!readBlockHeader(at, h) || h.hdr_id != tag || h.hdr_links <= index)
        return false;
    return read(at + M4_BLOCK_HEADER_SIZE + 8ull * index, sizeof value, &value);
}

// Readers refuse a channel without a name and a channel group without channels. A nameless channel (or one whose
// name is an empty text) is named "channel_<n>" after its position in the group (from 0); a group without
// channels leaves its data group's chain when it is the data group's only group (the data group then goes as
// well, below) or has no records, so that the records of the other groups keep their meaning.
void MDF4File::repairChannelGroups()
{
    ChainTails tails;
    tails.dg = m_hd.getLastDG();
    tails.cg = tails.dg ? tails.dg->getLastCG() : nullptr;
    tails.cn = tails.cg ? tails.cg->getLastCN() : nullptr;
    auto linkOf = [&](uint64_t at, uint16_t tag, uint32_t index, uint64_t& value) {
        if (m4Block* tail = tails.at(at)) {
            value = tail->getLink(index);
            return true;
        }
        return readLinkAt(at, tag, index, value);
    };
    auto setLinkOf = [&](uint64_t at, uint32_t index, uint64_t value) {
        if (m4Block* tail = tails.at(at))
            tail->setLinkValue(index, value);
        return write(at + M4_BLOCK_HEADER_SIZE + 8ull * index, sizeof value, &value);
    };

    std::unordered_set<uint64_t> seen;
    uint64_t dg = m_hd.getLink(HD_DG_FIRST);
    while (dg && seen.insert(dg).second) {
        uint64_t nextDG = 0;
        uint64_t firstCG = 0;
        if (!linkOf(dg, M4ID_DG, DG_DG_NEXT, nextDG) || !linkOf(dg, M4ID_DG, DG_CG_FIRST, firstCG))
            return;
        std::vector<uint64_t> cgs;
        for (uint64_t cg = firstCG; cg && seen.insert(cg).second;) {
            cgs.push_back(cg);
            if (!linkOf(cg, M4ID_CG, CG_CG_NEXT, cg))
                return;
        }
        uint64_t previousCG = 0; // 0: the data group
        for (size_t i = 0; i < cgs.size(); ++i) {
            const uint64_t cg = cgs[i];
            uint64_t firstCN = 0;
            if (!linkOf(cg, M4ID_CG, CG_CN_FIRST, firstCN))
                return;
            uint32_t channels = 0;
            for (uint64_t cn = firstCN; cn && seen.insert(cn).second; ++channels) {
                uint64_t name = 0;
                if (!linkOf(cn, M4ID_CN, CN_TX_NAME, name))
                    return;
                if (name == 0 || isEmptyText(name)) {
                    M4TXBlock tx(QStringLiteral("channel_%1").arg(channels));
                    const uint64_t txAt = tx.save(this, M4_SAVE_ALL);
                    if (txAt == 0 || hasFailed() || !setLinkOf(cn, CN_TX_NAME, txAt))
                        return;
                }
                if (!linkOf(cn, M4ID_CN, CN_CN_NEXT, cn))
                    return;
            }
            if (channels != 0 || (cgs.size() > 1 && cycleCountAt(cg) != 0)) {
                previousCG = cg;
                continue;
            }
            const uint64_t next = i + 1 < cgs.size() ? cgs[i + 1] : 0;
            if (!(previousCG == 0 ? setLinkOf(dg, DG_CG_FIRST, next) : setLinkOf(previousCG, CG_CG_NEXT, next)))
                return;
        }
        dg = nextDG;
    }
}

uint64_t MDF4File::cycleCountAt(uint64_t cg)
{
    m4BlockHeader h{};
    uint64_t fixed = 0;
    m4CGRecord record{};
    if (!readBlockHeaderAndFixed(cg, h, fixed) || h.hdr_id != M4ID_CG || !read(fixed, sizeof record, &record))
        return UINT64_MAX; // unreadable: kept as it is
    return record.cg_cycle_count;
}

// Widely used readers reject a data group without a channel group, so such groups leave the chain. The chain is
// read from the file, which the writer has kept up to date; the last data group is still in memory and may have
// been given its channel group there.
void MDF4File::unlinkDataGroupsWithoutChannels()
{
    const M4DGBlock* tail = m_hd.getLastDG();
    std::unordered_set<uint64_t> seen;
    uint64_t previous = 0; // 0: the header block
    uint64_t at = m_hd.getLink(HD_DG_FIRST);
    while (at && seen.insert(at).second) {
        m4BlockHeader h{};
        uint64_t links[2] = {};
        if (!readBlockHeader(at, h) || h.hdr_id != M4ID_DG || h.hdr_links < 2 || !read(at + 24, sizeof links, links))
            return;
        const uint64_t next = links[DG_DG_NEXT];
        const bool hasCG =
            links[DG_CG_FIRST] != 0 || (tail && tail->getPosition() == at && tail->getLink(DG_CG_FIRST) != 0);
        if (hasCG) {
            previous = at;
        } else if (previous == 0) {
            m_hd.setLinkValue(HD_DG_FIRST, next);
            if (!m_hd.writeHeader())
                return;
        } else if (!write(previous + M4_BLOCK_HEADER_SIZE + 8 * DG_DG_NEXT, sizeof next, &next)) {
            return;
        }
        at = next;
    }
}

bool MDF4File::readBlockHeader(uint64_t offset, m4BlockHeader& header)
{
    if (offset == 0 || !read(offset, sizeof header, &header))
        return false;
    return header.hdr_hdr == M4ID_ID;
}

void MDF4File::registerCycleCounter(M4CGBlock* cg, uint64_t recordId)
{
    M4_ASSERT(cg && cg->getPosition());
    if (!cg || !cg->getPosition())
        return;
    const uint64_t offset =
        cg->getPosition() + M4_BLOCK_HEADER_SIZE + 8ull * cg->getLinkCount() + offsetof(m4CGRecord, cg_cycle_count);
    m_cycleCounters[recordId] = CycleCounter{recordId, offset, cg->cg_cycle_count};
}

void MDF4File::addCycles(uint64_t count, uint64_t recordId)
{
    const auto it = m_cycleCounters.find(recordId);
    if (it != m_cycleCounters.end())
        it->second.count += count;
}

uint64_t MDF4File::getCycleCount(uint64_t recordId) const
{
    const auto it = m_cycleCounters.find(recordId);
    return it == m_cycleCounters.end() ? 0 : it->second.count;
}

bool MDF4File::writeCycleCounters()
{
    bool ok = true;
    for (const auto& entry : m_cycleCounters) {
        const CycleCounter& c = entry.second;
        if (c.count != 0 && !write(c.offset, sizeof c.count, &c.count))
            ok = false;
    }
    return ok;
}

bool MDF4File::setStartTime(m4FileTime fileTime)
{
    m4TimeRecord time = m_hd.getTime();
    m4TimeFromFileTime(time, fileTime);
    m_hd.setTime(time);
    return m_hd.write(false, true);
}

bool MDF4File::setStartTimeNow()
{
    return setStartTime(m4FileTimeNow());
}
