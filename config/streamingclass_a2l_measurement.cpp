/*
 * Writes, reads and compares single measurement records and carries readings over from one list of
 * records to another. The stream operators handle the same thirteen fields in the same order, so a
 * change to one side needs the same change on the other. Equality uses twelve of them, leaving out
 * the selection flags. The allocating reader hands the work of making a record to the frame
 * helper.
 */
#include "streamingclass_a2l_measurement.h"

#include "streaming_frame.h"

#include <QDebug>
#include <QHash>

#include <cstring>

void StreamingClass_A2L_MEASUREMENT::printHelperRawBytes() const
{
    qDebug().noquote() << QStringLiteral("######################");
    qDebug().noquote() << QStringLiteral("HELPER RAW BYTES:");
    for (int i = 0; i < kHelperBytes; ++i)
        qDebug().noquote() << QString::asprintf("Idx: %d | Byte: %#02x", i, unsigned(helper_raw_bytes[i]));
    qDebug().noquote() << QStringLiteral("######################");
}

void StreamingClass_A2L_MEASUREMENT::clearLiveState()
{
    start_pid = 0;
    value = 0.0;
    value_is_raw = 0;
    // Both members are real arrays, so sizeof gives all 64 bytes of each; with pointers it would
    // clear just the first few.
    std::memset(helper_raw_bytes, 0, sizeof helper_raw_bytes);
    std::memset(helper_raw_bytes_set, 0, sizeof helper_raw_bytes_set);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_MEASUREMENT& m)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_MEASUREMENT::kFormatVersion, [&](QDataStream& s) {
        // This order is the stored layout. A field added in the middle would shift what readers
        // take for the fields after it.
        s << m.name << m.long_identifier << m.data_type << m.conversion << m.lower_limit << m.upper_limit << m.bit_mask
          << m.bit_operation << m.shift_count << m.byte_order << m.ecu_address << m.ecu_address_extension
          << m.selection_flags;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_MEASUREMENT& m)
{
    // Every version is read as the version-1 layout; later additions stay unread in the body.
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> m.name >> m.long_identifier >> m.data_type >> m.conversion >> m.lower_limit >> m.upper_limit >> m.bit_mask
            >> m.bit_operation >> m.shift_count >> m.byte_order >> m.ecu_address >> m.ecu_address_extension
            >> m.selection_flags;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_MEASUREMENT*& m)
{
    // A new record has its live state cleared by construction.
    return recordframe::readNew(in, m);
}

bool operator==(const StreamingClass_A2L_MEASUREMENT& a, const StreamingClass_A2L_MEASUREMENT& b)
{
    return a.name == b.name && a.long_identifier == b.long_identifier && a.data_type == b.data_type
           && a.conversion == b.conversion && a.lower_limit == b.lower_limit && a.upper_limit == b.upper_limit
           && a.bit_mask == b.bit_mask && a.bit_operation == b.bit_operation && a.shift_count == b.shift_count
           && a.byte_order == b.byte_order && a.ecu_address == b.ecu_address
           && a.ecu_address_extension == b.ecu_address_extension;
}

bool operator!=(const StreamingClass_A2L_MEASUREMENT& a, const StreamingClass_A2L_MEASUREMENT& b)
{
    return !(a == b);
}

void keep_a2l_live_values(const QList<StreamingClass_A2L_MEASUREMENT*>& before,
                          const QList<StreamingClass_A2L_MEASUREMENT*>& after)
{
    if (before.isEmpty() || after.isEmpty())
        return;
    QHash<QString, const StreamingClass_A2L_MEASUREMENT*> byName;
    byName.reserve(before.size());
    // insert() replaces an entry with the same name, so of several old records with one name the
    // last in the list is the one looked up below.
    for (const StreamingClass_A2L_MEASUREMENT* m : before)
        if (m)
            byName.insert(m->name, m);
    for (StreamingClass_A2L_MEASUREMENT* m : after) {
        const StreamingClass_A2L_MEASUREMENT* old = m ? byName.value(m->name) : nullptr;
        // A record whose name now stands for another address keeps its own value, because the old
        // reading came from different memory.
        if (old && old->ecu_address == m->ecu_address && old->ecu_address_extension == m->ecu_address_extension) {
            // The value travels with its raw marker, which belongs to it. Gathered bytes and their
            // marks stay behind, so no half-finished round is carried over.
            m->value = old->value;
            m->value_is_raw = old->value_is_raw;
        }
    }
}
