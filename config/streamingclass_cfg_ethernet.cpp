/*
 * Streams, compares and resets the Ethernet record, which nests the A2L module and the HSFZ
 * settings. The reader accepts older layouts: what a version lacks is set to its default, so
 * nothing of the record's former content shows through.
 */
#include "streamingclass_cfg_ethernet.h"

#include "streaming_frame.h"

namespace {
// The module travels inside a wrapper blob of its own whose version and leading byte nobody reads.
constexpr qint32 kModuleWrapperVersion = 0;
} // namespace

StreamingClass_Cfg_Ethernet::StreamingClass_Cfg_Ethernet()
{
    a2l_module.clear();
    reset();
    // reset() leaves the selection alone, so the constructor sets it itself.
    module_selection = 0;
}

void StreamingClass_Cfg_Ethernet::reset()
{
    ch_group_custom_name = QStringLiteral("");
    export_options = 0;
    a2l_module.reset();
    hsfz_cfg.reset();
}

bool operator==(const StreamingClass_Cfg_Ethernet& a, const StreamingClass_Cfg_Ethernet& b)
{
    return a.module_selection == b.module_selection && a.a2l_module == b.a2l_module && a.hsfz_cfg == b.hsfz_cfg
           && a.ch_group_custom_name == b.ch_group_custom_name && a.export_options == b.export_options;
}

bool operator!=(const StreamingClass_Cfg_Ethernet& a, const StreamingClass_Cfg_Ethernet& b)
{
    return !(a == b);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_Ethernet& eth)
{
    return recordframe::writeBlob(out, StreamingClass_Cfg_Ethernet::kFormatVersion, [&](QDataStream& s) {
        s << qint8(eth.module_selection);
        // The leading byte has to stay, since the reader takes one byte off before the module.
        recordframe::writeBlob(s, kModuleWrapperVersion, [&](QDataStream& w) { w << qint8(0) << eth.a2l_module; });
        s << eth.hsfz_cfg;
        s << eth.ch_group_custom_name << qint8(eth.export_options);
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_Ethernet& eth)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 version) {
        quint8 selection = 0;
        s >> selection;
        recordframe::readBlob(s, [&](recordframe::Fields& w, qint32) {
            qint8 ignored = 0;
            w >> ignored >> eth.a2l_module;
        });
        eth.module_selection = selection;
        // HSFZ settings exist from version 1 on.
        if (version != 0)
            s >> eth.hsfz_cfg;
        else
            eth.hsfz_cfg.reset();
        // The name and export options exist from version 2 on; versions 2 and 3 read alike. The
        // unsigned compare makes a negative version count as a new one: -1 becomes 4294967295.
        if (quint32(version) > 1) {
            s >> eth.ch_group_custom_name >> eth.export_options;
        } else {
            eth.ch_group_custom_name = QStringLiteral("");
            eth.export_options = 0;
        }
    });
}
