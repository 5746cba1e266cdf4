#pragma once
#include "hsfzframe.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

// Tunnelling info records that the logger sends while OEM tunnelling (HSFZ) runs, in live-data frames of type
// 0x0D, subtype 2. The record starts at entry byte 8 with its kind: 0 status, 1 VIN, 2 TCP error, 3 generic.
// Multi-byte fields are little-endian. A record shorter than its kind's minimum keeps its fields at their
// defaults; lengths inside a record are followed only when they stay within the record.
// Display text of a logger code for the info records of both families: a code without a row in its table
// reads "Unknown: " and the code as `shown` (the byte as it travelled).
template <typename Table, typename Key>
QByteArray infoCodeText(const Table& table, Key key, unsigned shown)
{
    if (const char* t = table.lookup(key))
        return QByteArray(t);
    return QByteArray("Unknown: ") + QByteArray::number(shown);
}

class TunnelinNfoContainer {
public:
    explicit TunnelinNfoContainer(uint8_t kind = 0) : nfoType(kind) {}
    virtual ~TunnelinNfoContainer() = default;

    // Replaces `out` by the record's bytes, padded with 0x00 to a multiple of 4 (the base: its kind byte only).
    virtual void serialize(std::vector<uint8_t>& out);
    virtual uint32_t getMinSize() const { return 1; }
    virtual QByteArray toString() const;

    uint8_t nfoType;

protected:
    static void pad(std::vector<uint8_t>& out);
};

class TunnelinNfoContainerStatus : public TunnelinNfoContainer {
public:
    using TunnelinNfoContainer::TunnelinNfoContainer;
    void serialize(std::vector<uint8_t>& out) override;
    uint32_t getMinSize() const override { return 3; }
    QByteArray toString() const override;

    uint8_t runState = 0;
    uint8_t actState = 0;
};

class TunnelinNfoContainerVin : public TunnelinNfoContainer {
public:
    using TunnelinNfoContainer::TunnelinNfoContainer;
    // A VIN longer than 255 bytes is cut to 255 ending in ".." (and kept so).
    void serialize(std::vector<uint8_t>& out) override;
    uint32_t getMinSize() const override { return 18; }
    QByteArray toString() const override { return vin; }

    QByteArray vin;
};

class TunnelinNfoContainerTCPErr : public TunnelinNfoContainer {
public:
    using TunnelinNfoContainer::TunnelinNfoContainer;
    void serialize(std::vector<uint8_t>& out) override;
    uint32_t getMinSize() const override { return 146; }
    QByteArray toString() const override;

    uint8_t errCode = 0;
    HsfzFrame lastRequest;
    HsfzFrame lastResponse;
};

class TunnelinNfoContainerGeneric : public TunnelinNfoContainer {
public:
    using TunnelinNfoContainer::TunnelinNfoContainer;
    // A text longer than 65535 bytes is cut to 65535 ending in ".." (and kept so).
    void serialize(std::vector<uint8_t>& out) override;
    uint32_t getMinSize() const override { return 5; }
    QByteArray toString() const override;

    uint8_t severity = 0;
    QByteArray text;
};

// Parses the tunnelling info record of an entry (the live-data frame from its 0xAA on, `len` bytes: the frame
// and four bytes more). Returns null for a kind other than 0 to 3.
std::unique_ptr<TunnelinNfoContainer> getTunnelinNfo(const uint8_t* rldEntryStart, uint32_t len);

// The number of info-record bytes an entry really holds: the frame's record less its 4-byte header, never more
// than the entry.
uint32_t infoRecordLength(const uint8_t* rldEntryStart, uint32_t len);
