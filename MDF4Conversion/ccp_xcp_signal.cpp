/*
 * Matches DTOs to one measurement and reads its value, directly from the payload or from a
 * container that gathers the pieces of a split one. The calls go in pairs: when processMessage
 * returns true, one of the typed getters fetches the value. For a split signal that getter also
 * empties the container, so it must run once per completed value and before the next DTO is
 * processed. The container has to be sized to the value beforehand, since nothing in the signal's
 * own methods does it.
 */
#include "ccp_xcp_signal.h"

#include "a2l_measurement_extract.h"
#include "streamingclass_a2l_measurement.h"

#include <QDebug>

#include <algorithm>

void CCP_XCP_Splitted_Byte_Container::resize(uint8_t n)
{
    // Drops any bytes collected so far, while reset keeps the length and clears only contents and
    // marks.
    bytes.assign(n, 0);
    status.assign(n, 0);
    size = n;
}

void CCP_XCP_Splitted_Byte_Container::reset()
{
    std::fill(bytes.begin(), bytes.end(), uint8_t(0));
    std::fill(status.begin(), status.end(), uint8_t(0));
}

uint8_t CCP_XCP_Splitted_Byte_Container::addReceivedByte(uint8_t position, const uint8_t* source, uint8_t count)
{
    uint8_t result = 0;
    // A part reaching past the value can only come from an inconsistent configuration: its bytes are ignored.
    if (count > 0 && size_t(position) + count <= bytes.size()) {
        // Marks are checked before any is set, so only bytes from earlier calls count as repeated.
        // Repeated bytes are still stored, and the newer ones win.
        for (size_t i = position; i < size_t(position) + count; ++i) {
            if (status[i] == 1) {
                qWarning() << "CCP_XCP_Splitted_Byte_Container::addReceivedByte -> This byte"
                           << int(source[i - position]) << "at pos:" << i << "was already received!";
                result = Repeated;
            }
        }
        for (size_t i = position; i < size_t(position) + count; ++i) {
            status[i] = 1;
            bytes[i] = source[i - position];
        }
    }
    // Looks at the whole container, not just this part. An empty container counts as complete,
    // because all_of is true for an empty range, hence the need to size it first. Repeated bytes
    // that leave a gap return 4 | 2 = 6.
    const bool complete = std::all_of(status.begin(), status.end(), [](uint8_t s) { return s == 1; });
    return uint8_t(result | (complete ? Complete : Incomplete));
}

void CCP_XCP_Splitted_Byte_Container::dump() const
{
    qDebug().noquote() << QString(24, QLatin1Char('+'));
    qDebug() << "Container Size: " << size;
    for (size_t i = 0; i < size && i < bytes.size(); ++i)
        qDebug("Idx: %d | Byte: %#02x | Status: %d", int(i), bytes[i], status[i]);
    qDebug().noquote() << QString(24, QLatin1Char('+'));
}

CCP_XCP_Signal::CCP_XCP_Signal(uint8_t interfaceKind) : interfaceKind(interfaceKind) {}

// The byte container is left out of the list and so starts empty; a copy of a split signal needs
// its container resized before use. A new member has to be added here and in the assignment
// operator.
CCP_XCP_Signal::CCP_XCP_Signal(const CCP_XCP_Signal& other)
    : canId(other.canId), splitted(other.splitted), interfaceKind(other.interfaceKind), parts(other.parts),
      daq(other.daq), measurement(other.measurement), compuMethod(other.compuMethod),
      conversionType(other.conversionType)
{
}

CCP_XCP_Signal& CCP_XCP_Signal::operator=(const CCP_XCP_Signal& other)
{
    // Without this test, assigning a signal to itself would throw away the bytes collected so far.
    if (this != &other) {
        canId = other.canId;
        splitted = other.splitted;
        interfaceKind = other.interfaceKind;
        parts = other.parts;
        daq = other.daq;
        measurement = other.measurement;
        compuMethod = other.compuMethod;
        conversionType = other.conversionType;
        byteContainer = CCP_XCP_Splitted_Byte_Container();
    }
    return *this;
}

bool CCP_XCP_Signal::interfaceMatches(const StdLogEntry* entry) const
{
    switch (interfaceKind) {
    case Can: {
        const uint32_t id = canIdentifierValue(entry->identifier);
        // Bit 31 only marks the identifier as 29 bits long and is stripped for the comparison:
        // 0x98DA0001 compares as 0x18DA0001.
        const uint32_t own = (canId & 0x80000000u) ? canId & 0x1FFFFFFFu : canId;
        return id == own && entry->headerByte2 == 8;
    }
    case Ethernet:
        // Nothing in the entry is compared for Ethernet, which leaves the PID as the only filter.
        return true;
    default:
        return false;
    }
}

bool CCP_XCP_Signal::matchesEntry(const StdLogEntry* entry) const
{
    if (!interfaceMatches(entry) || entry->payload.empty())
        return false;
    const uint8_t pid = entry->payload[0];
    return std::any_of(parts.begin(), parts.end(), [pid](const CCP_XCP_Signal_Part& p) { return p.pid == pid; });
}

uint32_t CCP_XCP_Signal::payloadNeed() const
{
    uint32_t need = 1;
    for (const CCP_XCP_Signal_Part& p : parts) {
        // A whole measurement is read at the width of its data type, a split one by the length of
        // each part. A 2-byte type at offset 3 needs 1 + 3 + 2 = 6 bytes; without parts the PID
        // alone is needed.
        const uint32_t width =
            splitted || !measurement ? p.length : uint32_t(a2lDataTypeSize(measurement->data_type, 1));
        need = std::max(need, 1u + p.offset + width);
    }
    return need;
}

bool CCP_XCP_Signal::processMessage(const StdLogEntry* entry)
{
    if (!interfaceMatches(entry) || entry->payload.empty())
        return false;
    const uint8_t pid = entry->payload[0];
    for (const CCP_XCP_Signal_Part& p : parts) {
        if (p.pid != pid)
            continue;
        // The payload's length is not checked for a whole measurement; payloadNeed tells how long
        // it must be.
        if (!splitted)
            return true;
        // Parts whose bytes the DTO does not hold store nothing.
        if (size_t(1) + p.offset + p.length > entry->payload.size())
            continue;
        // The loop goes on after an incomplete part, since one ODT may hold several parts of the
        // measurement under the same PID. If the DTO with the last part is lost, the next round
        // overwrites the earlier parts, reported as repeated, and the value completes when the
        // last part arrives.
        const uint8_t flags = byteContainer.addReceivedByte(p.position, entry->payloadData() + 1 + p.offset, p.length);
        if (flags & CCP_XCP_Splitted_Byte_Container::Repeated)
            qWarning() << "Measurement:" << (measurement ? measurement->name : QString()) << " - Inconsistent data?!";
        if (flags & CCP_XCP_Splitted_Byte_Container::Complete)
            return true;
    }
    return false;
}

bool CCP_XCP_Signal::hasAllParts() const
{
    uint8_t sum = 0;
    for (const CCP_XCP_Signal_Part& p : parts)
        sum = uint8_t(sum + p.length);
    // Only lengths are added, positions are not looked at: parts of 1 and 3 bytes make up a 4-byte
    // type. Without a measurement the answer is false.
    return measurement && int32_t(sum) == a2lDataTypeSize(measurement->data_type, 1);
}

template <class T, class Read>
T CCP_XCP_Signal::value(const uint8_t* payload, int32_t size, Read read)
{
    if (splitted) {
        // The payload arguments are ignored for a split signal. The reset clears the marks so that
        // the next round is not taken for repeated bytes; a second getter call would read zeros.
        const T v = read(byteContainer.data(), int32_t(byteContainer.bytes.size()), uint8_t(0)).value;
        byteContainer.reset();
        return v;
    }
    if (parts.empty())
        return T(0);
    // Offsets beyond 8 bits are read where they are: the readers take the payload from the element on.
    const uint32_t at = 1u + parts.front().offset;
    if (at > uint32_t(size))
        return T(0);
    return read(payload + at, size - int32_t(at), uint8_t(0)).value;
}

uint64_t CCP_XCP_Signal::getU64Value(const uint8_t* payload, int32_t size)
{
    return value<uint64_t>(payload, size, [this](const uint8_t* d, int32_t n, uint8_t o) {
        return extractMeasurementU64(d, n, o, measurement);
    });
}

int64_t CCP_XCP_Signal::getI64Value(const uint8_t* payload, int32_t size)
{
    return value<int64_t>(payload, size, [this](const uint8_t* d, int32_t n, uint8_t o) {
        return extractMeasurementI64(d, n, o, measurement);
    });
}

float CCP_XCP_Signal::getFloatValue(const uint8_t* payload, int32_t size)
{
    return value<float>(payload, size, [this](const uint8_t* d, int32_t n, uint8_t o) {
        return extractMeasurementFloat(d, n, o, measurement);
    });
}

double CCP_XCP_Signal::getDoubleValue(const uint8_t* payload, int32_t size)
{
    return value<double>(payload, size, [this](const uint8_t* d, int32_t n, uint8_t o) {
        return extractMeasurementDouble(d, n, o, measurement);
    });
}

void CCP_XCP_Signal::dump() const
{
    qDebug().noquote() << QString(37, QLatin1Char('#'));
    qDebug() << "Measurement: " << (measurement ? measurement->name : QString());
    for (const CCP_XCP_Signal_Part& p : parts) {
        qDebug().noquote() << QString(14, QLatin1Char('-'));
        qDebug() << "PID: " << p.pid;
        qDebug() << "Len: " << p.length;
        // This is the offset within the ODT's data, not the part's position in the value.
        qDebug() << "Pos: " << p.offset;
    }
    qDebug() << "Conversion Ref:" << (measurement ? measurement->conversion : QString());
    qDebug() << "Conversion Type:" << conversionType;
    qDebug().noquote() << QString(37, QLatin1Char('#'));
}
