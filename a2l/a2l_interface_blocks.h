#pragma once
#include "block.h"

#include <vector>

// The block keyword classes of the interface data that IF_DATA reads into its sub-blocks: the XCP section
// (protocol layer, DAQ with its events, DAQ lists and time stamps, the transports on CAN, UDP and TCP) and the
// CCP section (sources with their DAQ-list blob, rasters, transport blob). Each follows the block protocol of
// Block; its BlockClass (in a2l_interface_blocks.cpp) holds where it departs from the common form. Each is
// named by its keyword, and the import finds the values under the names of its grammar entry. The file's A2ML
// may extend interface data: each of these passes over a keyword or block it does not know, with a warning.

// --- XCP ----------------------------------------------------------------------------------------------------

// Version, time-outs, packet sizes, byte order and granularity; optional commands and communication modes.
// The occurrence table decides before the factory map, and vendor blocks are passed over.
class PROTOCOL_LAYER final : public Block {
public:
    explicit PROTOCOL_LAYER(Node* parent);
    static const BlockClass info;
};

// The data acquisition: limits and types, the events, the predefined DAQ lists, the time stamp, and the six
// flag words (NO_OVERLOAD_INDICATION ...), each met kept as a parameter of its own name with the value IS_SET
// (after the fixed parameters, in the order met). Vendor blocks are passed over.
class DAQ final : public Block {
public:
    explicit DAQ(Node* parent);
    static const BlockClass info;

    const char* parameterByName(std::string_view name) const override;
    A2lParameterMap parameterMap() const override;
    const char* parameterValue(std::string_view name) const override;

protected:
    void addFlag(const char* flag) override;

private:
    // The names paired with values: the fixed parameters' then the flags met.
    int pairedCount() const;
    std::string_view nameAt(int i) const;
    const char* valueAt(int i) const;

    std::vector<const char*> flags_;
};

// A predefined DAQ list: its number (the word DAQ taken as well) and its type, ODT limits, first PID and
// fixed event.
class DAQ_LIST final : public Block {
public:
    explicit DAQ_LIST(Node* parent);
    static const BlockClass info;
};

// One event channel: eight fixed parameters (the words DAQ, DAQ_STIM and STIM taken as well), nothing else.
class EVENT final : public Block {
public:
    explicit EVENT(Node* parent);
    static const BlockClass info;
};

// Ticks, size and resolution of the time stamps (the word DAQ taken as well).
class TIMESTAMP_SUPPORTED final : public Block {
public:
    explicit TIMESTAMP_SUPPORTED(Node* parent);
    static const BlockClass info;
};

// The transport on CAN: version, identifiers, bit timing and DAQ options; besides, the fixed CAN ids of DAQ
// lists (DAQ_LIST_CAN_ID blocks) and the CAN FD settings (the CAN_FD block), which the block reads itself.
// The transports of XCP. A transport may hold a PROTOCOL_LAYER or a DAQ of its own (what differs on that
// transport), which the program does not read: each is noted, so that the import can say which one applies.
class XcpTransport : public Block {
public:
    const QList<PassedOverBlock>& ownBlocks() const { return ownBlocks_; }

protected:
    XcpTransport(Node* parent, const BlockClass& cls) : Block(parent, cls) {}
    bool notePassedOver(std::string_view word) override;

private:
    QList<PassedOverBlock> ownBlocks_;
};

class XCP_ON_CAN final : public XcpTransport {
public:
    explicit XCP_ON_CAN(Node* parent);
    static const BlockClass info;

    // A DAQ_LIST_CAN_ID: the DAQ list's number and, for FIXED, its identifier (null for VARIABLE).
    struct DaqListCanId {
        const char* daqList;
        const char* fixedId;
    };
    const std::vector<DaqListCanId>& daqListCanIds() const { return daqListCanIds_; }
    // Each setting of the CAN_FD block as written, its word and its values joined by blanks ("MAX_DLC 64");
    // hasCanFd() tells whether the block is there, even empty.
    const std::vector<const char*>& canFdSettings() const { return canFdSettings_; }
    bool hasCanFd() const { return hasCanFd_; }

protected:
    bool readOwnBlock(std::string_view word) override;

private:
    void readDaqListCanId();
    void readCanFd();
    // Reports what stands in a block this class reads itself (which begins at begin) where something else is
    // expected, and passes over the rest of it.
    void refuseInOwnBlock(const char* block, const A2lLexer::Place& begin, const char* expected, TokenKind found);

    std::vector<DaqListCanId> daqListCanIds_;
    std::vector<const char*> canFdSettings_;
    bool hasCanFd_ = false;
};

// The transports on Ethernet: version, port and the slave's address. Each writes one debug line as it begins
// to read its parameters.
class XCP_ON_UDP_IP final : public XcpTransport {
public:
    explicit XCP_ON_UDP_IP(Node* parent);
    static const BlockClass info;
};

class XCP_ON_TCP_IP final : public XcpTransport {
public:
    explicit XCP_ON_TCP_IP(Node* parent);
    static const BlockClass info;
};

// --- CCP ----------------------------------------------------------------------------------------------------

// A sampling source: name, two periods, its DAQ-list blob (the one child) and a display identifier.
class SOURCE final : public Block {
public:
    explicit SOURCE(Node* parent);
    static const BlockClass info;
};

// The DAQ-list parameters of a source.
class QP_BLOB final : public Block {
public:
    explicit QP_BLOB(Node* parent);
    static const BlockClass info;
};

// A raster (event channel): names, channel number, periods, EXCLUSIVE.
class RASTER final : public Block {
public:
    explicit RASTER(Node* parent);
    static const BlockClass info;
};

// The transport parameters: versions, identifiers, station address, byte order, bit timing and options.
// Vendor blocks are passed over.
class TP_BLOB final : public Block {
public:
    explicit TP_BLOB(Node* parent);
    static const BlockClass info;
};
