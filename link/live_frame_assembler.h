#pragma once
#include <QByteArray>
#include <QList>

#include <cstdint>

// Cuts the live-data byte stream into frames: 0xAA 0x55, a 16-bit little-endian length L (4 to
// MaxRecordLength), then L record bytes. A frame is kept whole (start bytes and length included) and may
// arrive split over any number of reads.
//
// Receiver states: 0 hunting for 0xAA; 1 0xAA seen (0x55 moves on, any other byte is dropped with it);
// 2 length low byte; 3 length high byte (L below 4 or above MaxRecordLength abandons the frame, and the two
// length bytes are looked at again for the next header); 4 collecting the L record bytes. Once the length is
// read, the next L bytes belong to the frame whatever they are.
//
// A stray header (0xAA 0x55 and a length no record has) therefore costs its own bytes only, not the frames
// behind it. Every byte that ends up in no frame is counted (bytes_skipped).
class LiveFrameAssembler {
public:
    // The largest record the decoding takes (an Ethernet frame record); no record type is longer.
    static constexpr uint16_t MaxRecordLength = 1850;

    // Feeds bytes; every frame that completes is appended to `out` as a new heap array (owned by `out`) when
    // `keep` is true and dropped otherwise.
    void feed(const char* bytes, qint64 n, bool keep, QList<QByteArray*>& out);
    // Drops a partly assembled frame and hunts again.
    void reset();

    int state() const { return rx_state; }
    // Bytes passed over since construction: outside any frame, or in a header that was abandoned.
    qint64 bytes_skipped() const { return skipped; }

private:
    int32_t rx_state = 0;
    QByteArray rx_frame;
    uint16_t rx_frame_len = 0;
    uint16_t rx_remaining = 0;
    qint64 skipped = 0;
};
