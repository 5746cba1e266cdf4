#pragma once
// The live-data path as the facade runs it, for the targets that fuzz it: the stream arrives in reads of some
// size, the assembler cuts it into frames, the decoder decodes them and hands its batches over after each read.
#include "fuzz_target.h"
#include "live_data_decoder.h"
#include "live_frame_assembler.h"

#include <QByteArray>
#include <QList>

namespace vkdfuzz {

// The first byte of `in` gives the read size (0: the whole rest in one read), the rest is the stream.
inline void feedLiveStream(Input& in, LiveDataDecoder& decoder)
{
    const int readSize = in.u8();
    const QByteArray stream = in.rest();
    LiveFrameAssembler assembler;
    QList<QByteArray*> frames;
    int pos = 0;
    do {
        const int n = readSize == 0 ? stream.size() - pos : qMin(readSize, stream.size() - pos);
        assembler.feed(stream.constData() + pos, n, true, frames);
        pos += n;
        decoder.decode_frames(frames);
        decoder.hand_over();
    } while (pos < stream.size());
}

} // namespace vkdfuzz
