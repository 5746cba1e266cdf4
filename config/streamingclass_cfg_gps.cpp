/*
 * Streams the GPS switch and a pair of bytes, each as a versioned blob of its own, with readers
 * that ignore the version.
 */
#include "streamingclass_cfg_gps.h"

#include "streaming_frame.h"

namespace {
constexpr qint32 kGpsVersion = 1;
constexpr qint32 kBytePairVersion = 1;
} // namespace

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_GPS& gps)
{
    return recordframe::writeBlob(out, kGpsVersion, [&](QDataStream& s) { s << gps.enabled; });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_GPS& gps)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) { s >> gps.enabled; });
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_BytePair& pair)
{
    // Even these two bytes are framed, so other code must read them as a blob and not as two bare
    // bytes.
    return recordframe::writeBlob(out, kBytePairVersion, [&](QDataStream& s) { s << pair.byte_0 << pair.byte_1; });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_BytePair& pair)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) { s >> pair.byte_0 >> pair.byte_1; });
}
