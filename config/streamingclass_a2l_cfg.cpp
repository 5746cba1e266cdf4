/*
 * Keeps one slave's settings together with the raster events and DAQ lists it owns. Both list
 * setters go through one helper that deletes what drops out. Copying runs through the same stream
 * operators that store the record, so a field missing from the blob has to be copied by hand.
 * number_daqs_and_odts writes numbers and PIDs into the lists, while check_daq_limits only reads
 * them; its CAN checks depend on transport, which the stream does not carry and which must be set
 * beforehand.
 */
#include "streamingclass_a2l_cfg.h"

#include "streaming_frame.h"

StreamingClass_A2L_CFG::StreamingClass_A2L_CFG()
{
    set_defaults();
}

// Delegates to the default constructor first, so the assignment starts from empty lists and set
// members.
StreamingClass_A2L_CFG::StreamingClass_A2L_CFG(const StreamingClass_A2L_CFG& other) : StreamingClass_A2L_CFG()
{
    *this = other;
}

StreamingClass_A2L_CFG& StreamingClass_A2L_CFG::operator=(const StreamingClass_A2L_CFG& other)
{
    if (this != &other) {
        recordframe::deepCopy(other, *this);
        // The blob carries neither this field nor the next one, so deepCopy leaves both as they
        // were.
        transport = other.transport;
        max_odt_entry_size = other.max_odt_entry_size;
    }
    return *this;
}

StreamingClass_A2L_CFG::~StreamingClass_A2L_CFG()
{
    recordframe::deleteAll(raster_events);
    recordframe::deleteAll(daqs);
}

void StreamingClass_A2L_CFG::set_defaults()
{
    ip_address = QStringLiteral("192.168.20.112");
    port = 8888;
    ccp_version = 0;
    blob_version = 0;
    can_id_send = 0;
    can_id_recv = 0;
    station_address = 0;
    baudrate = 500000;
    sample_point = 75;
    sample_rate = 1;
    btl_cycles = 10;
    sjw = 1;
    address_extension = 0;
    daq_flags = 0;
    // Takes effect only with kDaqFlagExpandedPids in daq_flags, which is cleared here; until then
    // odt_limit gives 127.
    max_pid_expanded = 191;
    assign_strategy = DAQ_ASS_STRAT_NO_SPLIT;
    daq_mode = 0;
    consistency = kConsistencyDaq;
    byte_order = 2;
    optional_cmds.clear();
    max_odt_entry_size = 0;
    recordframe::deleteAll(raster_events);
    recordframe::deleteAll(daqs);
}

namespace {
// Deletes the elements of `owned` that the new list does not hold again, then takes the new list.
template <typename R>
void replaceOwned(QList<R*>& owned, const QList<R*>& list)
{
    // Also needed when a caller passes the member list itself: the swap below would empty `list`
    // as well, and every element would be deleted.
    if (list == owned)
        return;
    QList<R*> old;
    old.swap(owned);
    owned = list;
    // Runs after the new list is in place, because that list decides what survives. With {A, B}
    // replaced by {B, C}, A is deleted, B stays and C is taken over.
    for (R* item : old) {
        if (!owned.contains(item))
            delete item;
    }
}
} // namespace

void StreamingClass_A2L_CFG::set_raster_events(const QList<StreamingClass_A2L_RASTER_EVENT*>& list)
{
    replaceOwned(raster_events, list);
}

void StreamingClass_A2L_CFG::set_daqs(const QList<StreamingClass_A2L_DAQ*>& list)
{
    replaceOwned(daqs, list);
}

// The event stays owned by raster_events; the pointer dangles once that list is reset or replaced
// by one without it.
StreamingClass_A2L_RASTER_EVENT* StreamingClass_A2L_CFG::get_raster_event(const StreamingClass_A2L_DAQ& daq) const
{
    for (StreamingClass_A2L_RASTER_EVENT* ev : raster_events) {
        if (ev && ev->channel == daq.event_channel)
            return ev;
    }
    return nullptr;
}

int StreamingClass_A2L_CFG::get_assigned_bytes() const
{
    int sum = 0;
    // The cast cuts each list's sum to 16 bits before adding: a list of 65540 bytes counts as 4.
    for (const StreamingClass_A2L_DAQ* daq : daqs)
        sum += daq ? quint16(daq->get_assigned_bytes()) : 0;
    return sum;
}

int StreamingClass_A2L_CFG::odt_limit() const
{
    if (daq_flags & kDaqFlagExpandedPids)
        return quint8(max_pid_expanded + 1);
    return kMaxTotalOdts;
}

bool StreamingClass_A2L_CFG::check_daq_limits(QString* errorText) const
{
    bool ok = true;
    QString message;
    // A later failure overwrites the text of an earlier one, so an exceeded ODT total hides a
    // missing CAN-ID.
    auto fail = [&](const QString& text) {
        ok = false;
        message = text;
    };

    if (daqs.isEmpty())
        fail(QStringLiteral("NO DAQ list found"));

    // With any other transport, including the default ACTIVE_A2L_IF_NONE, an empty DAQ list is the
    // only thing refused.
    if (transport == ACTIVE_A2L_IF_CCP_XCP_O_CAN && !daqs.isEmpty()) {
        // A list that carries no measurement sends nothing, so it needs no identifier: a file with more DAQ
        // lists than events leaves the lists beyond them without one.
        const auto used = [](const StreamingClass_A2L_DAQ* daq) {
            for (const StreamingClass_A2L_ODT* odt : daq->odts) {
                if (odt && !odt->elements.isEmpty())
                    return true;
            }
            return false;
        };
        for (const StreamingClass_A2L_DAQ* daq : daqs) {
            if (daq && daq->can_id == 0 && used(daq)) {
                fail(QStringLiteral("CCP / XCP DAQ list %1 without CAN-ID").arg(daq->name));
                // Names the first such list only; the remaining checks still run.
                break;
            }
        }
        // The size also counts null entries and lists without measurements.
        if (daqs.size() > kMaxDaqsPerCan)
            fail(QStringLiteral("Maximum supported DAQs per CAN: %1").arg(kMaxDaqsPerCan));
        int totalOdts = 0;
        for (const StreamingClass_A2L_DAQ* daq : daqs) {
            if (!daq)
                continue;
            totalOdts += daq->get_odt_count();
            if (daq->get_odt_count() > kMaxOdtsPerDaqOnCan)
                fail(QStringLiteral("Maximum supported ODTs per DAQ when using CAN: %1").arg(kMaxOdtsPerDaqOnCan));
        }
        // Both ODT limits matter. With the limit at 127, one list of 128 ODTs passes the check per
        // list but fails the total; with expanded PIDs and a limit of 192, one list of 129 fails
        // only the check per list.
        const int limit = odt_limit();
        if (totalOdts > limit)
            fail(QStringLiteral("Maximum total supported ODTs %1").arg(limit));
    }

    // On success the caller's string is left untouched.
    if (errorText && !ok)
        *errorText = message;
    return ok;
}

bool StreamingClass_A2L_CFG::keeps_daq_numbers() const
{
    if (daq_mode & kDaqModeDynamic)
        return false;
    // Starts below 0 so that a first list numbered 0 counts as rising. Numbers 0, 2, 5 are kept;
    // 0, 0 fails at the second list.
    int previous = -1;
    for (const StreamingClass_A2L_DAQ* daq : daqs) {
        if (!daq || int(daq->daq_number) <= previous)
            return false;
        previous = daq->daq_number;
    }
    return true;
}

void StreamingClass_A2L_CFG::number_daqs_and_odts()
{
    // In this mode PIDs run on across all lists and first_pid is a result. Otherwise first_pid is
    // an input, and each list counts from its own: 10 with three ODTs gives 10, 11, 12.
    const bool absolute = (daq_mode & kDaqModeDynamic) && (daq_mode & kDaqModeXcp);
    // Asked once before the loop, since the loop overwrites the very numbers this test reads.
    const bool ownNumbers = keeps_daq_numbers();
    const quint8 emptyListPid = (daq_flags & kDaqFlagExpandedPids) ? quint8(max_pid_expanded + 1) : quint8(127);
    quint8 runningPid = 0;
    for (int i = 0; i < daqs.size(); ++i) {
        StreamingClass_A2L_DAQ* daq = daqs[i];
        if (!daq)
            continue;
        if (!ownNumbers)
            daq->daq_number = quint16(i);
        // A list without ODTs gets the fixed value and uses up no PID. Without expanded PIDs,
        // lists of 2, 0 and 3 ODTs get first_pid 0, 127 and 2, and the last list's ODTs get 2, 3
        // and 4.
        if (absolute)
            daq->first_pid = daq->odts.isEmpty() ? emptyListPid : runningPid;
        for (int j = 0; j < daq->odts.size(); ++j) {
            StreamingClass_A2L_ODT* odt = daq->odts[j];
            if (!odt)
                continue;
            odt->odt_number = quint8(j);
            if (absolute) {
                odt->pid = runningPid;
                ++runningPid;
            } else {
                odt->pid = quint8(daq->first_pid + j);
            }
            for (int k = 0; k < odt->elements.size(); ++k) {
                if (odt->elements[k])
                    odt->elements[k]->element_number = quint8(k);
            }
        }
    }
}

bool StreamingClass_A2L_CFG::operator==(const StreamingClass_A2L_CFG& o) const
{
    // The sizes are compared before the contents, so lists of different length are settled without
    // looking at their records.
    return ccp_version == o.ccp_version && blob_version == o.blob_version && can_id_send == o.can_id_send
           && can_id_recv == o.can_id_recv && station_address == o.station_address && byte_order == o.byte_order
           && baudrate == o.baudrate && sample_point == o.sample_point && sample_rate == o.sample_rate
           && btl_cycles == o.btl_cycles && sjw == o.sjw && daq_mode == o.daq_mode && consistency == o.consistency
           && address_extension == o.address_extension && assign_strategy == o.assign_strategy
           && optional_cmds == o.optional_cmds && raster_events.size() == o.raster_events.size()
           && daqs.size() == o.daqs.size() && equalRecordLists(raster_events, o.raster_events)
           && equalRecordLists(daqs, o.daqs) && daq_flags == o.daq_flags && max_pid_expanded == o.max_pid_expanded;
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_CFG& r)
{
    // The order of the fields is the format. A new field goes at the end, with kFormatVersion
    // raised and a version branch in operator>> for older blobs.
    return recordframe::writeBlob(out, StreamingClass_A2L_CFG::kFormatVersion, [&](QDataStream& s) {
        s << r.ccp_version << r.blob_version << r.can_id_send << r.can_id_recv << r.station_address << r.byte_order
          << r.baudrate << r.sample_point << r.sample_rate << r.btl_cycles << r.sjw << r.daq_mode << r.consistency
          << r.address_extension << r.assign_strategy;
        recordframe::writeList(s, r.optional_cmds);
        recordframe::writePtrList(s, r.raster_events);
        recordframe::writePtrList(s, r.daqs);
        s << r.port << r.ip_address << r.protocol_version << r.daq_flags << r.max_pid_expanded;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_CFG& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 version) {
        s >> r.ccp_version >> r.blob_version >> r.can_id_send >> r.can_id_recv >> r.station_address >> r.byte_order
            >> r.baudrate >> r.sample_point >> r.sample_rate >> r.btl_cycles >> r.sjw >> r.daq_mode >> r.consistency
            >> r.address_extension >> r.assign_strategy;
        // Read into local lists so that the setters can delete the record's old elements and take
        // over the new ones.
        QList<qint16> commands;
        QList<StreamingClass_A2L_RASTER_EVENT*> events;
        QList<StreamingClass_A2L_DAQ*> daqList;
        recordframe::readList(s, commands);
        recordframe::readPtrList(s, events);
        recordframe::readPtrList(s, daqList);
        r.optional_cmds = commands;
        r.set_raster_events(events);
        r.set_daqs(daqList);
        if (version >= 2) {
            s >> r.port >> r.ip_address >> r.protocol_version;
        } else {
            // What files of the first version mean; not the construction defaults.
            r.port = 1111;
            r.ip_address = QStringLiteral("192.168.2.123");
            r.protocol_version = QStringLiteral("0.0");
        }
        // Set explicitly for older blobs, because the target may be a record in use that still
        // holds other values.
        if (version >= 3) {
            s >> r.daq_flags >> r.max_pid_expanded;
        } else {
            r.daq_flags = 0;
            r.max_pid_expanded = 191;
        }
    });
}
