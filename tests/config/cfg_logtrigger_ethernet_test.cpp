// Log trigger and Ethernet records.
#include "record_test_util.h"
#include "streamingclass_cfg_ethernet.h"
#include "streamingclass_cfg_logtrigger.h"
#include "terminalstruct.h"

#include <gtest/gtest.h>

using recordtest::blob;
using recordtest::bytesOf;
using recordtest::hex;
using recordtest::readInto;

namespace {

// Heap allocated for a channel's dbc_signals list, which takes the object over; do not put the
// same pointer in two channels.
StreamingClass_DBC_Signal* sig(const char* name, quint32 msgId, quint8 muxType)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QString::fromLatin1(name);
    s->msgId = msgId;
    s->muxType = muxType;
    return s;
}

// Fills a module with two measurements and two raster events, numbered so that a swapped or
// doubled entry shows up. The lists hold raw pointers that are handed to the module and its A2L
// settings, and are not deleted here.
void populateModule(StreamingClass_A2L_Module& m)
{
    m.set_enabled(1);
    m.a2l_file_name = QStringLiteral("MODULEX");
    m.get_a2l_cfg().transport = ACTIVE_A2L_IF_XCP_O_UDP;
    QList<StreamingClass_A2L_MEASUREMENT*> measurements;
    for (int i = 0; i < 2; ++i) {
        auto* meas = new StreamingClass_A2L_MEASUREMENT;
        meas->name = QStringLiteral("Meas.%1").arg(i);
        meas->conversion = QStringLiteral("CM_%1").arg(i);
        measurements.append(meas);
    }
    m.set_measurements(measurements);
    QList<StreamingClass_A2L_RASTER_EVENT*> events;
    for (int i = 0; i < 2; ++i) {
        auto* ev = new StreamingClass_A2L_RASTER_EVENT;
        ev->name = QStringLiteral("10ms_%1").arg(i);
        ev->channel = quint8(i);
        events.append(ev);
    }
    m.get_a2l_cfg().set_raster_events(events);
}

} // namespace

TEST(CfgLogTrigger, RoundTripKeepsSettingsSignalsAndRuntimeValues)
{
    StreamingClass_Cfg_LogTrigger source;
    source.trigger_on_signal = 1;
    source.input_options_enabled = 1;
    source.logfile_split_input = 2;
    source.delay_seconds = -7;
    source.stop_if_value_lower = 1;
    source.signal_value = 88.25;
    source.can_nr = 11;
    source.trigger_signal.name = QStringLiteral("EngSpd");
    source.trigger_signal.msgId = 0x0CF00400;
    source.trigger_signal.isExtended = 1;
    source.trigger_signal.muxType = DBC_MUX_MULTIPLEXED;
    source.mux_signal.name = QStringLiteral("Mux");
    const QByteArray bytes = bytesOf(source);
    // Skips the length field. After version 1 come the two enables, split input 2, the delay FF FF
    // FF F9 (-7 in two's complement), the stop flag, 88.25 as a big-endian double (40 56 10 ...)
    // and channel 0B (11).
    EXPECT_EQ(bytes.mid(4, 21), hex("00 00 00 01 | 01 01 02 FF FF FF F9 01 40 56 10 00 00 00 00 00 0B"));

    StreamingClass_Cfg_LogTrigger target;
    // The values are runtime data and not in the blob. Setting them before the read shows that it
    // fills the signals in place and leaves these two alone.
    target.trigger_signal.value = 3.0;
    target.mux_signal.value = 4.0;
    readInto(bytes, target);
    EXPECT_EQ(bytesOf(target), bytes);
    EXPECT_EQ(target.trigger_signal.value, 3.0);
    EXPECT_EQ(target.mux_signal.value, 4.0);
    EXPECT_EQ(target.trigger_signal.name, QStringLiteral("EngSpd"));

    // Resets the scalar settings only; the split input goes back to 1, not 0, and the chosen
    // signals stay.
    target.reset_settings();
    EXPECT_EQ(target.logfile_split_input, 1);
    EXPECT_EQ(target.can_nr, 0);
    EXPECT_EQ(target.trigger_signal.name, QStringLiteral("EngSpd"));

    StreamingClass_DBC_Signal muxSwitch;
    muxSwitch.name = QStringLiteral("Switch");
    muxSwitch.muxType = DBC_MUX_SWITCH;
    muxSwitch.value = 9.0;
    // Takes over the description of the switch but not its value: mux_signal keeps 4.0 although
    // the argument carries 9.0. The equality check still holds because comparing signals ignores
    // the value.
    target.set_multiplexor_signal(muxSwitch);
    EXPECT_TRUE(target.mux_signal == muxSwitch);
    EXPECT_EQ(target.mux_signal.value, 4.0);
}

TEST(CfgLogTrigger, FindTriggerSignals)
{
    TerminalStruct t(QStringLiteral("t"));
    StreamingClass_Cfg_LogTrigger& trigger = t.cfg_log_trigger;
    trigger.can_nr = 2;
    trigger.trigger_signal.name = QStringLiteral("Speed");
    trigger.trigger_signal.msgId = 0x300;
    // The channel has no signals yet, so the search must fail.
    EXPECT_FALSE(trigger.find_trigger_signals(t.cfg_can));

    // can_nr is used directly as the index into cfg_can, without an offset. Both signals share
    // message id 0x300, so the id alone does not identify the trigger; the name has to match too.
    t.cfg_can[2].dbc_signals = {sig("Other", 0x300, 0), sig("Speed", 0x300, 0)};
    EXPECT_TRUE(trigger.find_trigger_signals(t.cfg_can));
    trigger.can_nr = 12;
    EXPECT_FALSE(trigger.find_trigger_signals(t.cfg_can));
    // The signal exists on channel 2 only; other channels are not searched.
    trigger.can_nr = 3;
    EXPECT_FALSE(trigger.find_trigger_signals(t.cfg_can));

    // A multiplexed trigger signal needs its multiplexor switch on the channel too.
    trigger.can_nr = 2;
    trigger.trigger_signal.muxType = DBC_MUX_MULTIPLEXED;
    trigger.mux_signal.name = QStringLiteral("Sel");
    trigger.mux_signal.msgId = 0x300;
    trigger.mux_signal.muxType = DBC_MUX_SWITCH;
    // The trigger signal's own entry is not enough once it is multiplexed: the switch "Sel" is
    // still absent from the channel, and it is found only after the append below.
    EXPECT_FALSE(trigger.find_trigger_signals(t.cfg_can));
    t.cfg_can[2].dbc_signals.append(sig("Sel", 0x300, DBC_MUX_SWITCH));
    EXPECT_TRUE(trigger.find_trigger_signals(t.cfg_can));
    // a switch with the trigger's own name does not stand for the trigger signal
    trigger.trigger_signal.name = QStringLiteral("Sel");
    EXPECT_FALSE(trigger.find_trigger_signals(t.cfg_can));
}

TEST(CfgEthernet, ModuleWithMeasurementsRoundTripsIntoAResetRecord)
{
    StreamingClass_Cfg_Ethernet source;
    source.set_module_selection(3);
    populateModule(source.get_a2l_module());
    const QByteArray bytes = bytesOf(source);

    StreamingClass_Cfg_Ethernet target;
    // The read has to work on a record that was reset before, not just on a newly constructed one,
    // and rebuild the module's measurements and events in it.
    target.reset();
    readInto(bytes, target);
    EXPECT_TRUE(target == source);
    EXPECT_EQ(target.get_a2l_module().get_a2l_cfg().transport, ACTIVE_A2L_IF_XCP_O_UDP);
    EXPECT_EQ(bytesOf(target), bytes);
}

TEST(CfgEthernet, EveryMemberRoundTrips)
{
    StreamingClass_Cfg_Ethernet source;
    source.set_module_selection(2);
    source.set_ch_group_custom_name(QStringLiteral("Body"));
    source.set_export_options(6);
    source.get_hsfz_cfg().set_fallback_ip_address(QStringLiteral("169.254.9.9"));
    source.get_hsfz_cfg().get_tunneling_filters().append({5, 1, 0x3D, 0});
    source.get_hsfz_cfg().set_option_flags(2);
    source.get_a2l_module().set_hsfz_activation(2);
    StreamingClass_Cfg_Ethernet target;
    readInto(bytesOf(source), target);
    EXPECT_TRUE(target == source);

    // Changes one byte deep inside the HSFZ filters, to show that equality of the whole record
    // reaches down to the nested lists.
    target.get_hsfz_cfg().get_tunneling_filters()[0].reserved = 1;
    EXPECT_TRUE(target != source);
}

TEST(CfgEthernet, LayoutVersionsAndIgnoredWrapper)
{
    StreamingClass_Cfg_Ethernet def;
    StreamingClass_A2L_Module emptyModule;
    emptyModule.clear();
    // The module is not stored directly but inside an extra blob with its own length, version and
    // one byte in front.
    const QByteArray wrapper = blob(0, hex("00") + bytesOf(emptyModule));
    const QByteArray golden =
        blob(3, hex("00") + wrapper + bytesOf(StreamingClass_Cfg_Ethernet_HSFZ()) + hex("00 00 00 00 00"));
    // Version 3 order: module selection, the wrapped module, the HSFZ blob, then an empty name
    // (four zero bytes) and the options byte.
    EXPECT_EQ(bytesOf(def), golden);

    // The wrapper's version and byte are not read.
    StreamingClass_Cfg_Ethernet source;
    populateModule(source.get_a2l_module());
    const QByteArray moduleBlob = bytesOf(source.get_a2l_module());
    StreamingClass_Cfg_Ethernet a;
    StreamingClass_Cfg_Ethernet b;
    readInto(blob(3, hex("01") + blob(0, hex("00") + moduleBlob) + bytesOf(StreamingClass_Cfg_Ethernet_HSFZ())
                         + hex("00 00 00 00 00")),
             a);
    // Same content as the blob read into a, but with wrapper version 9 and byte 7F. Equal results
    // mean that neither influences how the module is read.
    readInto(blob(3, hex("01") + blob(9, hex("7F") + moduleBlob) + bytesOf(StreamingClass_Cfg_Ethernet_HSFZ())
                         + hex("00 00 00 00 00")),
             b);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.get_a2l_module() == source.get_a2l_module());

    // Version 1: no custom name and options; version 0: no HSFZ either.
    StreamingClass_Cfg_Ethernet_HSFZ hsfz;
    // Differs from the HSFZ defaults, so the version 1 check below can tell a blob that was read
    // from one that was skipped.
    hsfz.set_tunneling_enabled(true);
    StreamingClass_Cfg_Ethernet v1;
    // Set beforehand so that the read has something to overwrite; fields absent from version 1
    // must end up at their defaults and not keep old values.
    v1.set_ch_group_custom_name(QStringLiteral("keep?"));
    v1.set_export_options(4);
    readInto(blob(1, hex("02") + wrapper + bytesOf(hsfz)), v1);
    EXPECT_EQ(v1.get_module_selection(), 2);
    EXPECT_TRUE(v1.get_hsfz_cfg().get_tunneling_enabled());
    EXPECT_TRUE(v1.get_ch_group_custom_name().isEmpty());
    EXPECT_EQ(v1.get_export_options(), 0);

    StreamingClass_Cfg_Ethernet v0;
    // Port 1 must give way to the default settings, because version 0 has no HSFZ part and the
    // reader resets it.
    v0.get_hsfz_cfg().set_port(1);
    readInto(blob(0, hex("01") + wrapper), v0);
    EXPECT_TRUE(v0.get_hsfz_cfg() == StreamingClass_Cfg_Ethernet_HSFZ());
    EXPECT_EQ(v0.get_module_selection(), 1);

    // Version 1 without its HSFZ blob: HSFZ read as version 0 from nothing.
    StreamingClass_Cfg_Ethernet noHsfz;
    // Not the same as version 0 of the outer record: the HSFZ reader does run, but finds no data.
    // Port and addresses come out zero or empty instead of 56789 and the default addresses, while
    // the masks get the 0x0F that HSFZ version 0 prescribes.
    readInto(blob(1, hex("01") + wrapper), noHsfz);
    EXPECT_EQ(noHsfz.get_hsfz_cfg().get_port(), 0);
    EXPECT_TRUE(noHsfz.get_hsfz_cfg().get_ip_address().isEmpty());
    EXPECT_EQ(noHsfz.get_hsfz_cfg().get_mirroring_ingress_mask(), 0x0F);
}

TEST(CfgEthernet, ResetKeepsTheModuleSelection)
{
    StreamingClass_Cfg_Ethernet e;
    e.set_module_selection(3);
    populateModule(e.get_a2l_module());
    e.set_ch_group_custom_name(QStringLiteral("x"));
    e.set_export_options(1);
    e.get_hsfz_cfg().set_mirroring_enabled(true);
    e.reset();
    EXPECT_EQ(e.get_module_selection(), 3);
    // reset() leaves the selection alone, so it is set to 0 by hand before the record can equal a
    // default one.
    e.set_module_selection(0);
    EXPECT_TRUE(e == StreamingClass_Cfg_Ethernet());
    EXPECT_EQ(e.get_a2l_module().get_enabled(), 0);
}
