/*
 * Feeds hand-built log entries to channel groups for AGM, N5TAP, CAN-AIM and GPS data, and to a
 * single EtherCAT channel, then checks the bytes they produce. A group takes an entry through
 * processLogEntry, which returns false when it does not use it, and appends fixed-size records to
 * a temporary file: an 8-byte timestamp, then the channel values. The records helper reads that
 * file back. The Factory tests start one step earlier, with a terminal configuration, and check
 * which groups createChannelGroups makes, in what order, and where its complaints go. Messages are
 * collected in the Conversion that owns the context.
 */
#include "interface_mdf4_agm.h"
#include "interface_mdf4_can_aim.h"
#include "interface_mdf4_ethercat.h"
#include "interface_mdf4_factory.h"
#include "interface_mdf4_gps.h"
#include "interface_mdf4_n5tap.h"
#include "mdf4_channelgroup_list.h"
#include "n5tap_ted_info.h"
#include "worker_test_util.h"

#include <cstring>
#include <random>
#include <tuple>

using namespace convtest;

namespace {

// Byte strings are compared as hex text, so a failed expectation shows readable bytes.
QByteArray hexOf(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())).toHex();
}

QByteArray hex(const QByteArray& b)
{
    return b.toHex();
}

// Every record of a group's temporary file.
std::vector<QByteArray> records(MDF4_ChannelGroup& g)
{
    std::vector<QByteArray> out;
    if (!g.tmpFile || !g.tmpFile->hasName())
        return out;
    QByteArray bytes(int(g.tmpFile->size()), '\0');
    // Reading is opened and finished around the block read, because several tests go on feeding
    // entries to the same group after looking at its records.
    EXPECT_TRUE(g.tmpFile->startReading());
    g.tmpFile->readBlock(reinterpret_cast<uint8_t*>(bytes.data()), g.tmpFile->size());
    g.tmpFile->finishReading();
    const int size = int(g.recordSize());
    for (int i = 0; i + size <= bytes.size(); i += size)
        out.push_back(bytes.mid(i, size));
    return out;
}

TEST(AgmGroup, SixWordsInMillionthsOfTheirUnit)
{
    Conversion c;
    Interface_MDF4_AGM g(&c.context);
    // A group built directly gets its channels' contexts by hand here; groups from
    // createChannelGroups come with them set, as the Factory test checks.
    for (auto& ch : g.dataChannels)
        ch->context = &c.context;
    QByteArray payload;
    // The cast to 64 bits followed by a width of 4 keeps the low four bytes, so -1000000 goes out
    // as its two's complement pattern. Six words make a payload of 24 bytes.
    for (int64_t v : {1000000, 0, -1000000, 250000, 0, 0})
        putLe(payload, uint64_t(v), 4);
    const StdLogEntry e = entryOf(timedEntry(2, 3, 50, payload, 0, 25));
    ASSERT_TRUE(g.processLogEntry(&e));
    ASSERT_EQ(g.dataChannels.size(), 6u);
    EXPECT_EQ(g.dataChannels[3]->name, QStringLiteral("GYRO_X"));
    EXPECT_EQ(g.dataChannels[3]->unit, QStringLiteral("°/s"));
    // The first 8 bytes of a record are the timestamp. What follows equals the payload unchanged:
    // the raw integers are stored, and the scaling to units is left to the channel description.
    EXPECT_EQ(records(g).front().mid(8).toHex(), payload.toHex());
    // A short sample is skipped whole.
    const StdLogEntry cut = entryOf(timedEntry(2, 3, 60, payload.left(20)));
    EXPECT_FALSE(g.processLogEntry(&cut));
    EXPECT_EQ(c.messages.warnings.size(), 1u);
}

// The group checks a sample's timestamp once for its six channels: through the group list, its records, the
// channels' timestamps and statistics, the samples left out and the lines said are those of a group that lets
// every channel take the sample, over timestamps that wrap, jump, repeat and step back, and samples cut short.
TEST(AgmGroup, HeldTimestampsGiveTheChannelsOwnProcessing)
{
    // Two separate conversions keep the messages and statistics of the two groups apart, so their
    // counts can be compared at the end.
    Conversion own;
    Conversion plain;
    auto agm = std::make_unique<Interface_MDF4_AGM>(&own.context);
    // The reference is the plain base group with the same name and record filter. It has six
    // channels of the AGM kind, told apart by their index, and each of them handles the timestamps
    // itself.
    auto standard = std::make_unique<MDF4_ChannelGroup>(&plain.context);
    standard->name = agm->name;
    standard->recordTypeFilter = agm->recordTypeFilter;
    for (int i = 0; i < 6; ++i) {
        agm->dataChannels[size_t(i)]->context = &own.context;
        auto channel = std::make_unique<MDF4_DataChannel_Linear_AGM>(QStringLiteral("c%1").arg(i), 2, 4, QString(),
                                                                     1e-6, 0.0, 0.0, 0.0, i);
        channel->context = &plain.context;
        standard->dataChannels.push_back(std::move(channel));
    }
    MDF4_ChannelGroupList ownList(&own.context);
    MDF4_ChannelGroupList plainList(&plain.context);
    std::vector<std::unique_ptr<MDF4_ChannelGroup>> groups;
    groups.push_back(std::move(agm));
    ownList.addGroups(std::move(groups));
    groups.push_back(std::move(standard));
    plainList.addGroups(std::move(groups));
    // The fixed seed makes each run use the same sequence.
    std::mt19937 rng(5);
    // This is 0x100000 = 1048576 counts below the 32-bit limit, so the clock passes through zero
    // early in the run.
    uint32_t t = 0xFFF00000u;
    for (int n = 0; n < 5000; ++n) {
        const uint32_t kind = rng() % 200;
        // Of 200 values of kind, 180 step on by 1000, 8 repeat the timestamp, 8 step back by 5000,
        // 2 jump by 0x30000000 and 2 by 7000000. Adding uint32_t(-5000) is a subtraction, since
        // unsigned arithmetic wraps.
        t += kind < 180 ? 1000 : kind < 188 ? 0 : kind < 196 ? uint32_t(-5000) : kind < 198 ? 0x30000000u : 7000000;
        QByteArray payload;
        for (int w = 0; w < 6; ++w)
            putLe(payload, rng(), 4);
        // Every fiftieth entry has record type 1 in place of 2, 100 of the 5000 in all. About one
        // payload in forty is cut to between 0 and 23 bytes, so at least one byte of the 24 is
        // missing.
        const StdLogEntry e = entryOf(timedEntry(n % 50 == 7 ? 1 : 2, uint8_t(rng() % 2), t,
                                                 rng() % 40 == 0 ? payload.left(int(rng() % 24)) : payload));
        // Both lists get the same entry, so a difference in the results can come only from the
        // groups.
        ownList.dispatchLogEntry(e);
        plainList.dispatchLogEntry(e);
    }
    ownList.finishLog();
    plainList.finishLog();
    MDF4_ChannelGroup& a = *ownList.groups().front();
    MDF4_ChannelGroup& b = *plainList.groups().front();
    EXPECT_EQ(records(a), records(b));
    // The AGM group holds the timestamp state once for its channels, so it has to be brought into
    // them before their fields are read. The reference needs no such step.
    a.syncChannels();
    for (size_t i = 0; i < 6; ++i) {
        const MDF4_DataChannel& x = *a.dataChannels[i];
        const MDF4_DataChannel& y = *b.dataChannels[i];
        // Comparing tuples checks five fields in one expectation; the streamed index tells which
        // channel differs.
        EXPECT_EQ(std::make_tuple(x.timestamp, x.sampleCount, x.minInterval, x.maxInterval, x.sumInterval),
                  std::make_tuple(y.timestamp, y.sampleCount, y.minInterval, y.maxInterval, y.sumInterval))
            << i;
    }
    // These two lower bounds keep the comparison from passing on nothing: the random entries must
    // have given many good samples and some damaged timestamps.
    EXPECT_GT(a.getSampleCount(), 1000u);
    EXPECT_GT(a.damagedTimestamps, 0u);
    EXPECT_EQ(a.damagedTimestamps, b.damagedTimestamps);
    EXPECT_EQ(a.possiblyDamagedTimestamps, b.possiblyDamagedTimestamps);
    EXPECT_EQ(own.messages.status.size(), plain.messages.status.size());
    EXPECT_EQ(own.messages.warnings.size(), plain.messages.warnings.size());
}

// Each value becomes two little-endian bytes; -2, for example, is stored as FE FF.
QByteArray n5tapValues(std::initializer_list<int> values)
{
    QByteArray p;
    for (int v : values)
        putLe(p, uint64_t(v), 2);
    return p;
}

TEST(N5tapGroup, ChannelsFromTheDataRebuiltWhenMoreArriveAndNamedByTed)
{
    Conversion c;
    Interface_MDF4_N5TAP g(4, &c.context);
    EXPECT_EQ(g.name, QStringLiteral("RS485-4-N5TAP"));
    // The group has no fixed channel count: the first entry it accepts decides it. Three 16-bit
    // values give three channels, and a record of 8 + 3 * 2 = 14 bytes.
    const StdLogEntry three = entryOf(timedEntry(5, 4, 10, n5tapValues({1, -2, 3}), 0, 3));
    const StdLogEntry otherPort = entryOf(timedEntry(5, 5, 11, n5tapValues({1, 2, 3}), 0, 3));
    ASSERT_TRUE(g.processLogEntry(&three));
    // The group was made for number 4, so an entry from number 5 is refused although its payload
    // has the right form.
    EXPECT_FALSE(g.processLogEntry(&otherPort));
    ASSERT_EQ(g.dataChannels.size(), 3u);
    EXPECT_EQ(g.dataChannels[2]->name, QStringLiteral("Channel-Nr-2"));
    EXPECT_EQ(g.recordSize(), 14u);
    EXPECT_EQ(records(g).size(), 1u);

    const StdLogEntry four = entryOf(timedEntry(5, 4, 20, n5tapValues({5, 6, 7, 8}), 0, 4));
    // A fourth value forces the channels to be rebuilt. Records of the old length cannot stay in
    // the same file, so the one at time 10 is gone, the file starts again with the entry at time
    // 20, and one warning is given.
    ASSERT_TRUE(g.processLogEntry(&four));
    EXPECT_EQ(g.dataChannels.size(), 4u);
    EXPECT_EQ(records(g).size(), 1u);
    EXPECT_EQ(records(g).front().toHex(), hex(le(20, 8) + n5tapValues({5, 6, 7, 8})));
    EXPECT_EQ(c.messages.warnings.size(), 1u);
    const StdLogEntry threeAgain = entryOf(timedEntry(5, 4, 30, n5tapValues({1, 2, 3}), 0, 3));
    // The reverse does not rebuild: three values no longer fill the four channels, so the entry is
    // refused.
    EXPECT_FALSE(g.processLogEntry(&threeAgain));

    // A NUL inside the text ends it; what follows is left over from the module's buffer.
    static const char tedText[] =
        "0MODULE0001xxxxxxxxxxxxxxxxxxxx LOCAT=Pressure$PHYSU=bar$SENEQ=0$SENSA=0.5$SENSB=0.01$\0junk";
    // The length is passed explicitly because a constructor that looks for the end of the string
    // would stop at the inner NUL and lose the tail under test. One is subtracted for the
    // literal's own terminator.
    const QByteArray ted(tedText, int(sizeof(tedText)) - 1);
    const StdLogEntry tedEntry = entryOf(rawEntry(251, 4, 0, 1, ted));
    // A text entry is no sample, so the result is false even though it changes a channel. The 1
    // given to rawEntry selects channel 1.
    EXPECT_FALSE(g.processLogEntry(&tedEntry));
    // The cast gives access to the scaling of the concrete channel type. SENSB becomes the factor
    // and SENSA the offset, so a raw 100 would mean 0.5 + 0.01 * 100 = 1.5 bar.
    const auto* ch1 = static_cast<MDF4_DataChannel_Linear_N5TAP*>(g.dataChannels[1].get());
    EXPECT_EQ(ch1->name, QStringLiteral("Pressure"));
    EXPECT_EQ(ch1->unit, QStringLiteral("bar"));
    EXPECT_DOUBLE_EQ(ch1->factor, 0.01);
    EXPECT_DOUBLE_EQ(ch1->offset, 0.5);
    // Without LOCAT the name falls back to the module id, the ten characters after the first one.
    // PHYSU is given, but there are no scaling fields, so the values stay raw and the unit says
    // so.
    const StdLogEntry noLocat = entryOf(rawEntry(251, 4, 0, 2, QByteArray("0MODULE0002xxxxxxxxxxxxxxxxxxxx PHYSU=V$")));
    g.processLogEntry(&noLocat);
    EXPECT_EQ(g.dataChannels[2]->name, QStringLiteral("MODULE0002"));
    EXPECT_EQ(g.dataChannels[2]->unit, QStringLiteral("raw ADC"));
    // The channels are numbered 0 to 3, so a text for channel 7 has no target and must be refused
    // without touching the list.
    const StdLogEntry beyond = entryOf(rawEntry(251, 4, 0, 7, ted));
    EXPECT_FALSE(g.processLogEntry(&beyond));
}

// One TED text with the results expected from it.
struct TedCase {
    const char* what;
    const char* text;
    bool valid;
    // Expected value for a raw 100: SENSA + SENSB * 100 with a valid scaling, otherwise the raw
    // 100 itself.
    double physicalOf100;
    const char* moduleId;
};

// GoogleTest finds this overload by argument lookup and prints the case's label in place of its
// raw bytes.
void PrintTo(const TedCase& c, std::ostream* os)
{
    *os << c.what;
}

class TedParse : public ::testing::TestWithParam<TedCase> {};

TEST_P(TedParse, FieldsAndScaling)
{
    const TedCase& k = GetParam();
    N5Tap_TED_Info ted;
    // The object is filled with other values first, so the second call must reset whatever its
    // text does not give. At 32 characters this first text is also long enough for a module id,
    // which has to be cleared for the shorter texts.
    ted.set_ted_text(QStringLiteral("SENEQ=1$SENSA=7$SENSB=7$LOCAT=x$"));
    ted.set_ted_text(QString::fromUtf8(k.text));
    EXPECT_EQ(ted.scaling_valid, k.valid);
    EXPECT_DOUBLE_EQ(ted.get_physical_value(100), k.physicalOf100);
    EXPECT_EQ(ted.module_id, QString::fromUtf8(k.moduleId));
}

// Scaling counts as valid with SENEQ=0 and numbers that parse with a decimal point; "1,5" does
// not. Blanks around a name or value are ignored, and the last field may lack its dollar sign: 1 +
// 3 * 100 = 301. The module id appears from 31 characters on, taken from the second to the
// eleventh.
INSTANTIATE_TEST_SUITE_P(
    Cases, TedParse,
    ::testing::Values(TedCase{"valid", "SENEQ=0$SENSA=0.5$SENSB=2$", true, 200.5, ""},
                      TedCase{"other equation", "SENEQ=1$SENSA=0.5$SENSB=2$", false, 100.0, ""},
                      TedCase{"decimal comma", "SENEQ=0$SENSA=1,5$SENSB=2$", false, 100.0, ""},
                      TedCase{"blanks around", "SENEQ=0$SENSA=0$SENSB = 2 $", true, 200.0, ""},
                      TedCase{"last field without dollar", "SENEQ=0$SENSA=1$SENSB=3", true, 301.0, ""},
                      TedCase{"30 characters", "012345678901234567890123456789", false, 100.0, ""},
                      TedCase{"31 characters", "0123456789012345678901234567890", false, 100.0, "1234567890"},
                      TedCase{"no fields", "", false, 100.0, ""}),
    caseName<TedCase>);

// Describes one AIM message with the fixed identifier 0x300. The samples need channels * samples *
// size bytes plus the gaps, which must fit in msgLength: one channel with four 2-byte samples
// fills the default 8 bytes exactly.
AimMsgMeta aimLayout(int channels, int samples, int size, int gap, bool isSigned, int msgLength = 8)
{
    AimMsgMeta l;
    l.MsgId = 0x300;
    l.msgLength = msgLength;
    l.channelsInMsg = channels;
    l.samplesInMsg = samples;
    l.sampleSizeInBytes = quint8(size);
    l.gapBetweenChannelsInBytes = quint8(gap);
    l.isSigned = isSigned;
    l.unit = QStringLiteral("N");
    return l;
}

// A CAN-AIM group on channel 2 together with its conversion, so a test only has to feed messages.
struct AimRun {
    explicit AimRun(const AimMsgMeta& layout) : group(2, QStringLiteral("CAN_2_AIM_0"), layout, &c.context)
    {
        for (auto& ch : group.dataChannels)
            ch->context = &c.context;
    }
    // Builds a message that matches the group's channel and identifier. Tests that need a mismatch
    // call feed with their own entry.
    bool message(uint32_t t, const QByteArray& data) { return feed(canEntry(2, t, 0x300, data)); }
    bool feed(const QByteArray& bytes)
    {
        const StdLogEntry e = entryOf(bytes);
        return group.processLogEntry(&e);
    }
    // Must stay declared before group: members are initialized in declaration order, and group
    // takes the address of this context in its constructor.
    Conversion c;
    Interface_MDF4_CAN_AIM group;
};

TEST(AimGroup, SamplesSpreadOverTheIntervalToTheNextMessage)
{
    AimRun run(aimLayout(2, 4, 2, 0, false, 16));
    QByteArray m1;
    // The samples of channel 0 come first, 0x100 to 0x103, then those of channel 1, 0x104 to
    // 0x107. Record s therefore pairs 0x100 + s with 0x104 + s.
    for (int i = 0; i < 8; ++i)
        putLe(m1, uint64_t(0x100 + i), 2);
    EXPECT_TRUE(run.message(1000, m1));
    // The first message is accepted but held back: the spacing of its samples is known only when
    // the next one arrives.
    EXPECT_EQ(run.group.getSampleCount(), 0u);
    EXPECT_TRUE(run.message(1400, QByteArray(16, '\x11')));
    const auto recs = records(run.group);
    ASSERT_EQ(recs.size(), 4u);
    // The interval of 400 is divided among four samples, giving the times 1000, 1100, 1200 and
    // 1300.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(recs[size_t(s)].toHex(), hex(le(1000 + 100 * s, 8) + le(0x100 + s, 2) + le(0x104 + s, 2)));
    EXPECT_EQ(run.group.getSampleCount(), 4u);
    EXPECT_EQ(run.group.dataChannels[1]->sampleCount, 4u);
    // Each message releases the one before it, so the third brings the count to eight and record 4
    // starts at the second message's own time, 1400.
    EXPECT_TRUE(run.message(1800, QByteArray(16, '\x22')));
    EXPECT_EQ(records(run.group).size(), 8u);
    EXPECT_EQ(records(run.group)[4].toHex(), hex(le(1400, 8) + le(0x1111, 2) + le(0x1111, 2)));
    // Other lengths, identifiers and channels are not the module's.
    EXPECT_FALSE(run.message(1900, QByteArray(8, '\0')));
    EXPECT_FALSE(run.feed(canEntry(2, 1900, 0x301, QByteArray(16, '\0'))));
    EXPECT_FALSE(run.feed(canEntry(3, 1900, 0x300, QByteArray(16, '\0'))));
}

TEST(AimGroup, WrapOfTheClockBetweenTwoMessages)
{
    AimRun run(aimLayout(1, 4, 2, 0, false));
    run.message(0xFFFFFF00u, QByteArray(8, '\0'));
    // The distance across the wrap is 256 + 256 = 512, so the samples lie 128 apart and the last
    // one is at +384. Its 8-byte timestamp runs on past 32 bits and does not start again from
    // zero.
    run.message(256, QByteArray(8, '\0'));
    const auto recs = records(run.group);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[3].left(8).toHex(), le(0xFFFFFF00ull + 384, 8).toHex());
}

TEST(AimGroup, ThreeByteSignedSamplesAndSingleMessageModules)
{
    AimRun run(aimLayout(1, 2, 3, 0, true));
    const auto& ch = *run.group.dataChannels[0];
    // Three-byte samples are widened to four bytes in the record, and type 2 is MDF4's
    // little-endian signed integer. The range is symmetric, plus and minus 2^23 - 1.
    EXPECT_EQ(ch.byteSize, 4u);
    EXPECT_EQ(ch.dataType, 2u);
    EXPECT_DOUBLE_EQ(ch.rangeMin, -8388607.0);
    EXPECT_DOUBLE_EQ(ch.rangeMax, 8388607.0);
    // The bytes 00 00 80 are 0x800000, the lowest 24-bit value. It must be extended to -8388608
    // with its sign and is stored as it is, although it lies one below rangeMin. The second sample
    // is 1, and the last two bytes are unused.
    run.message(10, bytesOf({0, 0, 0x80, 1, 0, 0, 0, 0}));
    EXPECT_EQ(run.group.getSampleCount(), 0u);
    run.message(20, QByteArray(8, '\0'));
    EXPECT_EQ(records(run.group)[0].mid(8).toHex(), le(uint32_t(-8388608), 4).toHex());
    EXPECT_EQ(records(run.group)[1].mid(8).toHex(), le(1, 4).toHex());
}

TEST(GpsGroup, ValuesDateAndTime)
{
    Conversion c;
    Interface_MDF4_GPS g(&c.context);
    for (auto& ch : g.dataChannels)
        ch->context = &c.context;
    QByteArray p;
    p.append(char(0)).append(char(12)).append(char(34)).append(char(56));
    putLe(p, 2021, 2);
    p.append(char(3)).append(char(15));
    putLe(p, 2755, 2);
    putLe(p, 1234, 2);
    // Latitude and longitude are sign and magnitude, not two's complement: the top bit is the sign
    // and the rest counts ten-millionths of a degree, so 450000000 with the bit set is -45.0.
    putLe(p, 450000000u | 0x80000000u, 4);
    putLe(p, 0x80000000u, 4);
    putLe(p, uint16_t(-10), 2);
    const StdLogEntry e = entryOf(timedEntry(9, 7, 99, p));
    ASSERT_TRUE(g.processLogEntry(&e));
    const QByteArray r = records(g).front();
    double lat = 0;
    double lon = 0;
    // The doubles sit at the odd offsets 9 and 17, after the 8-byte timestamp and a one-byte
    // value, so they are copied out and not read through a pointer.
    std::memcpy(&lat, r.constData() + 9, 8);
    std::memcpy(&lon, r.constData() + 17, 8);
    EXPECT_EQ(r.mid(8, 1).toHex(), QByteArray("00"));
    EXPECT_EQ(lat, -45.0);
    // A zero magnitude with the sign bit gives negative zero. It compares equal to 0.0, so the
    // sign needs its own check.
    EXPECT_TRUE(std::signbit(lon) && lon == 0.0);
    // The record has 1234 before 2755, the reverse of the payload. The last six bytes are the
    // time: 12:34:56 is 45296000 ms after midnight, 0x02B32980, followed by 13588 days since 1
    // January 1984, 0x3514.
    EXPECT_EQ(r.mid(25).toHex(),
              hex(le(1234, 2) + le(2755, 2) + le(uint16_t(-10), 2) + bytesOf({0x80, 0x29, 0xB3, 0x02, 0x14, 0x35})));
    // The full payload has 22 bytes; one byte less is enough to refuse the sample.
    const StdLogEntry cut = entryOf(timedEntry(9, 7, 100, p.left(21)));
    EXPECT_FALSE(g.processLogEntry(&cut));
}

struct EcatCase {
    const char* what;
    uint8_t dataType;
    uint16_t startBit;
    QByteArray expected;
};

void PrintTo(const EcatCase& c, std::ostream* os)
{
    *os << c.what;
}

class EthercatChannel : public ::testing::TestWithParam<EcatCase> {};

TEST_P(EthercatChannel, ReadsItsBytesOrBit)
{
    const EcatCase& k = GetParam();
    Conversion c;
    StreamingClass_EtherCAT_Signal s;
    s.name = QStringLiteral("sig");
    // The description does not find its way into the channel's name, which stays "sig".
    s.description = QStringLiteral("Add a Note...");
    s.data_type = k.dataType;
    s.start_bit = k.startBit;
    MDF4_DataChannel_Linear_Ethercat ch(1, s);
    ch.context = &c.context;
    EXPECT_EQ(ch.name, QStringLiteral("sig"));
    // The signals start after 12 leading bytes. Start bits count from there, so bit 13 is bit 5 of
    // the second byte, 0x20, and reads 1.
    const StdLogEntry e = entryOf(timedEntry(10, 1, 5, QByteArray(12, '\0') + bytesOf({0x00, 0x20, 0x34, 0x12})));
    std::vector<uint8_t> out;
    ASSERT_TRUE(ch.extractData(&e, out));
    EXPECT_EQ(hexOf(out), k.expected.toHex());
    // The payload is long enough, so the refusal comes from the entry's number, 0 where the
    // channel was made for 1.
    const StdLogEntry other = entryOf(timedEntry(10, 0, 5, QByteArray(16, '\0')));
    EXPECT_FALSE(ch.extractData(&other, out));
}

// Types 50 and 53 bring their own bit position and use the start bit just to pick the byte: type
// 53 at start bit 8 reads bit 5 of 0x20. Likewise the 16-bit integer at bit 20 begins at byte 20 /
// 8 = 2, the remainder being ignored.
INSTANTIATE_TEST_SUITE_P(Cases, EthercatChannel,
                         ::testing::Values(EcatCase{"boolean bit 5 of byte 1", 1, 13, bytesOf({1})},
                                           EcatCase{"bit3 reads bit 2", 50, 13, bytesOf({0})},
                                           EcatCase{"bit6 reads bit 5", 53, 8, bytesOf({1})},
                                           EcatCase{"integer16 at bit 20", 3, 20, bytesOf({0x34, 0x12})},
                                           EcatCase{"real32 gives its first byte", 8, 16, bytesOf({0x34})},
                                           EcatCase{"unknown type gives zero", 99, 16, bytesOf({0})}),
                         caseName<EcatCase>);

TEST(Factory, OrderAndConditions)
{
    Conversion c;
    TerminalStruct cfg(QStringLiteral("t"));
    cfg.cfg_gps.enabled = 1;
    cfg.cfg_agm.enabled = 1;
    cfg.cfg_rs485[1].n5tap_cfg.enabled = 1; // supply off: no group
    cfg.cfg_rs485[2].n5tap_cfg.enabled = 1;
    cfg.cfg_rs485[2].supply_out_enabled = 1;
    // Supply alone makes no group either; port 2 is the one with both settings on.
    cfg.cfg_rs485[3].supply_out_enabled = 1;
    cfg.cfg_can[5].dbc_signals << dbcSignal(QStringLiteral("S"), 0x10, 0, 8);
    // Numbers 3 and 0 are enabled in reverse, as are the AIM channels below, to show that the
    // groups follow the index and not the order of configuration.
    cfg.cfg_ethercat[3].enabled = 1;
    cfg.cfg_ethercat[0].enabled = 1;
    cfg.cfg_can[1].set_aim_modules({aimLayout(1, 4, 2, 0, false), aimLayout(2, 4, 2, 0, false, 8)});
    cfg.cfg_can[0].set_aim_modules({aimLayout(1, 2, 2, 0, false)});
    const MDF4_ChannelGroupVector groups = createChannelGroups(&c.context, cfg);
    QStringList names;
    for (const auto& g : groups)
        names << g->name;
    EXPECT_EQ(names, QStringList({QStringLiteral("GPS"), QStringLiteral("Accelerometer/Gyroscope"),
                                  QStringLiteral("RS485-2-N5TAP"), QStringLiteral("CAN_5_DBC"),
                                  QStringLiteral("Ethercat-0"), QStringLiteral("Ethercat-3"),
                                  QStringLiteral("CAN_0_AIM_0"), QStringLiteral("CAN_1_AIM_0")}));
    // The second AIM row of channel 1 needs 16 bytes of an 8-byte message.
    ASSERT_EQ(c.messages.errors.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a test for a prefix.
    EXPECT_EQ(c.messages.errors[0].rfind("CAN-AIM module 1 does not fit", 0), 0u) << c.messages.errors[0];
    for (const auto& g : groups) {
        for (const auto& ch : g->dataChannels)
            EXPECT_EQ(ch->context, &c.context);
    }
}

// Channels that hold no bits passed the length check whatever their count: a head asking for 2^31 of them made
// the conversion run out of memory. Such rows are left out with a warning, before any channel is made.
TEST(Factory, AimRowsWhoseChannelsHoldNoSamplesAreLeftOut)
{
    // The first two rows need zero bytes and so fit in any message. The third needs 0x10000000
    // bytes and fits in its claimed length of 0x7FFFFFFF, but a CAN FD frame carries at most 64.
    const struct {
        const char* what;
        AimMsgMeta row;
    } cases[] = {
        {"0-byte samples", aimLayout(0x7FFFFFFF, 1, 0, 0, false)},
        {"no samples", aimLayout(0x7FFFFFFF, 0, 2, 0, false)},
        {"a message longer than any CAN frame", aimLayout(0x10000000, 1, 1, 0, false, 0x7FFFFFFF)},
    };
    for (const auto& k : cases) {
        Conversion c;
        TerminalStruct cfg(QStringLiteral("t"));
        cfg.cfg_can[3].set_aim_modules({k.row, aimLayout(1, 2, 2, 0, false)});
        const MDF4_ChannelGroupVector groups = createChannelGroups(&c.context, cfg);
        ASSERT_EQ(groups.size(), 1u) << k.what;
        // The number in the name is the row's index in the configuration, so the valid second row
        // remains 1 although the row before it gives no group.
        EXPECT_EQ(groups[0]->name, QStringLiteral("CAN_3_AIM_1")) << k.what;
        ASSERT_EQ(c.messages.warnings.size(), 1u) << k.what;
        EXPECT_EQ(c.messages.warnings[0].rfind("CAN-AIM module 0 is left out: ", 0), 0u) << c.messages.warnings[0];
        EXPECT_TRUE(c.messages.errors.empty()) << k.what;
    }
}

// Kept outside the test because Qt takes a plain function pointer as message handler, which cannot
// carry captured state.
QStringList g_debugLines;

void recordDebugLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_debugLines << text;
}

// An EtherCAT signal of a type the conversion does not read is still a channel (of one byte); that is said in the
// debug output, not in the user's conversion log.
TEST(Factory, UnsupportedEthercatTypesAreToldInTheDebugOutputOnly)
{
    Conversion c;
    TerminalStruct cfg(QStringLiteral("t"));
    cfg.cfg_ethercat[0].enabled = 1;
    auto* slave = new StreamingClass_EtherCAT_Slave;
    for (const uint8_t type : {uint8_t(8), uint8_t(3), uint8_t(99)}) {
        auto* s = new StreamingClass_EtherCAT_Signal;
        s->name = QStringLiteral("type%1").arg(type);
        s->data_type = type;
        s->mdf4_flag = 1;
        slave->signal_list << s;
    }
    cfg.cfg_ethercat[0].slave_list << slave;
    g_debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordDebugLine);
    const MDF4_ChannelGroupVector groups = createChannelGroups(&c.context, cfg);
    // The handler applies to the whole process. It is put back before the first assertion, since a
    // failing ASSERT leaves the test at once.
    qInstallMessageHandler(previous);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->dataChannels.size(), 3u);
    EXPECT_TRUE(c.messages.warnings.empty()) << c.messages.warnings.front();
    EXPECT_TRUE(c.messages.errors.empty());
    EXPECT_TRUE(c.messages.status.empty());
    const QString lead =
        QStringLiteral("ERROR - MDF4 CONVERSION: Trying to Convert an Unknown EtherCAT Type to MDF4! Type: ");
    // Other debug output may be captured too, so the lines are filtered first. Types 8 and 99 are
    // reported in signal order; type 3 is supported and must not appear.
    EXPECT_EQ(g_debugLines.filter(QStringLiteral("ERROR - MDF4 CONVERSION")),
              QStringList({lead + QStringLiteral("8"), lead + QStringLiteral("99")}));
}

TEST(Factory, EverythingOffGivesNoGroup)
{
    Conversion c;
    // A freshly constructed configuration has no interface switched on, so there is nothing to
    // convert and no group.
    TerminalStruct cfg(QStringLiteral("t"));
    EXPECT_TRUE(createChannelGroups(&c.context, cfg).empty());
}

} // namespace
