/*
 * Streams, compares and measures the records of a DAQ layout: lists hold ODTs, ODTs hold elements,
 * and raster events stand beside them. Each write operator wraps its fields in a versioned blob
 * and the matching read operator takes them back in the same order, descending through the child
 * lists. Equality descends the same way, so two layouts are equal only when their children match
 * position by position. The byte counts are not cached but added up from the elements on each
 * call, so they follow directly from edits to the public lists. The setters delete only those
 * children that the new list no longer holds.
 */
#include "streamingclass_a2l_daq.h"

#include "streaming_frame.h"
#include "streamingclass_a2l_measurement.h"

// ---- ODT element ----

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_ODT_ELEMENT& r)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_ODT_ELEMENT::kFormatVersion, [&](QDataStream& s) {
        s << r.element_number << r.size << r.address_extension << r.address;
        recordframe::writeList(s, r.names);
        s << r.split << r.split_offset;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_ODT_ELEMENT& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 version) {
        s >> r.element_number >> r.size >> r.address_extension >> r.address;
        recordframe::readList(s, r.names);
        // Version 1 blobs end after the names, so reading the split fields from one would run past
        // its data. They are set to 0 instead, which also clears what a reused element held
        // before.
        if (version >= 2) {
            s >> r.split >> r.split_offset;
        } else {
            r.split = 0;
            r.split_offset = 0;
        }
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_ODT_ELEMENT*& r)
{
    return recordframe::readNew(in, r);
}

// The names compare as an ordered list: the same names in another order make two elements unequal.
// The order carries meaning, since the placement takes the first name of a cut element as the one
// to join.
bool operator==(const StreamingClass_A2L_ODT_ELEMENT& a, const StreamingClass_A2L_ODT_ELEMENT& b)
{
    return a.element_number == b.element_number && a.size == b.size && a.address_extension == b.address_extension
           && a.address == b.address && a.names == b.names && a.split == b.split && a.split_offset == b.split_offset;
}

bool operator!=(const StreamingClass_A2L_ODT_ELEMENT& a, const StreamingClass_A2L_ODT_ELEMENT& b)
{
    return !(a == b);
}

// ---- ODT ----

StreamingClass_A2L_ODT::~StreamingClass_A2L_ODT()
{
    recordframe::deleteAll(elements);
}

int StreamingClass_A2L_ODT::get_free_bytes(int odtSize) const
{
    int used = 0;
    // A null entry takes no bytes. With an ODT size of 7, elements of 4 and 2 bytes leave 1;
    // elements of 4 and 4 bytes would give -1 and are reported as 0.
    for (const StreamingClass_A2L_ODT_ELEMENT* e : elements)
        used += e ? e->size : 0;
    return odtSize - used > 0 ? odtSize - used : 0;
}

void StreamingClass_A2L_ODT::set_elements(const QList<StreamingClass_A2L_ODT_ELEMENT*>& list)
{
    if (list == elements)
        return;
    // The new list is in place before anything is deleted, so an element present in both lists
    // survives and its pointer stays valid. Pointers that appear only in the old list dangle
    // afterwards.
    QList<StreamingClass_A2L_ODT_ELEMENT*> old;
    old.swap(elements);
    elements = list;
    for (StreamingClass_A2L_ODT_ELEMENT* e : old) {
        if (!elements.contains(e))
            delete e;
    }
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_ODT& r)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_ODT::kFormatVersion, [&](QDataStream& s) {
        s << r.pid << r.odt_number;
        recordframe::writePtrList(s, r.elements);
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_ODT& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> r.pid >> r.odt_number;
        recordframe::readPtrList(s, r.elements);
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_ODT*& r)
{
    return recordframe::readNew(in, r);
}

// Derived numbers count as well: two ODTs with equal elements but different pid or odt_number are
// unequal.
bool operator==(const StreamingClass_A2L_ODT& a, const StreamingClass_A2L_ODT& b)
{
    return a.pid == b.pid && a.odt_number == b.odt_number && equalRecordLists(a.elements, b.elements);
}

bool operator!=(const StreamingClass_A2L_ODT& a, const StreamingClass_A2L_ODT& b)
{
    return !(a == b);
}

// ---- DAQ list ----

StreamingClass_A2L_DAQ::~StreamingClass_A2L_DAQ()
{
    recordframe::deleteAll(odts);
}

quint16 StreamingClass_A2L_DAQ::get_byte_capacity() const
{
    // The factors are made unsigned because two quint16 values would be promoted to int, where a
    // large product can overflow. The result keeps the low 16 bits: 10 ODTs of 7 bytes give 70,
    // but 300 of 255 bytes give 76500 - 65536 = 10964.
    return quint16(unsigned(max_odt) * unsigned(odt_size));
}

int StreamingClass_A2L_DAQ::get_assigned_bytes() const
{
    int sum = 0;
    for (const StreamingClass_A2L_ODT* odt : odts) {
        if (!odt)
            continue;
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements)
            sum += e ? e->size : 0;
    }
    return sum;
}

quint8 StreamingClass_A2L_DAQ::get_max_free_bytes_in_odts() const
{
    quint8 best = 0;
    for (const StreamingClass_A2L_ODT* odt : odts) {
        // The 8-bit cast is the same one the placement applies when it looks for room, so both see
        // the same figure: 300 free bytes count as 44 and 256 as 0.
        const quint8 free = odt ? quint8(odt->get_free_bytes(odt_size)) : 0;
        if (free > best)
            best = free;
    }
    return best;
}

int StreamingClass_A2L_DAQ::get_max_free_block() const
{
    // An ODT still to be opened offers its full odt_size, without the 8-bit cast of the other
    // branch. Null entries count as opened ODTs here.
    if (odts.size() < int(max_odt))
        return odt_size;
    return get_max_free_bytes_in_odts();
}

int StreamingClass_A2L_DAQ::get_free_bytes_in_odts() const
{
    int sum = 0;
    for (const StreamingClass_A2L_ODT* odt : odts)
        sum += odt ? quint8(odt->get_free_bytes(odt_size)) : 0;
    return sum;
}

int StreamingClass_A2L_DAQ::get_free_bytes() const
{
    int free = get_free_bytes_in_odts();
    // With more ODTs than max_odt the difference would be negative and wrap as unsigned, hence the
    // check. For max_odt 4, odt_size 7 and two ODTs with 2 and 0 bytes free, the result is 2 + 2 *
    // 7 = 16.
    if (int(max_odt) > odts.size())
        free += quint16(unsigned(int(max_odt) - odts.size()) * unsigned(odt_size));
    return free;
}

int StreamingClass_A2L_DAQ::get_used_bytes() const
{
    // Derived from the free bytes, not from the elements: in the example of get_free_bytes, 28 -
    // 16 = 12. A null ODT has no free bytes and so counts as fully used, whereas
    // get_assigned_bytes skips it.
    return int(get_byte_capacity()) - get_free_bytes();
}

int StreamingClass_A2L_DAQ::get_element_offset(int odtIndex, int elementIndex) const
{
    if (odtIndex < 0 || odtIndex >= odts.size() || !odts[odtIndex])
        return 0;
    const QList<StreamingClass_A2L_ODT_ELEMENT*>& elements = odts[odtIndex]->elements;
    // Element sizes of 2, 4 and 1 give offset 6 for index 2. A result of 0 does not tell a valid
    // first element from a bad index, so callers that care must check the index themselves.
    if (elementIndex <= 0 || elementIndex >= elements.size())
        return 0;
    int offset = 0;
    for (int i = 0; i < elementIndex; ++i)
        offset += elements[i] ? elements[i]->size : 0;
    return offset;
}

bool StreamingClass_A2L_DAQ::contains_measurement(const StreamingClass_A2L_MEASUREMENT& measurement) const
{
    // Converted to the types the elements store, as add_measurement does when it creates them; a
    // high address that became negative there still compares equal. For a cut measurement the
    // match comes from its first part, which alone lies at the measurement's own address.
    const qint32 address = qint32(measurement.ecu_address);
    const quint8 extension = quint8(measurement.ecu_address_extension);
    for (const StreamingClass_A2L_ODT* odt : odts) {
        if (!odt)
            continue;
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements) {
            if (e && e->address == address && e->address_extension == extension
                && e->names.contains(measurement.name, Qt::CaseSensitive))
                return true;
        }
    }
    return false;
}

bool StreamingClass_A2L_DAQ::contains_address(qint32 address, quint8 addressExtension) const
{
    for (const StreamingClass_A2L_ODT* odt : odts) {
        if (!odt)
            continue;
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements) {
            // Only the start address of an element counts: an address inside a longer element is
            // not found, and the names play no part.
            if (e && e->address == address && e->address_extension == addressExtension)
                return true;
        }
    }
    return false;
}

void StreamingClass_A2L_DAQ::set_odts(const QList<StreamingClass_A2L_ODT*>& list)
{
    if (list == odts)
        return;
    // An ODT that stays in the new list is kept, whatever else goes.
    QList<StreamingClass_A2L_ODT*> old;
    old.swap(odts);
    odts = list;
    for (StreamingClass_A2L_ODT* odt : old) {
        if (!odts.contains(odt))
            delete odt;
    }
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_DAQ& r)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_DAQ::kFormatVersion, [&](QDataStream& s) {
        s << r.name << r.period_unit << r.period_rate << r.daq_number << r.max_odt << r.can_id << r.event_channel
          << r.first_pid;
        // The ODT list is written before odt_size because the reader expects the size last, and
        // only from version 2 on. A field added later has to go after it, with a higher version.
        recordframe::writePtrList(s, r.odts);
        s << r.odt_size;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_DAQ& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 version) {
        s >> r.name >> r.period_unit >> r.period_rate >> r.daq_number >> r.max_odt >> r.can_id >> r.event_channel
            >> r.first_pid;
        recordframe::readPtrList(s, r.odts);
        if (version >= 2)
            s >> r.odt_size;
        else
            r.odt_size = StreamingClass_A2L_DAQ::kOdtSizeBeforeVersion2;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_DAQ*& r)
{
    return recordframe::readNew(in, r);
}

bool operator==(const StreamingClass_A2L_DAQ& a, const StreamingClass_A2L_DAQ& b)
{
    // The ODT counts are compared before the lists, so that lists of different length are told
    // apart without comparing any elements.
    return a.name == b.name && a.period_unit == b.period_unit && a.period_rate == b.period_rate
           && a.daq_number == b.daq_number && a.max_odt == b.max_odt && a.can_id == b.can_id
           && a.event_channel == b.event_channel && a.first_pid == b.first_pid && a.odts.size() == b.odts.size()
           && a.odt_size == b.odt_size && equalRecordLists(a.odts, b.odts);
}

bool operator!=(const StreamingClass_A2L_DAQ& a, const StreamingClass_A2L_DAQ& b)
{
    return !(a == b);
}

// ---- raster or event ----

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_RASTER_EVENT& r)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_RASTER_EVENT::kFormatVersion, [&](QDataStream& s) {
        s << r.name << r.short_name << r.channel << r.period_unit << r.period_rate;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_RASTER_EVENT& r)
{
    // The version is ignored because there is a single field layout; the order here must stay that
    // of the write operator.
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> r.name >> r.short_name >> r.channel >> r.period_unit >> r.period_rate;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_RASTER_EVENT*& r)
{
    return recordframe::readNew(in, r);
}

bool operator==(const StreamingClass_A2L_RASTER_EVENT& a, const StreamingClass_A2L_RASTER_EVENT& b)
{
    return a.name == b.name && a.short_name == b.short_name && a.channel == b.channel && a.period_unit == b.period_unit
           && a.period_rate == b.period_rate;
}

bool operator!=(const StreamingClass_A2L_RASTER_EVENT& a, const StreamingClass_A2L_RASTER_EVENT& b)
{
    return !(a == b);
}
