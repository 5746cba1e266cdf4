#pragma once
#include <cstdint>
#include <memory>

// One tunnelled bus message of the Ethernet port's OEM tunnelling, as a byte-exact copy of its element:
//   0..7 time stamp (u64, big-endian), 8 channel (i8: 0-3 CAN, 4-6 LIN), 9 direction (u8),
//   CAN: 10..13 identifier, 14 data length L (<= 64), 15.. data   (15 + L bytes)
//   LIN: 10 identifier, 11 data length L (<= 8), 12.. data          (12 + L bytes)
// The object owns its buffer unless `borrowed` is set; it cannot be copied, so a buffer has one owner.
class TunnelingMsg {
public:
    // Copies `n` bytes into a buffer of its own (C allocator). When the buffer cannot be allocated the message
    // holds no bytes.
    TunnelingMsg(const uint8_t* bytes, uint32_t n);
    virtual ~TunnelingMsg();

    TunnelingMsg(const TunnelingMsg&) = delete;
    TunnelingMsg& operator=(const TunnelingMsg&) = delete;

    // The element's data bytes inside the buffer; null for the base class.
    virtual const uint8_t* get_data() const { return nullptr; }

    const uint8_t* buffer() const { return buf; }
    uint32_t buffer_size() const { return bufSize; }

protected:
    uint8_t borrowed = 0;
    uint8_t* buf = nullptr;
    uint32_t bufSize = 0;
};

class TunnelingMsgCAN : public TunnelingMsg {
public:
    using TunnelingMsg::TunnelingMsg;
    const uint8_t* get_data() const override { return buf ? buf + 15 : nullptr; }
};

class TunnelingMsgLIN : public TunnelingMsg {
public:
    using TunnelingMsg::TunnelingMsg;
    const uint8_t* get_data() const override { return buf ? buf + 12 : nullptr; }
};

// Cuts one tunnelled message off the bytes of a tunnelling record.
class TunnelingMsgCreator {
public:
    enum Result { Ok, BadKind, BadLength };

    // `bytes` points at a message, `remaining` counts the bytes from there to the end of the record. On success
    // `msg` holds the new message and `consumed` its size. A bad kind or length leaves `msg` empty, writes the
    // warning lines to the standard error stream and returns the reason; no byte past `remaining` is read.
    static Result newTunnelingMessage(const uint8_t* bytes, uint32_t remaining, std::unique_ptr<TunnelingMsg>& msg,
                                      uint32_t& consumed);
};
