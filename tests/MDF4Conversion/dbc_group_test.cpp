/*
 * Exercises the path from a CAN frame in a log to the record bytes of a DBC channel, at four
 * levels: one channel's extractData, a group's processLogEntry, the group list's dispatchLogEntry
 * and createChannelGroups, which builds groups from a configuration. Signals come from dbcSignal
 * and frames from canEntry, which entryOf turns into the entry that is handed on. A test that
 * constructs channels itself has to give them the context of its Conversion, whereas the factory
 * does so for the groups it returns. The Conversion also collects the warnings and errors that the
 * tests compare. Random input is drawn from fixed seeds, so a failing frame can be reproduced.
 */
#include "channelgroup_names.h"
#include "interface_mdf4_can_dbc.h"
#include "interface_mdf4_factory.h"
#include "mdf4_channelgroup_list.h"
#include "worker_test_util.h"

#include <map>
#include <random>
#include <tuple>

using namespace convtest;

namespace {

// One signal layout with a payload and the channel it must give. In byteOrder 1 is Intel and 0 is
// Motorola; valueType 0 is unsigned, 1 signed and 2 float.
struct DbcCase {
    const char* what;
    int16_t startBit;
    int16_t length;
    uint8_t byteOrder;
    uint8_t valueType;
    QByteArray payload;
    // The whole bytes stored per record: 12 bits take 2, but 40 bits take 8 and not 5.
    uint32_t byteSize;
    // The MDF4 channel data type: 0 is unsigned, 2 signed and 4 floating point, each in
    // little-endian order, whatever order the frame uses.
    uint8_t dataType;
    QByteArray expected; // the channel's record bytes
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DbcCase. Failures then show the case's text instead of a dump of its bytes.
void PrintTo(const DbcCase& c, std::ostream* os)
{
    *os << c.what;
}

class DbcExtraction : public ::testing::TestWithParam<DbcCase> {};

TEST_P(DbcExtraction, ValueBytesTypeAndSize)
{
    const DbcCase& k = GetParam();
    Conversion c;
    std::unique_ptr<StreamingClass_DBC_Signal> s(
        dbcSignal(QStringLiteral("S"), 0x100, k.startBit, k.length, k.byteOrder, k.valueType));
    MDF4_DataChannel_Linear_CAN_DBC ch(2, *s, QStringLiteral("S"), nullptr);
    // The constructor takes no context, so it is set before the first extraction.
    ch.context = &c.context;
    EXPECT_EQ(ch.byteSize, k.byteSize);
    EXPECT_EQ(ch.dataType, k.dataType);
    std::vector<uint8_t> out;
    // Interface 2 and identifier 0x100 match the channel above; the time 77 is looked for again in
    // the channel's timestamp at the end.
    const StdLogEntry e = entryOf(canEntry(2, 77, 0x100, k.payload));
    ASSERT_TRUE(ch.extractData(&e, out));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size())).toHex(), k.expected.toHex());
    EXPECT_EQ(ch.timestamp, 77u);
}

// 1.5f, then four zero bytes.
const QByteArray kFloat = bytesOf({0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0});

// The signed case reads bytes 00 08 as 0x800; bit 11 is its sign, so the stored 16-bit value is
// 0xF800, bytes 00 F8. The Motorola case starts at bit 7, the top of byte 0, reads 0x1234 and
// stores it as 34 12. Bit 9 is bit 1 of byte 1, so a payload byte of 2 gives 1. The 40-bit value
// is filled up with three zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbcExtraction,
    ::testing::Values(
        DbcCase{"unsigned 12 bits", 0, 12, 1, 0, bytesOf({0xBC, 0x0A, 0, 0, 0, 0, 0, 0}), 2, 0, bytesOf({0xBC, 0x0A})},
        DbcCase{"signed 12 bits negative", 0, 12, 1, 1, bytesOf({0x00, 0x08, 0, 0, 0, 0, 0, 0}), 2, 2,
                bytesOf({0x00, 0xF8})},
        DbcCase{"float 32 bits", 0, 32, 1, 2, kFloat, 4, 4, kFloat.left(4)},
        DbcCase{"motorola 16 bits", 7, 16, 0, 0, bytesOf({0x12, 0x34, 0, 0, 0, 0, 0, 0}), 2, 0, bytesOf({0x34, 0x12})},
        DbcCase{"one bit", 9, 1, 1, 0, bytesOf({0, 2, 0, 0, 0, 0, 0, 0}), 1, 0, bytesOf({1})},
        DbcCase{"40 bits", 0, 40, 1, 0, bytesOf({1, 2, 3, 4, 5, 6, 7, 8}), 8, 0, bytesOf({1, 2, 3, 4, 5, 0, 0, 0})}),
    caseName<DbcCase>);

// The group list offers a CAN frame to the groups of its interface and identifier only: over frames of the
// configured messages, on other interfaces, in the other identifier format, of identifiers no message has, and of
// standard identifiers with bits above the eleventh set, every group takes exactly the frames of its own message.
TEST(DbcRouting, EveryGroupTakesTheFramesOfItsMessageOnly)
{
    Conversion c;
    TerminalStruct cfg(QStringLiteral("routing"));
    using Key = std::tuple<uint8_t, uint32_t, bool>; // interface, identifier value, extended
    std::vector<Key> messages;
    std::mt19937 rng(21);
    // Message m goes to interface m % 4, and every third one is extended. The largest standard
    // identifier is 0x100 + 37 * 39 = 1699, which still fits eleven bits. For even m an extended
    // message reuses the number of message m - 2 with bit 20 set: message 2 has the low bits 0x100
    // of message 0.
    for (int m = 0; m < 40; ++m) {
        const bool extended = m % 3 == 2;
        // Some extended identifiers share their low eleven bits with a standard one.
        const uint32_t id = extended ? (m % 2 ? rng() & 0x1FFFFFFF : uint32_t(0x100 + 37 * (m - 2)) | (1u << 20))
                                     : uint32_t(0x100 + 37 * m);
        StreamingClass_DBC_Signal* s = dbcSignal(QStringLiteral("S%1").arg(m), id, 0, 16);
        s->isExtended = extended;
        cfg.cfg_can[size_t(m % 4)].dbc_signals << s;
        messages.emplace_back(uint8_t(m % 4), id, extended);
    }
    MDF4_ChannelGroupList list(&c.context);
    list.addChannelGroups(cfg);
    std::map<Key, uint64_t> sent;
    uint32_t t = 1000;
    for (int n = 0; n < 30000; ++n) {
        t += 10;
        // The binding is a copy, so the changes below alter this frame and leave the configured
        // message as it is.
        auto [iface, id, extended] = messages[rng() % messages.size()];
        // Half of the draws keep the frame as configured; the others change one property each.
        // Interface 4 can be drawn too, although no message is configured there.
        switch (rng() % 6) {
        case 0:
            iface = uint8_t(rng() % 5);
            break;
        case 1:
            extended = !extended;
            break;
        case 2:
            id = rng() & (extended ? 0x1FFFFFFF : 0x7FF);
            break;
        default:
            break;
        }
        // An extended identifier turned standard loses its upper bits here and may become the
        // identifier of another configured message. That is why frames are counted under their
        // final key and not under the message they were drawn from.
        id &= extended ? 0x1FFFFFFF : 0x7FF;
        // About one standard frame in four gets random bits 11 to 28. They are left out of the key
        // counted below, so the group must take such a frame as if they were clear.
        const uint32_t identifier =
            extended ? id | StdLogEntry::kExtendedIdFlag : id | (rng() % 4 == 0 ? rng() & 0x1FFFF800 : 0);
        list.dispatchLogEntry(entryOf(canEntry(iface, t, identifier, le(rng(), 8))));
        ++sent[Key(iface, id, extended)];
    }
    list.finishLog();
    size_t checked = 0;
    for (const auto& group : list.groups()) {
        // Groups of other kinds are passed over; the count at the end makes sure that no DBC group
        // is missed.
        if (!dynamic_cast<const Interface_MDF4_CAN_DBC*>(group.get()))
            continue;
        const auto& channel = dynamic_cast<const MDF4_DataChannel_Linear_CAN_DBC&>(*group->dataChannels.front());
        // The key is rebuilt from what the channel itself holds, so a group is compared with the
        // frames its own signal describes.
        const Key key(channel.reqNr, channel.signal.msgId, channel.signal.isExtended != 0);
        EXPECT_EQ(group->getSampleCount(), sent[key]) << group->name.toStdString();
        // The map gives 0 for a key it lacks, so without this check a group that got nothing would
        // pass the comparison above as 0 == 0.
        EXPECT_GT(sent[key], 0u) << group->name.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, messages.size());
}

// Each refused frame differs from the channel's message in one property: identifier format,
// interface or data length. The last frame differs in none and is taken, which shows that the
// refusals come from those properties.
TEST(DbcChannel, FramesOfOtherMessagesAreNotTaken)
{
    Conversion c;
    std::unique_ptr<StreamingClass_DBC_Signal> s(dbcSignal(QStringLiteral("S"), 0x100, 0, 8));
    s->isExtended = 1;
    MDF4_DataChannel_Linear_CAN_DBC ch(0, *s, QStringLiteral("S"), nullptr);
    ch.context = &c.context;
    std::vector<uint8_t> out;
    const QByteArray data(8, '\x01');
    const StdLogEntry standard = entryOf(canEntry(0, 1, 0x100, data));
    const StdLogEntry otherChannel = entryOf(canEntry(1, 1, 0x100 | (1u << 30), data));
    const StdLogEntry otherLength = entryOf(canEntry(0, 1, 0x100 | (1u << 30), data.left(6)));
    const StdLogEntry own = entryOf(canEntry(0, 1, 0x100 | (1u << 30), data));
    EXPECT_FALSE(ch.extractData(&standard, out));
    EXPECT_FALSE(ch.extractData(&otherChannel, out));
    EXPECT_FALSE(ch.extractData(&otherLength, out));
    // A refusal must append nothing and count nothing, because the caller's buffer may already
    // hold bytes of other channels.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ch.sampleCount, 0u);
    EXPECT_TRUE(ch.extractData(&own, out));
    EXPECT_EQ(out.size(), 1u);
}

// A frame that ends before a signal's bits is refused by the group, is reported the first time
// only, and does not keep later frames out. The signal lies at bits 56 to 63, so it needs the
// eighth data byte.
TEST(DbcGroup, ShortPayloadIsSkippedWithOneWarning)
{
    Conversion c;
    std::vector<std::unique_ptr<MDF4_DataChannel>> channels;
    std::unique_ptr<StreamingClass_DBC_Signal> s(dbcSignal(QStringLiteral("S"), 0x100, 56, 8));
    channels.push_back(std::make_unique<MDF4_DataChannel_Linear_CAN_DBC>(0, *s, QStringLiteral("S"), nullptr));
    // Set before the vector is moved into the group, which leaves the local vector without the
    // channel.
    channels.front()->context = &c.context;
    Interface_MDF4_CAN_DBC group(QStringLiteral("CAN_0_DBC"), std::move(channels), &c.context);
    // The frame says 8 data bytes, the entry holds 4.
    QByteArray cut = canEntry(0, 1, 0x100, QByteArray(8, '\0'));
    // Bytes 2 and 3 of an entry hold its size without the first four bytes. The whole entry has 24
    // bytes; 20 remain after the cut, so the field becomes 16.
    cut[2] = char(16);
    cut.chop(4);
    const StdLogEntry shortEntry = entryOf(cut);
    // The shortened entry must still count as well formed; otherwise the refusals below would not
    // show how the group treats a missing payload.
    ASSERT_TRUE(shortEntry.valid);
    EXPECT_FALSE(group.processLogEntry(&shortEntry));
    EXPECT_FALSE(group.processLogEntry(&shortEntry));
    EXPECT_EQ(c.messages.warnings.size(), 1u);
    const StdLogEntry whole = entryOf(canEntry(0, 2, 0x100, QByteArray(8, '\0')));
    EXPECT_TRUE(group.processLogEntry(&whole));
    EXPECT_EQ(group.getSampleCount(), 1u);
}

// The inputs of buildChannelGroupName and the name they give. Bit 0 of flags appends the custom
// name to the scheme's name; bit 1 uses the custom name alone and wins when both are set.
struct NameCase {
    const char* what;
    uint32_t flags;
    const char* custom;
    const char* suffix;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.what;
}

class GroupNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(GroupNames, ByExportOptions)
{
    const NameCase& k = GetParam();
    EXPECT_EQ(buildChannelGroupName(k.flags, QStringLiteral("CAN"), 0, QString::fromUtf8(k.custom),
                                    QString::fromUtf8(k.suffix)),
              QString::fromUtf8(k.expected));
}

// An empty custom name is not replaced by the scheme: bit 1 then gives an empty name and bit 0 one
// that ends in an underscore. An empty suffix, in contrast, takes its underscore with it. Bit 2
// and the higher bits do not change a group's name.
INSTANTIATE_TEST_SUITE_P(Cases, GroupNames,
                         ::testing::Values(NameCase{"scheme", 0, "Engine", "DBC", "CAN_0_DBC"},
                                           NameCase{"merged", 1, "Engine", "DBC", "CAN_0_DBC_Engine"},
                                           NameCase{"custom", 2, "Engine", "DBC", "Engine"},
                                           NameCase{"custom wins", 3, "Engine", "DBC", "Engine"},
                                           NameCase{"bit 2 alone", 4, "Engine", "DBC", "CAN_0_DBC"},
                                           NameCase{"high bits", 0xF8, "Engine", "DBC", "CAN_0_DBC"},
                                           NameCase{"custom empty", 2, "", "DBC", ""},
                                           NameCase{"merged empty", 1, "", "DBC", "CAN_0_DBC_"},
                                           NameCase{"no suffix", 0, "", "", "CAN_0"}),
                         caseName<NameCase>);

// One configuration holds well-formed messages, signals that are not recorded and three kinds of
// faulty message. The good ones must become groups in a fixed order while each fault is reported
// and costs no other message its group.
TEST(DbcFactory, MessagesInKeyOrderMuxGroupsByValueAndErrors)
{
    Conversion c;
    TerminalStruct cfg(QStringLiteral("t"));
    auto& list = cfg.cfg_can[2].dbc_signals;
    list << dbcSignal(QStringLiteral("Ext"), 0x50, 0, 8);
    list.back()->isExtended = 1;
    list << dbcSignal(QStringLiteral("Long"), 0x10, 0, 8, 1, 0, 8);
    list << dbcSignal(QStringLiteral("Short"), 0x20, 0, 8, 1, 0, 4);
    list << dbcSignal(QStringLiteral("Unrecorded"), 0x30, 0, 8);
    // With flags at 0 the signal is not recorded, and since it is alone in its message no group
    // appears for 0x30.
    list.back()->flags = 0;
    // Message 0x1A0: a plain signal, multiplexed ones of values 3 and 1, two switches.
    list << dbcSignal(QStringLiteral("Plain"), 0x1A0, 0, 8);
    list << dbcSignal(QStringLiteral("M3"), 0x1A0, 16, 8);
    list.back()->muxType = DBC_MUX_MULTIPLEXED;
    list.back()->muxValue = 3;
    list << dbcSignal(QStringLiteral("Switch1"), 0x1A0, 8, 4);
    list.back()->muxType = DBC_MUX_SWITCH;
    list << dbcSignal(QStringLiteral("M1"), 0x1A0, 16, 8);
    list.back()->muxType = DBC_MUX_MULTIPLEXED;
    list.back()->muxValue = 1;
    list << dbcSignal(QStringLiteral("M1off"), 0x1A0, 24, 8);
    list.back()->muxType = DBC_MUX_MULTIPLEXED;
    list.back()->muxValue = 1;
    // This one is dropped from a group that still exists, since M1 has the same multiplexor value.
    list.back()->flags = 0;
    list << dbcSignal(QStringLiteral("Switch2"), 0x1A0, 8, 8);
    list.back()->muxType = DBC_MUX_SWITCH;
    // Multiplexed without switch, and a signal outside its message.
    list << dbcSignal(QStringLiteral("Orphan"), 0x2B0, 8, 8);
    list.back()->muxType = DBC_MUX_MULTIPLEXED;
    // Bits 60 to 67 would be needed, but a message of 8 bytes ends at bit 63.
    list << dbcSignal(QStringLiteral("Outside"), 0x2C0, 60, 8);
    list << dbcSignal(QStringLiteral("BadOrder"), 0x2C0, 0, 8, 7);

    const MDF4_ChannelGroupVector groups = createChannelGroups(&c.context, cfg);
    // The order does not follow the insertion. Short (0x20, 4 bytes) comes before Long (0x10, 8
    // bytes), so the length counts before the identifier; Ext (0x50) comes after 0x1A0, so at
    // equal length extended messages follow standard ones. Within a message the plain group comes
    // first and the multiplexed groups follow by value, 1 before 3. The switches get no channel.
    EXPECT_EQ(groupLayout(groups), QStringList({QStringLiteral("CAN_2_DBC:Short"), QStringLiteral("CAN_2_DBC:Long"),
                                                QStringLiteral("CAN_2_DBC:Plain"), QStringLiteral("CAN_2_DBCMUX:M1"),
                                                QStringLiteral("CAN_2_DBCMUX:M3"), QStringLiteral("CAN_2_DBC:Ext")}));
    EXPECT_EQ(c.messages.errors,
              std::vector<std::string>({"CAN-DBC More than 1 Multiplexor available: CAN-2 msgID:1a0",
                                        "CAN-DBC Multiplexed channels without Multiplexor: CAN-2 msgID:2b0",
                                        "CAN-DBC Signal Outside does not fit into its message (start bit 60, length "
                                        "8, byte order 1): CAN-2 msgID:2c0",
                                        "CAN-DBC Signal BadOrder does not fit into its message (start bit 0, length "
                                        "8, byte order 7): CAN-2 msgID:2c0"}));
    for (const auto& g : groups) {
        for (const auto& ch : g->dataChannels)
            EXPECT_EQ(ch->context, &c.context);
    }

    // The later switch (8 bits at bit 8) decides: value 1 reaches only the group of value 1.
    MDF4_ChannelGroup& m1 = *groups[3];
    // Both indexes rely on the group order checked above.
    MDF4_ChannelGroup& m3 = *groups[4];
    // Byte 1 is 0x11. The 4-bit switch would read 1 and let the group of value 1 take the frame;
    // the 8-bit switch reads 17, so it is refused.
    const StdLogEntry frame = entryOf(canEntry(2, 10, 0x1A0, bytesOf({0, 0x11, 7, 0, 0, 0, 0, 0})));
    EXPECT_FALSE(m1.processLogEntry(&frame));
    const StdLogEntry one = entryOf(canEntry(2, 10, 0x1A0, bytesOf({0, 0x01, 7, 0, 0, 0, 0, 0})));
    EXPECT_TRUE(m1.processLogEntry(&one));
    EXPECT_FALSE(m3.processLogEntry(&one));
}

// With option value 4 the channels are prefixed with the name of the plain DBC group, even in the
// multiplexed group: Gear becomes CAN_0_DBC_Gear inside CAN_0_DBCMUX. The group names themselves
// stay as they are.
TEST(DbcFactory, ExportOptionBit2NamesChannelsAfterTheDbcGroup)
{
    Conversion c;
    TerminalStruct cfg(QStringLiteral("t"));
    cfg.cfg_can[0].export_options = 4;
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Speed"), 0x10, 0, 8);
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Mux"), 0x10, 8, 8);
    cfg.cfg_can[0].dbc_signals.back()->muxType = DBC_MUX_SWITCH;
    cfg.cfg_can[0].dbc_signals << dbcSignal(QStringLiteral("Gear"), 0x10, 16, 8);
    cfg.cfg_can[0].dbc_signals.back()->muxType = DBC_MUX_MULTIPLEXED;
    EXPECT_EQ(
        groupLayout(createChannelGroups(&c.context, cfg)),
        QStringList({QStringLiteral("CAN_0_DBC:CAN_0_DBC_Speed"), QStringLiteral("CAN_0_DBCMUX:CAN_0_DBC_Gear")}));
}

} // namespace

namespace {

// A DBC message whose signals cover many layouts: the group's records against what each channel extracts on
// its own, frame by frame (the channel-by-channel reading is the reference for the group's per-message plan).
struct LayoutCase {
    const char* what;
    // The data length in bytes, not the length code of a CAN FD frame: 64 stands for 64 bytes.
    uint8_t dlc;
    uint8_t byteOrder;
    bool multiplexed;
    int16_t muxStart; // the multiplexor's layout, when multiplexed
    int16_t muxLength;
    uint8_t muxByteOrder;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.what;
}

class DbcLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Each signal gets two equal channels, one inside the group and one that stands alone. Both sides
// see the same frames, and the bytes in the group's temporary file must equal the records put
// together from the lone channels.
TEST_P(DbcLayouts, GroupRecordsAreTheChannelsOwnValues)
{
    const LayoutCase& k = GetParam();
    Conversion c;
    // The signals and the multiplexor are declared before the channels made from them, so they are
    // destroyed after them.
    std::vector<std::unique_ptr<StreamingClass_DBC_Signal>> signalList;
    std::unique_ptr<StreamingClass_DBC_Signal> mux;
    if (k.multiplexed) {
        mux.reset(dbcSignal(QStringLiteral("MUX"), 0x123, k.muxStart, k.muxLength, k.muxByteOrder, 0, k.dlc));
        mux->muxType = DBC_MUX_SWITCH;
    }
    // The values lie around byte and word borders. With Intel order, start 3 and length 64 cover
    // bits 3 to 66 and so touch nine bytes, more than one 64-bit read can hold.
    const int starts[] = {0, 1, 3, 7, 8, 13, 31, 32, 39, 56, 60, 63, 100, 255, 440, 447, 500, 511};
    const int lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 56, 57, 63, 64};
    int n = 0;
    for (int start : starts) {
        for (int length : lengths) {
            if (dbcSignalBytes(start, length, k.byteOrder, k.dlc) == 0)
                continue;
            // Unsigned, signed, float and double in turn.
            const uint8_t valueType = uint8_t(n++ % 4);
            // The count has already moved on here, so the first signal is S1 with value type 0.
            // Types are dealt out without regard to length, so a float of 7 bits occurs too; what
            // it gives is decided by the lone channel.
            signalList.emplace_back(dbcSignal(QStringLiteral("S%1").arg(n), 0x123, int16_t(start), int16_t(length),
                                              k.byteOrder, valueType, k.dlc));
            if (k.multiplexed) {
                signalList.back()->muxType = DBC_MUX_MULTIPLEXED;
                // All signals share one multiplexor value, so a frame concerns either every
                // channel or none.
                signalList.back()->muxValue = 5;
            }
        }
    }
    // At least four signals are needed for each value type to occur once.
    ASSERT_GT(signalList.size(), 3u);
    std::vector<std::unique_ptr<MDF4_DataChannel>> groupChannels;
    std::vector<std::unique_ptr<MDF4_DataChannel_Linear_CAN_DBC>> reference;
    uint32_t need = 0;
    for (const auto& s : signalList) {
        groupChannels.push_back(
            std::make_unique<MDF4_DataChannel_Linear_CAN_DBC>(0, *s, s->name, k.multiplexed ? mux.get() : nullptr));
        groupChannels.back()->context = &c.context;
        reference.push_back(
            std::make_unique<MDF4_DataChannel_Linear_CAN_DBC>(0, *s, s->name, k.multiplexed ? mux.get() : nullptr));
        reference.back()->context = &c.context;
        // The largest need of any channel is the shortest payload from which the whole group can
        // be filled.
        need = std::max(need, reference.back()->payloadNeed);
    }
    Interface_MDF4_CAN_DBC group(QStringLiteral("G"), std::move(groupChannels), &c.context);
    // Without a plan the comparison below would not test what it is meant to.
    ASSERT_NE(group.framePlan(), nullptr);

    std::mt19937_64 rng(uint64_t(k.dlc) * 131 + k.byteOrder);
    QByteArray expected;
    uint32_t ts = 1000;
    for (int frame = 0; frame < 40; ++frame) {
        // Whole frames, and frames that hold only what the signals need (or less: those are skipped).
        const int size = frame % 4 == 3 ? int(need) : frame % 8 == 5 ? int(need) - 1 : int(k.dlc);
        // Frames 3, 7, 11 and so on hold exactly the needed bytes, frames 5, 13, 21 and so on one
        // byte less. The lower bound of 0 keeps a need of 0 from giving a negative size.
        QByteArray data(std::max(size, 0), '\0');
        for (char& b : data)
            b = char(rng());
        if (k.multiplexed && frame % 5 != 4) {
            // Mostly the signals' multiplexor value, sometimes another.
            const QByteArray whole = data.leftJustified(k.dlc, '\0');
            std::vector<uint8_t> bytes(whole.begin(), whole.end());
            // Writes the value 5 bit by bit into the padded copy, which has room for the
            // multiplexor even where the frame is cut short. The bytes are random, so zero bits
            // have to be cleared as well as one bits set. The copy is cut back to the frame's size
            // afterwards.
            for (int bit = 0; bit < k.muxLength; ++bit) {
                const uint64_t value = 5;
                int pos = k.muxStart;
                if (k.muxByteOrder == 1) {
                    pos = k.muxStart + bit;
                } else {
                    // Motorola: from the top bit down, as the DBC numbers them.
                    pos = k.muxStart;
                    // Walks from the top bit down to the wanted one; below bit 0 of a byte comes
                    // bit 7 of the next, which is 15 higher. With start 23 and length 10 the path
                    // is 23 down to 16, then 31 and 30, so bit 0 of the value lies at position 30
                    // and bit 2 at 16.
                    for (int i = 0; i < k.muxLength - 1 - bit; ++i)
                        pos = (pos % 8 == 0) ? pos + 15 : pos - 1;
                }
                uint8_t& byte = bytes[size_t(pos / 8)];
                const uint8_t m = uint8_t(1u << (pos % 8));
                byte = ((value >> bit) & 1u) ? uint8_t(byte | m) : uint8_t(byte & ~m);
            }
            data = QByteArray(reinterpret_cast<const char*>(bytes.data()), data.size());
        }
        QByteArray raw = canEntry(0, ts, 0x123, data.leftJustified(k.dlc, '\0'));
        // The frame keeps stating its full length while the entry is cut, so it still matches the
        // message and only the payload is short.
        raw[7] = char(k.dlc);
        raw.chop(k.dlc - data.size());
        // The size field is little-endian and must follow the cut, or it would no longer describe
        // the entry.
        raw[2] = char((raw.size() - 4) & 0xFF);
        raw[3] = char((raw.size() - 4) >> 8);
        const StdLogEntry e = entryOf(raw);
        ASSERT_TRUE(e.valid);
        ASSERT_EQ(e.payloadSize(), data.size());
        ts += 100;

        // The group takes a frame for all of its channels or for none.
        std::vector<uint8_t> out;
        bool taken = false;
        // A frame that is too short is not shown to the lone channels: those with enough bytes
        // would take it and move their timestamp and count, while the group takes nothing.
        if (uint32_t(data.size()) >= need) {
            taken = true;
            for (const auto& ch : reference)
                taken = ch->extractData(&e, out) && taken;
        }
        EXPECT_EQ(group.processLogEntry(&e), taken) << "frame " << frame;
        // A record is the 8-byte timestamp followed by the channels' bytes in channel order.
        if (taken) {
            expected += le(e.timestamp, 8);
            expected += QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size()));
        }
    }
    // If no frame had been taken, the comparisons below would hold for empty data.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(group.getSampleCount(), uint64_t(expected.size()) / group.recordSize());
    EXPECT_EQ(tmpFileBytes(*group.tmpFile).toHex(), expected.toHex());
    // The channels' own timestamp states come out as the group kept them.
    group.syncChannels();
    // The records alone would not show a drift in this bookkeeping, so each channel's last
    // timestamp, count and interval sum are compared too.
    for (size_t i = 0; i < reference.size(); ++i) {
        EXPECT_EQ(group.dataChannels[i]->timestamp, reference[i]->timestamp);
        EXPECT_EQ(group.dataChannels[i]->sampleCount, reference[i]->sampleCount);
        EXPECT_EQ(group.dataChannels[i]->sumInterval, reference[i]->sumInterval);
    }
}

// The multiplexors cross byte borders on purpose: start 4 with 6 bits covers bits 4 to 9, and
// start 4 with 64 bits covers bits 4 to 67, hence nine bytes. Where multiplexed is false the last
// three values are not used.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbcLayouts,
    ::testing::Values(LayoutCase{"intel 8 bytes", 8, 1, false, 0, 0, 1},
                      LayoutCase{"motorola 8 bytes", 8, 0, false, 0, 0, 1},
                      LayoutCase{"intel 5 bytes", 5, 1, false, 0, 0, 1},
                      LayoutCase{"motorola 3 bytes", 3, 0, false, 0, 0, 1},
                      LayoutCase{"intel 64 bytes", 64, 1, false, 0, 0, 1},
                      LayoutCase{"motorola 64 bytes", 64, 0, false, 0, 0, 1},
                      LayoutCase{"intel 12 bytes multiplexed", 12, 1, true, 4, 6, 1},
                      LayoutCase{"motorola 8 bytes motorola multiplexor", 8, 0, true, 23, 10, 0},
                      LayoutCase{"intel 64 bytes nine-byte multiplexor", 64, 1, true, 4, 64, 1}),
    caseName<LayoutCase>);

} // namespace
