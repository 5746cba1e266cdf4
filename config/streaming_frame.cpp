#include "streaming_frame.h"

namespace recordframe {

void prepareStream(QDataStream& stream)
{
    stream.setVersion(kStreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
}

} // namespace recordframe
