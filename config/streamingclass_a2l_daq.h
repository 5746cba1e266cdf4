#pragma once
// How the measurements of one CCP/XCP slave are packed into data transfer objects: a DAQ list is a set
// of ODTs sent on one raster or event, an ODT is one data transfer object (identified by its PID), an
// ODT element is one run of bytes at one ECU address. Each parent owns the children in its list and
// deletes them when it is destroyed or its list is replaced; these records are not copied by value
// (copy them through their blob, recordframe::deepCopy).
//
// Numbers (daq_number, odt_number, pid, element_number) are derived: stale after every change of the
// layout until the configuration record numbers the DAQ lists again. GUI thread only.
#include <QDataStream>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class StreamingClass_A2L_CFG;
class StreamingClass_A2L_MEASUREMENT;

class StreamingClass_A2L_ODT_ELEMENT {
public:
    static constexpr qint32 kFormatVersion = 2;

    quint8 element_number = 0;
    quint8 size = 1;
    quint8 address_extension = 0;
    qint32 address = 0;
    QStringList names; // measurements that take their value from this element
    quint8 split = 0;  // 1: one byte of a measurement cut into one-byte elements
    quint8 split_offset = 0;
};

class StreamingClass_A2L_ODT {
public:
    static constexpr qint32 kFormatVersion = 1;

    StreamingClass_A2L_ODT() = default;
    StreamingClass_A2L_ODT(const StreamingClass_A2L_ODT&) = delete;
    StreamingClass_A2L_ODT& operator=(const StreamingClass_A2L_ODT&) = delete;
    ~StreamingClass_A2L_ODT();

    // The ODT size minus the bytes of the elements, never below 0.
    int get_free_bytes(int odtSize) const;
    // Deletes the current elements, then owns the given ones.
    void set_elements(const QList<StreamingClass_A2L_ODT_ELEMENT*>& list);

    quint8 pid = 0;
    quint8 odt_number = 0;
    QList<StreamingClass_A2L_ODT_ELEMENT*> elements; // owned, in the order their bytes follow the PID
};

class StreamingClass_A2L_DAQ {
public:
    static constexpr qint32 kFormatVersion = 2;
    static constexpr quint16 kOdtSizeBeforeVersion2 = 7; // CAN: 8 data bytes less the PID

    StreamingClass_A2L_DAQ() = default;
    StreamingClass_A2L_DAQ(const StreamingClass_A2L_DAQ&) = delete;
    StreamingClass_A2L_DAQ& operator=(const StreamingClass_A2L_DAQ&) = delete;
    ~StreamingClass_A2L_DAQ();

    int get_odt_count() const { return odts.size(); }
    quint16 get_odt_size() const { return odt_size; }
    void set_odt_size(quint16 size) { odt_size = size; }
    quint8 get_overload_state() const { return overload_state; }
    void set_overload_state(quint8 state) { overload_state = state; }

    // max_odt times odt_size, modulo 65536.
    quint16 get_byte_capacity() const;
    // Bytes of every element of every ODT.
    int get_assigned_bytes() const;
    // Largest free byte count among the ODTs (each taken as 8 bits), 0 without ODTs.
    quint8 get_max_free_bytes_in_odts() const;
    // A whole ODT while another may still be opened, else the largest free count among the ODTs.
    int get_max_free_block() const;
    // Sum of the free byte counts of the ODTs.
    int get_free_bytes_in_odts() const;
    // Free bytes in the ODTs plus the room of the ODTs still to be opened.
    int get_free_bytes() const;
    int get_used_bytes() const;
    // Bytes before the element in its ODT; 0 for indexes out of range and for element 0.
    int get_element_offset(int odtIndex, int elementIndex) const;
    bool contains_measurement(const StreamingClass_A2L_MEASUREMENT& measurement) const;
    bool contains_address(qint32 address, quint8 addressExtension) const;
    // Deletes every current ODT with its elements, then owns the given ones.
    void set_odts(const QList<StreamingClass_A2L_ODT*>& list);

    // Placing measurements into ODTs; defined with the placement (streamingclass_a2l_daq_placement.cpp).
    bool add_measurement(const StreamingClass_A2L_CFG& cfg, quint8 strategy,
                         const StreamingClass_A2L_MEASUREMENT& measurement);
    bool remove_measurement(const StreamingClass_A2L_MEASUREMENT& measurement);
    void resort_odts();

    QString name = QLatin1String("");
    qint16 period_unit = 1;
    qint32 period_rate = 1;
    quint16 daq_number = 0;
    quint16 max_odt = 0;
    quint16 odt_size = kOdtSizeBeforeVersion2; // every creator sets it
    qint32 can_id = 0;
    quint8 event_channel = 0;
    quint8 first_pid = 0;
    quint8 overload_state = 0;           // live state: never streamed, never compared
    QList<StreamingClass_A2L_ODT*> odts; // owned, in transmission order
};

class StreamingClass_A2L_RASTER_EVENT {
public:
    static constexpr qint32 kFormatVersion = 1;

    QString name = QLatin1String("");
    QString short_name = QLatin1String("");
    quint8 channel = 0;
    qint16 period_unit = 0;
    qint32 period_rate = 0;
};

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_ODT_ELEMENT& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_ODT_ELEMENT& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_ODT_ELEMENT*& r);
QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_ODT& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_ODT& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_ODT*& r);
QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_DAQ& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_DAQ& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_DAQ*& r);
QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_RASTER_EVENT& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_RASTER_EVENT& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_RASTER_EVENT*& r);

bool operator==(const StreamingClass_A2L_ODT_ELEMENT& a, const StreamingClass_A2L_ODT_ELEMENT& b);
bool operator!=(const StreamingClass_A2L_ODT_ELEMENT& a, const StreamingClass_A2L_ODT_ELEMENT& b);
bool operator==(const StreamingClass_A2L_ODT& a, const StreamingClass_A2L_ODT& b);
bool operator!=(const StreamingClass_A2L_ODT& a, const StreamingClass_A2L_ODT& b);
// overload_state takes no part.
bool operator==(const StreamingClass_A2L_DAQ& a, const StreamingClass_A2L_DAQ& b);
bool operator!=(const StreamingClass_A2L_DAQ& a, const StreamingClass_A2L_DAQ& b);
bool operator==(const StreamingClass_A2L_RASTER_EVENT& a, const StreamingClass_A2L_RASTER_EVENT& b);
bool operator!=(const StreamingClass_A2L_RASTER_EVENT& a, const StreamingClass_A2L_RASTER_EVENT& b);

// Pairwise equality of two pointer lists (same length, equal records; two null entries are equal).
template <typename R>
bool equalRecordLists(const QList<R*>& a, const QList<R*>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        if (!a[i] || !b[i] || *a[i] != *b[i])
            return false;
    }
    return true;
}
