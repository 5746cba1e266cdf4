/*
 * Answers which DAQ lists carry a measurement, which addresses a list holds and how much room it
 * has, from tables filled by walking the configuration's lists, ODTs and elements. A hash leads
 * from address and name to list positions, while vectors indexed by list position hold each list's
 * keys, addresses and room. The queries read these tables as they stand and never rebuild them, so
 * ensure has to run first. Refreshing one list takes out its old entries and indexes it anew.
 */
#include "a2l_daq_index.h"

#include "streamingclass_a2l_cfg.h"
#include "streamingclass_a2l_daq.h"
#include "streamingclass_a2l_measurement.h"

#include <algorithm>

namespace {

const A2lDaqIndex::DaqSet& noDaqs()
{
    static const A2lDaqIndex::DaqSet none;
    return none;
}

} // namespace

quint64 A2lDaqIndex::addressKey(qint32 address, quint8 extension)
{
    // The address takes the bits above the low 8, the extension the low 8: address 0x1000 with
    // extension 2 gives 0x100002. Going through quint32 keeps a negative address from spreading
    // its sign over the upper bits.
    return (quint64(quint32(address)) << 8) | extension;
}

A2lDaqIndex::Key A2lDaqIndex::keyOf(const StreamingClass_A2L_MEASUREMENT& m)
{
    // The extension counts with its low 8 bits, as the elements store it.
    return Key{addressKey(qint32(m.ecu_address), quint8(m.ecu_address_extension)), m.name};
}

void A2lDaqIndex::ensure(const StreamingClass_A2L_CFG& cfg)
{
    // Only a changed number of lists is noticed here; a change inside a list needs refresh_daq or
    // invalidate.
    if (!m_valid || m_rooms.size() != size_t(cfg.daqs.size()))
        rebuild(cfg);
}

void A2lDaqIndex::rebuild(const StreamingClass_A2L_CFG& cfg)
{
    const size_t n = size_t(cfg.daqs.size());
    m_daqsOf.clear();
    m_members.assign(n, {});
    m_addresses.assign(n, {});
    m_rooms.assign(n, Room());
    m_totalOdts = 0;
    for (int d = 0; d < int(n); ++d) {
        indexDaq(cfg, d);
        m_totalOdts += m_rooms[size_t(d)].odtCount;
    }
    m_valid = true;
}

void A2lDaqIndex::refresh_daq(const StreamingClass_A2L_CFG& cfg, int daq)
{
    if (!m_valid || m_rooms.size() != size_t(cfg.daqs.size()) || daq < 0 || daq >= cfg.daqs.size()) {
        rebuild(cfg);
        return;
    }
    // The old count has to come off before unindexDaq resets the room to zeros.
    m_totalOdts -= m_rooms[size_t(daq)].odtCount;
    unindexDaq(daq);
    indexDaq(cfg, daq);
    m_totalOdts += m_rooms[size_t(daq)].odtCount;
}

void A2lDaqIndex::unindexDaq(int daq)
{
    // The list's own record of keys leads straight to its hash entries, so the other lists'
    // entries are not searched. A set left empty is removed, so the hash holds no keys without a
    // list.
    for (const Key& key : m_members[size_t(daq)]) {
        auto it = m_daqsOf.find(key);
        if (it == m_daqsOf.end())
            continue;
        DaqSet& set = *it;
        const auto pos = std::find(set.begin(), set.end(), daq);
        if (pos != set.end())
            set.erase(pos);
        if (set.isEmpty())
            m_daqsOf.erase(it);
    }
    m_members[size_t(daq)].clear();
    m_addresses[size_t(daq)].clear();
    m_rooms[size_t(daq)] = Room();
}

void A2lDaqIndex::indexDaq(const StreamingClass_A2L_CFG& cfg, int daq)
{
    const StreamingClass_A2L_DAQ* list = cfg.daqs[daq];
    // A null list keeps its position, with no keys or addresses and a room of zeros.
    if (!list)
        return;
    std::vector<Key>& members = m_members[size_t(daq)];
    QSet<quint64>& addresses = m_addresses[size_t(daq)];
    for (const StreamingClass_A2L_ODT* odt : list->odts) {
        if (!odt)
            continue;
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements) {
            if (!e)
                continue;
            const quint64 address = addressKey(e->address, e->address_extension);
            addresses.insert(address);
            for (const QString& name : e->names) {
                Key key{address, name};
                DaqSet& set = m_daqsOf[key];
                // Inserting at the lower bound keeps the set ascending, which the binary search in
                // contains relies on: refreshing list 3 into {1, 4} gives {1, 3, 4}.
                const auto pos = std::lower_bound(set.begin(), set.end(), daq);
                if (pos != set.end() && *pos == daq)
                    continue; // a name in several elements of the list (the parts of a cut measurement)
                set.insert(pos, daq);
                members.push_back(std::move(key));
            }
        }
    }
    Room& room = m_rooms[size_t(daq)];
    room.odtCount = list->get_odt_count();
    room.maxFreeInOdts = list->get_max_free_bytes_in_odts();
    room.freeInOdts = list->get_free_bytes_in_odts();
    room.maxFreeBlock = list->get_max_free_block();
    room.freeBytes = list->get_free_bytes();
}

const A2lDaqIndex::DaqSet& A2lDaqIndex::daqs_of(const StreamingClass_A2L_MEASUREMENT& m) const
{
    const auto it = m_daqsOf.constFind(keyOf(m));
    // The result is a reference into the hash or to the shared empty set, so it should not be held
    // across a rebuild or refresh.
    return it == m_daqsOf.constEnd() ? noDaqs() : *it;
}

bool A2lDaqIndex::contains(int daq, const StreamingClass_A2L_MEASUREMENT& m) const
{
    const DaqSet& set = daqs_of(m);
    return std::binary_search(set.begin(), set.end(), daq);
}

bool A2lDaqIndex::contains_address(int daq, qint32 address, quint8 extension) const
{
    if (daq < 0 || size_t(daq) >= m_addresses.size())
        return false;
    return m_addresses[size_t(daq)].contains(addressKey(address, extension));
}

const A2lDaqIndex::Room& A2lDaqIndex::room(int daq) const
{
    static const Room none;
    if (daq < 0 || size_t(daq) >= m_rooms.size())
        return none;
    return m_rooms[size_t(daq)];
}
