// CAN channel record: golden default blob, versions, bit timing from an A2L module, AIM rows.
#include "record_test_util.h"
#include "streamingclass_cfg_can.h"

#include <gtest/gtest.h>

#include <memory>

using recordtest::blob;
using recordtest::bytesOf;
using recordtest::hex;
using recordtest::readInto;

namespace {

// Sixteen bytes: five single-byte settings, a two-byte divider 00 0F (15), then 0B 04 01 (tseg_1
// 11, tseg_2 4, sjw 1), the same four fast values in one byte each, and the two remote-frame
// flags. The timing gives 120000000 / 15 / (11 + 4 + 1) = 500000 bit/s.
const char* const kDefaultSettings = "00 00 00 00 00 00 0F 0B 04 01 0F 0B 04 01 00 00";

// Computed rather than spelled out as hex, so a change to the module's own layout does not break
// the golden bytes of the channel record.
QByteArray emptyModuleBlob()
{
    StreamingClass_A2L_Module m;
    m.clear();
    return bytesOf(m);
}

// Returns a heap object that must be handed to a record's dbc_signals list, because the record
// deletes the signals it holds.
StreamingClass_DBC_Signal* makeSignal(const char* name, quint32 msgId, quint8 ext, quint8 flags)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QString::fromLatin1(name);
    s->msgId = msgId;
    s->isExtended = ext;
    s->flags = flags;
    s->startBit = 8;
    s->bitLength = 16;
    s->factor = 0.5;
    s->dlc = 8;
    return s;
}

// The name is built from the decimal id, so makeAim(0x7E0) is called "Wheel2016"; the AIM row test
// relies on that.
AimMsgMeta makeAim(qint32 id)
{
    AimMsgMeta a;
    a.MsgId = id;
    a.msgLength = 8;
    a.channelsInMsg = 2;
    a.samplesInMsg = 2;
    a.sampleSizeInBytes = 2;
    a.gapBetweenChannelsInBytes = 0;
    a.isSigned = true;
    a.isMsbFirst = false;
    a.name = QStringLiteral("Wheel%1").arg(id);
    a.unit = QStringLiteral("mm");
    return a;
}

// Moves the settings away from their defaults, so a reader that skips a field leaves a visible
// trace. The clkdiv of 300 (0x012C) needs both of its bytes and stays below the limit of 512 that
// the reader applies.
void populate(StreamingClass_Cfg_CAN& c)
{
    c.can_enabled = 1;
    c.can_mode = 2;
    c.listen_only = 1;
    c.no_automatic_retransmission = 1;
    c.termination = 1;
    c.clkdiv = 300;
    c.tseg_1 = 64;
    c.tseg_2 = 16;
    c.sjw = 16;
    c.clkdiv_fast = 32;
    c.tseg_1_fast = 16;
    c.tseg_2_fast = 8;
    c.sjw_fast = 4;
    c.std_remote_frames_reject = 1;
    c.ext_remote_frames_reject = 1;
    StreamingClass_Cfg_CAN_Filter f;
    f.type = 0;
    f.id1 = 0x100;
    f.id2 = 0x1FF;
    // The list stores a copy, so the changes to f below affect the second filter alone: one 11-bit
    // accepting filter and one 29-bit rejecting filter with the same ids.
    c.filters.append(f);
    f.is_29bit = 1;
    f.reject = 1;
    c.filters.append(f);
    c.dbc_signals.append(makeSignal("A", 0x100, 0, 1));
    c.dbc_signals.append(makeSignal("B", 0x18FF0001, 1, 2));
    c.a2l_module.a2l_file_name = QStringLiteral("ecu.a2l");
    c.a2l_module.set_enabled(1);
    c.a2l_module.get_a2l_cfg().transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    c.a2l_module.get_a2l_cfg().baudrate = 250000;
    c.ch_group_custom_name = QStringLiteral("Chassis");
    c.export_options = 5;
    c.aim_modules.append(makeAim(0x600));
    c.aim_modules.append(makeAim(0x601));
}

} // namespace

TEST(CfgCan, DefaultRecordIsGolden)
{
    StreamingClass_Cfg_CAN def;
    // Version 4 layout: the settings, two empty lists as zero counts, the module, then a
    // zero-length name, one byte of options and a zero AIM count.
    const QByteArray golden = blob(4, hex(kDefaultSettings) + hex("00 00 00 00 00 00 00 00") + emptyModuleBlob()
                                          + hex("00 00 00 00 | 00 | 00 00 00 00"));
    EXPECT_EQ(bytesOf(def), golden);
    // QDataStream writes a null QString as FF FF FF FF but an empty one as 00 00 00 00, so the
    // default name has to be empty and not null for the golden bytes to match.
    EXPECT_FALSE(def.ch_group_custom_name.isNull());

    StreamingClass_Cfg_CAN r;
    // Reading into a filled record shows that old values and list entries are replaced; with a
    // fresh target, a reader that did nothing would pass as well.
    populate(r);
    readInto(golden, r);
    EXPECT_EQ(bytesOf(r), golden);
    EXPECT_TRUE(r.dbc_signals.isEmpty());
}

TEST(CfgCan, PopulatedRecordRoundTrips)
{
    StreamingClass_Cfg_CAN source;
    populate(source);
    const QByteArray bytes = bytesOf(source);
    StreamingClass_Cfg_CAN target;
    target.dbc_signals.append(makeSignal("old", 1, 0, 3)); // replaced, and deleted, by the read
    readInto(bytes, target);
    // The byte comparison is the strict check here. The record's operator!= looks at part of the
    // channel settings only, so it would miss a lost signal or flag.
    EXPECT_EQ(bytesOf(target), bytes);
    EXPECT_FALSE(target != source);
    EXPECT_FALSE(target.filters != source.filters);
    ASSERT_EQ(target.dbc_signals.size(), 2);
    EXPECT_TRUE(*target.dbc_signals.at(1) == *source.dbc_signals.at(1));
    EXPECT_EQ(target.dbc_signals.at(1)->flags, 2);
    EXPECT_TRUE(target.a2l_module == source.a2l_module);
    EXPECT_EQ(target.a2l_module.get_a2l_cfg().transport, ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    EXPECT_EQ(*target.get_aim_modules(), source.aim_modules);
    EXPECT_EQ(target.get_ch_group_custom_name(), QStringLiteral("Chassis"));
    EXPECT_EQ(target.get_export_options(), 5);
}

TEST(CfgCan, OlderVersionsGiveTheLaterFieldsTheirDefaults)
{
    StreamingClass_Cfg_CAN source;
    populate(source);
    StreamingClass_A2L_Module module;
    module.a2l_file_name = QStringLiteral("other.a2l");
    // The part shared by all versions from 1 up: settings plus the two empty list counts. Each
    // later version appends its fields behind it, so the older blobs are built by leaving pieces
    // off the end.
    const QByteArray head = hex(kDefaultSettings) + hex("00 00 00 00 00 00 00 00");
    const QByteArray moduleBlob = bytesOf(module);
    // Four bytes of length (2), one UTF-16 character 00 58, then the options byte 03.
    const QByteArray nameAndOptions = hex("00 00 00 02 00 58 03"); // "X", 3

    StreamingClass_Cfg_CAN v3;
    // Each target is populated first, so that a field the old version lacks must be actively set
    // to its default. Aim modules left over from populate() would otherwise survive the read.
    populate(v3);
    readInto(blob(3, head + moduleBlob + nameAndOptions), v3);
    EXPECT_TRUE(v3.aim_modules.isEmpty());
    EXPECT_EQ(v3.ch_group_custom_name, QStringLiteral("X"));
    EXPECT_EQ(v3.export_options, 3);
    EXPECT_EQ(v3.a2l_module.a2l_file_name, QStringLiteral("other.a2l"));

    StreamingClass_Cfg_CAN v2;
    populate(v2);
    readInto(blob(2, head + moduleBlob), v2);
    EXPECT_TRUE(v2.aim_modules.isEmpty());
    EXPECT_TRUE(v2.ch_group_custom_name.isEmpty());
    // Must be empty rather than null, as in a default record, or writing the record again would
    // give different bytes.
    EXPECT_FALSE(v2.ch_group_custom_name.isNull());
    EXPECT_EQ(v2.export_options, 0);
    EXPECT_EQ(v2.a2l_module.a2l_file_name, QStringLiteral("other.a2l"));

    StreamingClass_Cfg_CAN v1;
    populate(v1);
    readInto(blob(1, head), v1);
    // The module is the exception to the defaults rule: a version 1 blob has none, and the one
    // already in the record stays untouched.
    EXPECT_EQ(v1.a2l_module.a2l_file_name, QStringLiteral("ecu.a2l")); // kept
    EXPECT_EQ(v1.export_options, 0);

    StreamingClass_Cfg_CAN v0;
    populate(v0);
    // With no data at all there is not even a version to read, and the record is treated as
    // version 0. Unlike version 1, this clears the module.
    readInto(QByteArray(), v0);
    EXPECT_TRUE(v0.a2l_module.a2l_file_name.isNull()); // cleared
    EXPECT_EQ(v0.a2l_module.get_enabled(), 0);
    EXPECT_EQ(v0.a2l_module.get_a2l_cfg().transport, ACTIVE_A2L_IF_NONE);
}

TEST(CfgCan, DividerAbove512IsReadAs512)
{
    StreamingClass_Cfg_CAN c;
    // The divider bytes 02 58 are 600, which the reader brings down to 512. The flag in front of
    // them still arrives unchanged, so the clamp does not disturb the rest of the record.
    readInto(blob(1, hex("01 00 00 00 00 02 58 0B 04 01 0F 0B 04 01 00 00 00 00 00 00 00 00 00 00")), c);
    EXPECT_EQ(c.clkdiv, 512);
    EXPECT_EQ(c.can_enabled, 1);
}

TEST(CfgCan, AimRowRepeatsIsSignedAndTheThirdBooleanWins)
{
    StreamingClass_Cfg_CAN c;
    c.aim_modules.append(makeAim(0x7E0));
    const QByteArray bytes = bytesOf(c);
    // Count 1, then four 32-bit values (id 0x7E0, length 8, channels and samples 2 each), one byte
    // each for sample size 2 and gap 0, and three booleans: signed, MSB first, signed again.
    const QByteArray row = hex("00 00 00 01 | 00 00 07 E0 00 00 00 08 00 00 00 02 00 00 00 02 02 00 | 01 00 01");
    ASSERT_TRUE(bytes.contains(row));

    // A row whose first boolean says unsigned but whose third says signed reads as signed.
    QByteArray patched = bytes;
    // The row is 25 bytes long and ends with the three booleans, so size - 3 = 22 is the offset of
    // the first one.
    const int at = patched.indexOf(row) + row.size() - 3;
    patched[at] = 0;
    StreamingClass_Cfg_CAN r;
    readInto(patched, r);
    ASSERT_EQ(r.aim_modules.size(), 1);
    EXPECT_TRUE(r.aim_modules.at(0).isSigned);
    EXPECT_FALSE(r.aim_modules.at(0).isMsbFirst);
    EXPECT_EQ(r.aim_modules.at(0).name, QStringLiteral("Wheel2016"));
}

TEST(CfgCan, DamagedAimCountStopsAtTheEndOfTheData)
{
    StreamingClass_Cfg_CAN c;
    c.aim_modules.append(makeAim(1));
    c.aim_modules.append(makeAim(2));
    QByteArray bytes = bytesOf(c);
    // The count alone would also match other bytes, so the search includes the start of the first
    // row, id 1 and length 8.
    const int countAt = bytes.indexOf(hex("00 00 00 02 | 00 00 00 01 00 00 00 08"));
    ASSERT_GT(countAt, 0);
    // The largest positive signed value and the one that is -1 when taken as signed. In both cases
    // the reader must keep the two rows that are present and neither loop on nor drop them.
    for (const char* count : {"7F FF FF FF", "FF FF FF FF"}) {
        QByteArray damaged = bytes;
        damaged.replace(countAt, 4, hex(count));
        StreamingClass_Cfg_CAN r;
        readInto(damaged, r);
        EXPECT_EQ(r.aim_modules.size(), 2) << count;
    }
    StreamingClass_Cfg_CAN populated;
    populate(populated);
    recordtest::readEveryShortBody<StreamingClass_Cfg_CAN>(bytesOf(populated));
    recordtest::readEveryCut<StreamingClass_Cfg_CAN>(bytesOf(populated));
}

TEST(CfgCan, ComparisonAndPartialCopyCoverTheChannelSettingsOnly)
{
    StreamingClass_Cfg_CAN a;
    StreamingClass_Cfg_CAN b;
    b.can_enabled = 1;
    b.std_remote_frames_reject = 1;
    b.dbc_signals.append(makeSignal("A", 1, 0, 0));
    // The enable, the remote-frame flag and the signal list all differ here, yet the records
    // compare as equal; only the sjw_fast change below makes them unequal.
    EXPECT_FALSE(a != b);
    b.sjw_fast = 2;
    EXPECT_TRUE(a != b);

    StreamingClass_Cfg_CAN source;
    populate(source);
    StreamingClass_Cfg_CAN target;
    target.copy_channel_settings(source);
    EXPECT_FALSE(target != source);
    // The enable is copied although operator!= ignores it, while the remote-frame flags, filters
    // and signals stay behind. An equal result after copying therefore does not mean that the
    // records are the same.
    EXPECT_EQ(target.can_enabled, 1);
    EXPECT_EQ(target.std_remote_frames_reject, 0);
    EXPECT_TRUE(target.filters.isEmpty());
    EXPECT_TRUE(target.dbc_signals.isEmpty());

    target.set_aim_modules({makeAim(5)});
    EXPECT_EQ(target.copy_aim_modules().size(), 1);
    target.clear_aim_modules();
    EXPECT_TRUE(target.get_aim_modules()->isEmpty());
}

TEST(CalcBitTiming, ExamplesAndLimits)
{
    struct Case {
        int rate;
        int sample;
        int div, seg1, seg2;
    };
    // With a 120 MHz clock, 500000 bit/s at 75 % gives 4 * (44 + 15 + 1) = 240 clocks per bit and
    // a sample point of 45/60. Divider 3 would need 80 quanta and seg2 = 20, above the limit of
    // 16; at 80 % it fits, with 64/80.
    const Case cases[] = {
        {500000, 75, 4, 44, 15},  {500000, 80, 3, 63, 16},
        {1000000, 80, 2, 47, 12}, {0, 75, 15, 11, 4}, // nothing beats the start
        {2000, 75, 512, 64, 16},                      // below the slowest timing: the slowest within the divider range
        {1000, 75, 15, 11, 4},                        // so far below that even the start is closer
        {-5, 50, 15, 11, 4},
    };
    for (const Case& c : cases) {
        // -1 is no possible result, so an output the function failed to write would be noticed.
        int div = -1, seg1 = -1, seg2 = -1;
        calc_bit_timing(c.rate, c.sample, &div, &seg1, &seg2);
        EXPECT_EQ(div, c.div) << c.rate << "/" << c.sample;
        EXPECT_EQ(seg1, c.seg1) << c.rate << "/" << c.sample;
        EXPECT_EQ(seg2, c.seg2) << c.rate << "/" << c.sample;
    }
    int div = 7, seg1 = 7;
    // One null output makes the call leave the other two alone as well, so callers must pass all
    // three.
    calc_bit_timing(500000, 75, &div, &seg1, nullptr);
    EXPECT_EQ(div, 7);
    EXPECT_EQ(seg1, 7);
}

TEST(CalcBitTiming, ChannelDialogPresetsAreFoundExactly)
{
    // The nominal presets of the channel dialog: each is exact at 75 %, so the search must find a timing
    // just as exact, no later in search order than the preset itself.
    struct Preset {
        int rate;
        int div, seg1, seg2;
    };
    const Preset presets[] = {{20000, 375, 11, 4}, {50000, 150, 11, 4}, {100000, 75, 11, 4}, {125000, 60, 11, 4},
                              {250000, 30, 11, 4}, {500000, 15, 11, 4}, {1000000, 6, 14, 5}};
    for (const Preset& p : presets) {
        // Checks the table itself first, for example 120000000 / 375 / 16 = 20000.
        ASSERT_EQ(120000000 / p.div / (p.seg1 + p.seg2 + 1), p.rate);
        int div = 0, seg1 = 0, seg2 = 0;
        calc_bit_timing(p.rate, 75, &div, &seg1, &seg2);
        const int quanta = seg1 + seg2 + 1;
        // The remainder is tested separately because the integer division in the next check would
        // hide a rate that is slightly off.
        EXPECT_EQ(120000000 % (div * quanta), 0) << p.rate;
        EXPECT_EQ(120000000 / div / quanta, p.rate) << p.rate;
        // The sample point (seg1 + 1) / quanta, multiplied out so that nothing is rounded: 15 *
        // 100 = 75 * 20 for the 1 Mbit/s preset.
        EXPECT_EQ((seg1 + 1) * 100, 75 * quanta) << p.rate;
        EXPECT_LE(div, p.div) << p.rate;
        EXPECT_GE(seg2, 1);
        EXPECT_LE(seg2, 16);
    }
}

TEST(CfgCan, LoadFromA2lSetsTheBusForCcpXcpOnCan)
{
    StreamingClass_Cfg_CAN c;
    // Both are set away from what the load must produce, so the checks below prove that it resets
    // the remote-frame flag and the fast timing.
    c.std_remote_frames_reject = 1;
    c.clkdiv_fast = 2;
    StreamingClass_A2L_CFG& cfg = c.a2l_module.get_a2l_cfg();
    cfg.transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    cfg.baudrate = 500000;
    cfg.sample_point = 75;
    cfg.sjw = 0;
    c.load_can_cfg_from_a2l();
    EXPECT_EQ(c.can_enabled, 1);
    EXPECT_EQ(c.can_mode, 0);
    EXPECT_EQ(c.no_automatic_retransmission, 1);
    EXPECT_EQ(c.clkdiv, 4);
    EXPECT_EQ(c.tseg_1, 44);
    EXPECT_EQ(c.tseg_2, 15);
    // An sjw of 0 in the module is raised to 1; further down, 40 is lowered to 16.
    EXPECT_EQ(c.sjw, 1);
    // The fast timing does not follow the module's baud rate; it goes back to the record's
    // defaults 15, 11, 4 and 1.
    EXPECT_EQ(c.clkdiv_fast, 15);
    EXPECT_EQ(c.tseg_1_fast, 11);
    EXPECT_EQ(c.tseg_2_fast, 4);
    EXPECT_EQ(c.sjw_fast, 1);
    EXPECT_EQ(c.std_remote_frames_reject, 0);

    cfg.sjw = 40;
    cfg.baudrate = 2000; // slower than any timing: the slowest one, which survives a round trip
    c.load_can_cfg_from_a2l();
    EXPECT_EQ(c.sjw, 16);
    EXPECT_EQ(c.clkdiv, 512);
    StreamingClass_Cfg_CAN back;
    readInto(bytesOf(c), back);
    // 512 is exactly the limit the reader clamps to, so a larger calculated divider would come
    // back changed.
    EXPECT_EQ(back.clkdiv, 512);
    EXPECT_FALSE(back != c);
}

TEST(CfgCan, LoadFromA2lIgnoresOtherTransports)
{
    for (quint8 transport :
         {quint8(ACTIVE_A2L_IF_NONE), quint8(ACTIVE_A2L_IF_XCP_O_UDP), quint8(ACTIVE_A2L_IF_XCP_O_TCP), quint8(9)}) {
        StreamingClass_Cfg_CAN c;
        c.a2l_module.get_a2l_cfg().transport = transport;
        c.a2l_module.get_a2l_cfg().baudrate = 1000000;
        // Taken after the transport and baud rate are set, since both are part of the module
        // inside the record. The rate of 1000000 differs from the default timing, so a load that
        // wrongly ran would alter the bytes.
        const QByteArray before = bytesOf(c);
        c.load_can_cfg_from_a2l();
        EXPECT_EQ(bytesOf(c), before) << int(transport);
    }
}
