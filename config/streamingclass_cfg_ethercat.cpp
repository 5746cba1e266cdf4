/*
 * Streams the EtherCAT tree of master, slaves and signals, each level as a versioned blob nested
 * in the body of the level above. Every writer and its reader must name the fields in the same
 * order, because the stream carries no field names. The destructors free the tree from the top
 * down through the two clear methods. Reading into a master that already holds slaves carries the
 * run-time values over to the matching new signals before the old slaves are deleted.
 */
#include "streamingclass_cfg_ethercat.h"

#include "streaming_frame.h"

namespace {
// One number for each level of the tree. The field readers below ignore the version they are
// handed, so a change of layout needs a branch in the reader as well as a new number here.
constexpr qint32 kSignalVersion = 1;
constexpr qint32 kSlaveVersion = 1;
constexpr qint32 kEtherCatVersion = 1;
} // namespace

QDataStream& operator<<(QDataStream& out, const StreamingClass_EtherCAT_Signal& signal)
{
    return recordframe::writeBlob(out, kSignalVersion, [&](QDataStream& s) {
        s << signal.name << signal.unit << signal.description;
        // These five fields take 2 + 2 + 1 + 2 + 1 = 8 bytes. Changing the type of one member
        // shifts everything behind it in blobs already stored.
        s << signal.start_bit << signal.bit_length << signal.data_type << signal.aux_word << signal.aux_byte;
        s << signal.multiplier << signal.offset << signal.aux1 << signal.aux2;
        s << signal.mdf4_flag;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_EtherCAT_Signal& signal)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> signal.name >> signal.unit >> signal.description;
        s >> signal.start_bit >> signal.bit_length >> signal.data_type >> signal.aux_word >> signal.aux_byte;
        s >> signal.multiplier >> signal.offset >> signal.aux1 >> signal.aux2;
        s >> signal.mdf4_flag;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_EtherCAT_Signal*& signal)
{
    return recordframe::readNew(in, signal);
}

StreamingClass_EtherCAT_Slave::~StreamingClass_EtherCAT_Slave()
{
    // The list holds plain pointers, so its own destructor would free the pointers but not the
    // signals.
    clear_signals();
}

void StreamingClass_EtherCAT_Slave::clear_signals()
{
    recordframe::deleteAll(signal_list);
}

bool operator==(const StreamingClass_EtherCAT_Slave& a, const StreamingClass_EtherCAT_Slave& b)
{
    // Compares identity, not content: two slaves with equal number, name and ids are equal even if
    // one has 3 signals and the other none. Do not use it to detect an edited signal.
    return a.slave_nr == b.slave_nr && a.name == b.name && a.vendor_id == b.vendor_id && a.product_id == b.product_id
           && a.revision == b.revision;
}

bool operator!=(const StreamingClass_EtherCAT_Slave& a, const StreamingClass_EtherCAT_Slave& b)
{
    return !(a == b);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_EtherCAT_Slave& slave)
{
    return recordframe::writeBlob(out, kSlaveVersion, [&](QDataStream& s) {
        s << slave.slave_nr << slave.name << slave.vendor_id << slave.product_id << slave.revision;
        recordframe::writePtrList(s, slave.signal_list);
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_EtherCAT_Slave& slave)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> slave.slave_nr >> slave.name >> slave.vendor_id >> slave.product_id >> slave.revision;
        // The new signals start with run-time values of 0. Only the master's reader carries old
        // values over, so reading a single slave loses its readings.
        recordframe::readPtrList(s, slave.signal_list);
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_EtherCAT_Slave*& slave)
{
    return recordframe::readNew(in, slave);
}

StreamingClass_Cfg_EtherCAT::~StreamingClass_Cfg_EtherCAT()
{
    clear_slaves();
}

void StreamingClass_Cfg_EtherCAT::clear_slaves()
{
    recordframe::deleteAll(slave_list);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_EtherCAT& ethercat)
{
    return recordframe::writeBlob(out, kEtherCatVersion, [&](QDataStream& s) {
        s << ethercat.enabled << ethercat.sample_rate;
        recordframe::writePtrList(s, ethercat.slave_list);
    });
}

namespace {

// The signals of `after` at the place of a signal of `before` that reads the same bits of the same slave take its
// last values: a record that comes back for an edit keeps the readings on screen.
void keepLiveValues(const QList<StreamingClass_EtherCAT_Slave*>& before,
                    const QList<StreamingClass_EtherCAT_Slave*>& after)
{
    // Pairs by position up to the shorter list: with 3 slaves before and 2 after, only indexes 0
    // and 1 are looked at.
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        const StreamingClass_EtherCAT_Slave* old = before[i];
        StreamingClass_EtherCAT_Slave* now = after[i];
        // A slave inserted at the front shifts the rest, and the number check then keeps a slave
        // from taking its neighbour's readings.
        if (!old || !now || old->slave_nr != now->slave_nr)
            continue;
        for (int j = 0; j < old->signal_list.size() && j < now->signal_list.size(); ++j) {
            const StreamingClass_EtherCAT_Signal* o = old->signal_list[j];
            StreamingClass_EtherCAT_Signal* n = now->signal_list[j];
            // Name, unit and scaling are not compared, so a renamed or rescaled signal still keeps
            // its values.
            if (o && n && o->start_bit == n->start_bit && o->bit_length == n->bit_length &&
                o->data_type == n->data_type) {
                n->raw_value = o->raw_value;
                n->calc_value = o->calc_value;
            }
        }
    }
}

} // namespace

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_EtherCAT& ethercat)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> ethercat.enabled >> ethercat.sample_rate;
        QList<StreamingClass_EtherCAT_Slave*> previous;
        // Moves the old slaves out of reach of the list reader, which would otherwise destroy them
        // before their values are copied.
        previous.swap(ethercat.slave_list);
        recordframe::readPtrList(s, ethercat.slave_list);
        keepLiveValues(previous, ethercat.slave_list);
        // Must come after the copy, and must not be left out: `previous` holds plain pointers and
        // would leak the old slaves.
        recordframe::deleteAll(previous);
    });
}
