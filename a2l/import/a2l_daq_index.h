#pragma once
// An index over the DAQ layout of one A2L configuration, for the signal table, which asks for every painted
// cell which DAQ lists carry a measurement, whether a list already transfers an address and how much room a
// list has left. Built once from the layout and then kept up to date list by list, so that answering a cell
// never walks the DAQ lists.
//
// The index keeps values only (names, addresses, counts, list positions), never pointers into the
// configuration: a stale index gives wrong answers at worst, never a dangling read. Whoever changes the
// layout tells the index: refresh_daq() after a change of one list, invalidate() after anything else.
// GUI thread only.
#include <QHash>
#include <QSet>
#include <QString>
#include <QVarLengthArray>
#include <QtGlobal>

#include <vector>

class StreamingClass_A2L_CFG;
class StreamingClass_A2L_MEASUREMENT;

class A2lDaqIndex {
public:
    using DaqSet = QVarLengthArray<int, 2>; // DAQ list positions, ascending

    // What the capacity services of a DAQ list answer, taken when the list was last indexed.
    struct Room {
        int odtCount = 0;
        int maxFreeInOdts = 0; // get_max_free_bytes_in_odts
        int freeInOdts = 0;    // get_free_bytes_in_odts
        int maxFreeBlock = 0;  // get_max_free_block
        int freeBytes = 0;     // get_free_bytes
    };

    void invalidate() { m_valid = false; }
    // Rebuilds when invalidated or when the number of DAQ lists changed; otherwise nothing.
    void ensure(const StreamingClass_A2L_CFG& cfg);
    // Walks the whole layout.
    void rebuild(const StreamingClass_A2L_CFG& cfg);
    // After a change of DAQ list `daq` alone (a measurement placed into it or taken out): walks that list only.
    void refresh_daq(const StreamingClass_A2L_CFG& cfg, int daq);

    // The DAQ lists that carry m, by the rule of StreamingClass_A2L_DAQ::contains_measurement.
    const DaqSet& daqs_of(const StreamingClass_A2L_MEASUREMENT& m) const;
    bool contains(int daq, const StreamingClass_A2L_MEASUREMENT& m) const;
    // As StreamingClass_A2L_DAQ::contains_address.
    bool contains_address(int daq, qint32 address, quint8 extension) const;
    int total_odts() const { return m_totalOdts; }
    // Zeros for a position outside the lists.
    const Room& room(int daq) const;

private:
    struct Key {
        quint64 address; // ECU address and 8-bit extension
        QString name;
        bool operator==(const Key& o) const { return address == o.address && name == o.name; }
    };
    friend uint qHash(const Key& k, uint seed) { return ::qHash(k.address, seed) ^ ::qHash(k.name, seed); }

    static quint64 addressKey(qint32 address, quint8 extension);
    static Key keyOf(const StreamingClass_A2L_MEASUREMENT& m);
    void indexDaq(const StreamingClass_A2L_CFG& cfg, int daq);
    void unindexDaq(int daq);

    bool m_valid = false;
    QHash<Key, DaqSet> m_daqsOf;
    std::vector<std::vector<Key>> m_members; // per DAQ list: the keys it put into m_daqsOf
    std::vector<QSet<quint64>> m_addresses;  // per DAQ list: the addresses of its elements
    std::vector<Room> m_rooms;
    int m_totalOdts = 0;
};
