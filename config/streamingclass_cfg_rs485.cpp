/*
 * Streams the RS485 settings with the N5TAP settings nested in them as a blob of their own. The
 * TED infos belong to the object, which frees them when it is destroyed, but they are not part of
 * the blob.
 */
#include "streamingclass_cfg_rs485.h"

#include "n5tap_ted_info.h"
#include "streaming_frame.h"

namespace {
constexpr qint32 kN5TapVersion = 1;
constexpr qint32 kRs485Version = 1;
} // namespace

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_N5TAP& n5tap)
{
    return recordframe::writeBlob(out, kN5TapVersion, [&](QDataStream& s) {
        // The reader takes these four in the same order and ignores the version.
        s << n5tap.enabled << n5tap.mode << n5tap.sample_rate << n5tap.value;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_N5TAP& n5tap)
{
    return recordframe::readBlob(
        in, [&](recordframe::Fields& s, qint32) { s >> n5tap.enabled >> n5tap.mode >> n5tap.sample_rate >> n5tap.value; });
}

StreamingClass_Cfg_RS485::~StreamingClass_Cfg_RS485()
{
    clear_ted_infos();
}

void StreamingClass_Cfg_RS485::clear_ted_infos()
{
    recordframe::deleteAll(ted_infos);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_RS485& rs485)
{
    return recordframe::writeBlob(out, kRs485Version, [&](QDataStream& s) {
        // `ted_infos` is left out, so a copy made through the blob does not receive them.
        s << rs485.supply_out_enabled << rs485.voltage_lvl << rs485.n5tap_cfg;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_RS485& rs485)
{
    // Reading leaves the object's present `ted_infos` in place; call clear_ted_infos() if they
    // should go.
    return recordframe::readBlob(
        in, [&](recordframe::Fields& s, qint32) { s >> rs485.supply_out_enabled >> rs485.voltage_lvl >> rs485.n5tap_cfg; });
}
