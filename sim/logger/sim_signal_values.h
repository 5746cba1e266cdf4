#pragma once
// The values the simulated logger puts into the frames of DBC messages and DAQ lists: each signal and each
// measurement with a declared range sweeps that range up and down, so that what the program decodes can be
// seen to be right (an engine speed between 0 and 8000 rpm, not 65535). Without a range the raw value counts
// the frames sent, as a counter in every byte did before.
#include <QByteArray>
#include <QHash>
#include <QList>

#include <cstdint>

class StreamingClass_A2L_COMPU_METHOD;
class StreamingClass_A2L_MEASUREMENT;
class StreamingClass_A2L_Module;
class StreamingClass_A2L_ODT_ELEMENT;
class StreamingClass_DBC_Signal;

namespace simvalues {

// Where the n-th value lies in its range: 0 to 1 and back in 64 steps.
double sweep(uint32_t n);

// Writes the low `bitLength` bits of `raw` into the signal's bits, the DBC way: `startBit` is the least
// significant bit for Intel (byte order 1) and the most significant one for Motorola (byte order 0). Bits
// outside the `size` bytes are left out.
void insertBits(uint8_t* data, int size, int startBit, int bitLength, int byteOrder, uint64_t raw);

// Whether the signal declares a range its values can sweep.
bool hasRange(const StreamingClass_DBC_Signal& s);
// The raw value of a DBC signal in the n-th frame of its message: inside its range; without one, n.
uint64_t dbcRaw(const StreamingClass_DBC_Signal& s, uint32_t n);

// The data bytes of the n-th frame of a DBC message whose signals (of one channel) are `signalsOfMessage`,
// `length` bytes long: every byte holds n, then each signal with a range gets its value, a multiplexed one
// only while the message's multiplexor selects it (the multiplexor steps through the values its configured
// signals use).
QByteArray dbcMessageData(const QList<const StreamingClass_DBC_Signal*>& signalsOfMessage, int length, uint32_t n);

// The bytes of a measurement as its ECU sends them (its data type's size, in its byte order) for the n-th
// transfer: a value inside its limits as the program converts it. Empty when the measurement declares no
// range, or no raw value converts into it.
QByteArray measurementBytes(const StreamingClass_A2L_MEASUREMENT& m, const StreamingClass_A2L_COMPU_METHOD* method,
                            uint32_t n);

// The bytes of the measurement a DAQ list's ODT element carries (its first name that the module holds), for
// the n-th transfer: measurementBytes computed once per element and step, so that transfers cost a look-up.
// Empty for an element of no known measurement, or of one without a range. clear() whenever the
// configuration may have changed: the elements are the configuration's.
class ElementValues {
public:
    const QByteArray& bytes(const StreamingClass_A2L_ODT_ELEMENT& element, const StreamingClass_A2L_Module& module,
                            uint32_t n);
    void clear() { cache.clear(); }

private:
    QHash<const StreamingClass_A2L_ODT_ELEMENT*, QList<QByteArray>> cache;
};

} // namespace simvalues
