#pragma once
#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

// Packet-sniffing info records that the logger sends while port mirroring runs, in live-data frames of type
// 0x0D, subtype 3. The record starts at entry byte 8 with its kind: 0 sniffer status, 1 sniffer error,
// 2 sniffed packet, 3 generic message. Multi-byte fields are little-endian; serialised records are padded with
// 0xFE to a multiple of 4.
namespace PcapSniffing {

class PcapNfoContainer {
public:
    explicit PcapNfoContainer(uint8_t kind = 0) : nfoType(kind) {}
    virtual ~PcapNfoContainer() = default;

    virtual void serialize(std::vector<uint8_t>& out);
    virtual uint32_t getMinSize() const { return 1; }
    virtual QByteArray toString() const;

    uint8_t nfoType;

protected:
    static void pad(std::vector<uint8_t>& out);
};

class PcapNfoContainerStatus : public PcapNfoContainer {
public:
    using PcapNfoContainer::PcapNfoContainer;
    void serialize(std::vector<uint8_t>& out) override;
    uint32_t getMinSize() const override { return 10; }
    QByteArray toString() const override;

    uint8_t snifferState = 0;
    uint64_t capturedPackets = 0;
};

class PcapNfoContainerErr : public PcapNfoContainer {
public:
    using PcapNfoContainer::PcapNfoContainer;
    void serialize(std::vector<uint8_t>& out) override;
    uint32_t getMinSize() const override { return 10; }
    QByteArray toString() const override;

    uint8_t errCode = 0;
};

class PcapNfoContainerPacket : public PcapNfoContainer {
public:
    using PcapNfoContainer::PcapNfoContainer;
    void serialize(std::vector<uint8_t>& out) override;
    uint32_t getMinSize() const override { return 29; }
    QByteArray toString() const override;

    std::vector<uint8_t> packetData;
    uint16_t packetLen = 0;
};

class PcapNfoContainerGeneric : public PcapNfoContainer {
public:
    using PcapNfoContainer::PcapNfoContainer;
    // A text longer than 65535 bytes is cut to 65535 ending in ".." (and kept so), so that the length field
    // always matches the text that follows it.
    void serialize(std::vector<uint8_t>& out) override;
    uint32_t getMinSize() const override { return 5; }
    QByteArray toString() const override;

    uint8_t severity = 0;
    QByteArray text;
};

} // namespace PcapSniffing

// Parses the sniffing info record of an entry (the live-data frame from its 0xAA on, `len` bytes: the frame and
// four bytes more). Returns null for an empty record or a kind other than 0 to 3.
std::unique_ptr<PcapSniffing::PcapNfoContainer> getPcapNfo(const uint8_t* rldEntryStart, uint32_t len);
