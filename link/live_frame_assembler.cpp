#include "live_frame_assembler.h"

#include <algorithm>
#include <cstring>

void LiveFrameAssembler::reset()
{
    rx_frame.clear();
    rx_state = 0;
    rx_remaining = 0;
}

void LiveFrameAssembler::feed(const char* bytes, qint64 n, bool keep, QList<QByteArray*>& out)
{
    const char* p = bytes;
    const char* const end = bytes + n;
    while (p < end) {
        switch (rx_state) {
        case 0: {
            // Hunting: everything up to the next 0xAA is skipped.
            const void* hit = std::memchr(p, 0xAA, size_t(end - p));
            if (!hit) {
                skipped += end - p;
                return;
            }
            skipped += static_cast<const char*>(hit) - p;
            p = static_cast<const char*>(hit) + 1;
            rx_frame.resize(0);
            rx_frame.append(char(0xAA));
            rx_state = 1;
            break;
        }
        case 1:
            // A byte after 0xAA that is not 0x55 is dropped together with it.
            if (uint8_t(*p) == 0x55) {
                rx_frame.append(*p);
                rx_state = 2;
            } else {
                skipped += 2;
                rx_state = 0;
            }
            ++p;
            break;
        case 2:
            rx_frame_len = uint8_t(*p);
            rx_frame.append(*p++);
            rx_state = 3;
            break;
        case 3:
            rx_frame_len = uint16_t(rx_frame_len | (uint16_t(uint8_t(*p)) << 8));
            rx_frame.append(*p++);
            if (rx_frame_len > 3 && rx_frame_len <= MaxRecordLength) {
                rx_remaining = rx_frame_len;
                rx_frame.reserve(4 + int(rx_frame_len));
                rx_state = 4;
            } else {
                // No record is that long (or that short): the start bytes were no header. The next header
                // may begin in the length bytes, so they are hunted through again.
                skipped += 2;
                rx_state = 0;
                const char length[2] = {rx_frame.at(2), rx_frame.at(3)};
                feed(length, 2, keep, out);
            }
            break;
        case 4: {
            const qint64 take = std::min<qint64>(rx_remaining, end - p);
            rx_frame.append(p, int(take));
            p += take;
            rx_remaining = uint16_t(rx_remaining - take);
            if (rx_remaining == 0) {
                if (keep)
                    out.append(new QByteArray(rx_frame.constData(), rx_frame.size()));
                rx_state = 0;
            }
            break;
        }
        default:
            rx_state = 0;
            break;
        }
    }
}
