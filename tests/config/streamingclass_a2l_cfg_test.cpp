/*
 * Exercises the A2L configuration record: its defaults, binary form, equality, copying, DAQ limit
 * checks and the numbering of DAQ lists and ODTs. The serialization tests fill a record with
 * fillSample, turn it into bytes, read those bytes or an altered form of them into a second record
 * and check what arrives. Lists and events are heap objects made by small helpers and handed over
 * through the record's setters, so a leak or double delete shows up under ASan. Offsets and
 * lengths in the version and damage tests are counted from what fillSample writes, so a change to
 * its strings or list sizes must be carried into them.
 */
#include "record_test_util.h"
#include "streamingclass_a2l_cfg.h"

#include <gtest/gtest.h>

using recordtest::hex;

namespace {

// Builds a heap-allocated list with odtCount ODTs; the record that receives it through set_daqs
// takes over its deletion. An odtCount of 0 gives a list without ODTs, which the limit and
// numbering tests rely on.
StreamingClass_A2L_DAQ* daq(const char* name, qint32 canId, int odtCount, quint8 firstPid = 0)
{
    auto* d = new StreamingClass_A2L_DAQ;
    d->name = QString::fromLatin1(name);
    d->can_id = canId;
    d->first_pid = firstPid;
    d->max_odt = 8;
    d->odt_size = 7;
    for (int i = 0; i < odtCount; ++i) {
        auto* o = new StreamingClass_A2L_ODT;
        auto* e = new StreamingClass_A2L_ODT_ELEMENT;
        e->size = 2;
        e->names << QStringLiteral("m%1").arg(i);
        // Each ODT also gets an element left at its defaults, so totals and numbering are tested
        // with more than one element per ODT.
        o->elements << e << new StreamingClass_A2L_ODT_ELEMENT;
        d->odts << o;
    }
    return d;
}

StreamingClass_A2L_RASTER_EVENT* event(quint8 channel, const char* name)
{
    auto* e = new StreamingClass_A2L_RASTER_EVENT;
    e->channel = channel;
    e->name = QString::fromLatin1(name);
    return e;
}

void fillSample(StreamingClass_A2L_CFG& c)
{
    c.ccp_version = 0x201;
    c.can_id_send = 0x7F0;
    c.can_id_recv = 0x7F1;
    c.station_address = 0x39;
    c.daq_mode = 0x09;
    c.optional_cmds = {0x0C, 0x14};
    c.set_raster_events({event(1, "10ms"), event(2, "100ms")});
    c.set_daqs({daq("A", 0x7FA, 1), daq("B", 0x7FB, 2)});
    // The lists exist only after set_daqs, so their channels are set here. Channels 1 and 2 match
    // the two events above, which is what get_raster_event needs to pair list 0 with "10ms" and
    // list 1 with "100ms".
    c.daqs[0]->event_channel = 1;
    c.daqs[1]->event_channel = 2;
    c.set_daq_flags(StreamingClass_A2L_CFG::kDaqFlagOverloadIndicationPid);
    c.set_max_pid_expanded(200);
    c.set_port(5555);
    c.set_ip_address(QStringLiteral("10.0.0.1"));
    c.set_protocol_version(QStringLiteral("1.3"));
}

// These are the values of a freshly constructed record. They differ from what a version 1 blob
// yields for the same fields: port 8888 here, 1111 there.
TEST(A2lCfg, ConstructionDefaults)
{
    const StreamingClass_A2L_CFG c;
    EXPECT_EQ(c.ip_address, QStringLiteral("192.168.20.112"));
    EXPECT_EQ(c.port, 8888);
    EXPECT_TRUE(c.protocol_version.isEmpty());
    EXPECT_EQ(c.transport, 0);
    EXPECT_EQ(c.baudrate, 500000);
    EXPECT_EQ(c.sample_point, 75);
    EXPECT_EQ(c.sample_rate, 1);
    EXPECT_EQ(c.btl_cycles, 10);
    EXPECT_EQ(c.sjw, 1);
    EXPECT_EQ(c.max_pid_expanded, 191);
    EXPECT_EQ(c.consistency, 2);
    EXPECT_EQ(c.byte_order, 2);
}

// The default record: every field of the current version in order.
const QByteArray kDefaultGolden =
    hex("00000057 00000003 | 0000 | 0000 | 00000000 | 00000000 | 0000 | 0002 | 0007a120 | 4b | 01 | 0a | 01 | 00 | 02"
        "| 00 | 00 | 00000000 | 00000000 | 00000000 | 22b8"
        "| 0000001c 0031 0039 0032 002e 0031 0036 0038 002e 0032 0030 002e 0031 0031 0032 | 00000000 | 00000000 | bf");

// Pins the byte layout. The leading size counts the version and the body but not itself: 0x57 = 87
// = 4 bytes of version + 83 bytes of fields. Strings carry a byte length, so the 14 characters of
// the address take 0x1c = 28 bytes.
TEST(A2lCfg, DefaultRecordGoldenBytes)
{
    EXPECT_EQ(recordtest::bytesOf(StreamingClass_A2L_CFG()), kDefaultGolden);
}

TEST(A2lCfg, RoundTripIntoADefaultRecordComparesEqual)
{
    StreamingClass_A2L_CFG c;
    fillSample(c);
    const QByteArray bytes = recordtest::bytesOf(c);
    StreamingClass_A2L_CFG back;
    back.set_daqs({daq("old", 1, 3)}); // replaced and deleted (ASan)
    recordtest::readInto(bytes, back);
    EXPECT_TRUE(back == c);
    // Equality skips the port, the address and the version text, so these need checks of their
    // own.
    EXPECT_EQ(back.port, 5555);
    EXPECT_EQ(back.ip_address, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(back.protocol_version, QStringLiteral("1.3"));
    EXPECT_EQ(back.max_pid_expanded, 200);
    // Writing the read record again must give the same bytes, which also covers fields that
    // equality leaves out.
    EXPECT_EQ(recordtest::bytesOf(back), bytes);
    ASSERT_EQ(back.get_raster_event(*back.daqs[1]), back.raster_events[1]);
    EXPECT_EQ(back.get_raster_event(*back.daqs[0]), back.raster_events[0]);
    // No event has channel 9, so the lookup must return null rather than some other event.
    back.daqs[0]->event_channel = 9;
    EXPECT_EQ(back.get_raster_event(*back.daqs[0]), nullptr);
}

TEST(A2lCfg, EqualityIgnoresTransportAddressPortAndVersionText)
{
    StreamingClass_A2L_CFG a, b;
    fillSample(a);
    fillSample(b);
    b.set_transport(ACTIVE_A2L_IF_XCP_O_TCP);
    b.set_port(1);
    b.set_ip_address(QStringLiteral("1.2.3.4"));
    b.set_protocol_version(QStringLiteral("x"));
    EXPECT_TRUE(a == b);
    b.optional_cmds.append(1);
    EXPECT_TRUE(a != b);
    // Refilling undoes the appended command, leaving the element size set below as the one
    // difference that counts. It shows that the comparison descends through lists and ODTs to the
    // elements.
    fillSample(b);
    b.daqs[1]->odts[0]->elements[0]->size = 3;
    EXPECT_TRUE(a != b);
}

TEST(A2lCfg, CopyGoesThroughTheBlobAndKeepsTransport)
{
    StreamingClass_A2L_CFG a;
    fillSample(a);
    // Equality ignores the transport, so it is set to a non-default value here and compared
    // separately on the copy.
    a.set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    a.daqs[0]->set_overload_state(1);
    StreamingClass_A2L_CFG b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.transport, ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    // The copy must own its own lists; sharing the pointers would make both records delete them.
    EXPECT_NE(b.daqs[0], a.daqs[0]);
    EXPECT_EQ(b.daqs[0]->get_overload_state(), 0); // run-time state is not copied
    // Self-assignment must keep the contents: clearing the target's lists before the source is
    // written out would lose them.
    b = b;
    EXPECT_TRUE(a == b);
}

// Builds older blobs by cutting trailing fields off a current body and writing a lower version in
// front. This works because each version appended its fields at the end.
TEST(A2lCfg, OlderVersionsGetTheirOwnDefaults)
{
    StreamingClass_A2L_CFG c;
    fillSample(c);
    const QByteArray golden = recordtest::bytesOf(c);
    const int fieldsV3 = 4 + 1;              // daq_flags and max_pid_expanded
    // Counted as port 2, address length 4 plus 8 characters of 2 bytes, version text length 4 plus
    // 3 characters of 2 bytes: 32 bytes in all. The count holds just for the strings set by
    // fillSample.
    const int fieldsV2 = 2 + 4 + 16 + 4 + 6; // port, ip_address "10.0.0.1", protocol_version "1.3"
    // Skips the 4-byte size and the 4-byte version, since recordtest::blob is given the version
    // separately.
    const QByteArray body = golden.mid(8);

    StreamingClass_A2L_CFG v2;
    recordtest::readInto(recordtest::blob(2, body.left(body.size() - fieldsV3)), v2);
    EXPECT_EQ(v2.port, 5555);
    EXPECT_EQ(v2.ip_address, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(v2.protocol_version, QStringLiteral("1.3"));
    EXPECT_EQ(v2.daq_flags, 0u);
    EXPECT_EQ(v2.max_pid_expanded, 191);
    EXPECT_EQ(v2.daqs.size(), 2);

    StreamingClass_A2L_CFG v1;
    recordtest::readInto(recordtest::blob(1, body.left(body.size() - fieldsV3 - fieldsV2)), v1);
    // A version 1 blob has none of these fields, and the reader fills in values of their own
    // instead of the constructor's.
    EXPECT_EQ(v1.port, 1111);
    EXPECT_EQ(v1.ip_address, QStringLiteral("192.168.2.123"));
    EXPECT_EQ(v1.protocol_version, QStringLiteral("0.0"));
    EXPECT_EQ(v1.daq_flags, 0u);
    EXPECT_EQ(v1.max_pid_expanded, 191);
    EXPECT_EQ(v1.optional_cmds, (QList<qint16>{0x0C, 0x14}));

    // A version-3 body that ends after daq_flags reads max_pid_expanded 0.
    StreamingClass_A2L_CFG cut;
    recordtest::readInto(recordtest::blob(3, body.left(body.size() - 1)), cut);
    EXPECT_EQ(cut.daq_flags, StreamingClass_A2L_CFG::kDaqFlagOverloadIndicationPid);
    EXPECT_EQ(cut.max_pid_expanded, 0);
}

// The version is raised to 4 and five unknown bytes follow the known fields. The reader has to
// take what it knows and skip the rest by the blob's size; otherwise the event behind it would
// start inside the tail and its name would come out wrong.
TEST(A2lCfg, NewerVersionIsReadAndTheNextBlobStaysInStep)
{
    StreamingClass_A2L_CFG c;
    fillSample(c);
    StreamingClass_A2L_RASTER_EVENT ev;
    ev.name = QStringLiteral("after");
    QByteArray bytes =
        recordtest::withVersionAndTail(recordtest::bytesOf(c), 4, hex("00000001 aa")) + recordtest::bytesOf(ev);
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    StreamingClass_A2L_CFG back;
    StreamingClass_A2L_RASTER_EVENT evBack;
    *s >> back >> evBack;
    EXPECT_TRUE(back == c);
    EXPECT_EQ(back.max_pid_expanded, 200);
    EXPECT_EQ(evBack.name, QStringLiteral("after"));
}

TEST(A2lCfg, DamagedBlobsReadWithoutCrashOrLeak)
{
    StreamingClass_A2L_CFG c;
    fillSample(c);
    const QByteArray golden = recordtest::bytesOf(c);
    recordtest::readEveryCut<StreamingClass_A2L_CFG>(golden);
    recordtest::readEveryShortBody<StreamingClass_A2L_CFG>(golden);
    // The three counts (commands, raster events, DAQ lists) each claiming 2^31.
    const int first = 8 + 2 + 2 + 4 + 4 + 2 + 2 + 4 + 8;
    // Steps over the command count (4 bytes) and the two 16-bit commands (4 bytes) to reach the
    // raster event count.
    const int second = first + 4 + 4;
    for (int offset : {first, second}) {
        QByteArray huge = golden;
        // Both counts are 2 in the sample. The check catches an offset that no longer points at a
        // count after a layout change.
        ASSERT_EQ(huge.mid(offset, 4), hex("00000002"));
        huge.replace(offset, 4, hex("80000000"));
        StreamingClass_A2L_CFG back;
        recordtest::readInto(huge, back);
        // A count the blob cannot hold must leave its own list empty, so which list is checked
        // depends on the offset.
        EXPECT_TRUE(offset == first ? back.optional_cmds.isEmpty() : back.raster_events.isEmpty());
    }
}

// Resetting clears the lists and puts the port back from 5555 to 8888, but the transport and the
// version text survive.
TEST(A2lCfg, SetDefaultsKeepsTransportAndProtocolVersion)
{
    StreamingClass_A2L_CFG c;
    fillSample(c);
    c.set_transport(ACTIVE_A2L_IF_XCP_O_UDP);
    c.set_defaults();
    EXPECT_EQ(c.transport, ACTIVE_A2L_IF_XCP_O_UDP);
    EXPECT_EQ(c.protocol_version, QStringLiteral("1.3"));
    EXPECT_TRUE(c.daqs.isEmpty());
    EXPECT_TRUE(c.raster_events.isEmpty());
    EXPECT_TRUE(c.optional_cmds.isEmpty());
    EXPECT_EQ(c.port, 8888);
}

TEST(A2lCfg, AssignedBytes)
{
    StreamingClass_A2L_CFG c;
    EXPECT_EQ(c.get_assigned_bytes(), 0);
    c.set_daqs({daq("A", 1, 2), daq("B", 2, 1)});
    // Three ODTs in all, each with 2 bytes from the named element and 1 from the default one: 9.
    EXPECT_EQ(c.get_assigned_bytes(), 3 * 3);
}

// One row of the limit table. odtsPerDaq has one entry per list, and zeroCanIdAt is the index of
// the list that gets CAN id 0.
struct LimitCase {
    const char* what;
    quint8 transport;
    QList<int> odtsPerDaq;
    int zeroCanIdAt; // -1 none
    bool expanded;
    bool ok;
    const char* text;
};

// The rows sit on both sides of each bound: 100 + 27 = 127 ODTs pass and 128 fail, while with
// expanded PIDs 192 pass and 193 fail. The row with 129 ODTs in one list stays below the expanded
// total, so it is the per-list bound of 128 that rejects it. Over UDP neither the ODT bounds nor
// the missing CAN id matter.
TEST(A2lCfg, DaqLimitChecks)
{
    // QVector's count and value constructor gives 17 lists of one ODT each, one more than CAN
    // allows.
    const QList<int> seventeen = QVector<int>(17, 1).toList();
    const LimitCase cases[] = {
        {"no DAQ on CAN", 1, {}, -1, false, false, "NO DAQ list found"},
        {"no DAQ on UDP", 2, {}, -1, false, false, "NO DAQ list found"},
        {"no DAQ on TCP", 3, {}, -1, false, false, "NO DAQ list found"},
        {"no DAQ without interface", 0, {}, -1, false, false, "NO DAQ list found"},
        {"missing CAN id", 1, {1, 1}, 1, false, false, "CCP / XCP DAQ list D1 without CAN-ID"},
        {"unused list needs no CAN id", 1, {1, 0}, 1, false, true, ""},
        {"later check wins", 1, seventeen, 3, false, false, "Maximum supported DAQs per CAN: 16"},
        {"127 ODTs pass", 1, {100, 27}, -1, false, true, ""},
        {"128 ODTs fail", 1, {100, 28}, -1, false, false, "Maximum total supported ODTs 127"},
        {"129 in one list", 1, {129}, -1, true, false, "Maximum supported ODTs per DAQ when using CAN: 128"},
        {"192 expanded pass", 1, {100, 92}, -1, true, true, ""},
        {"193 expanded fail", 1, {100, 93}, -1, true, false, "Maximum total supported ODTs 192"},
        {"300 on UDP pass", 2, {300}, 0, false, true, ""},
    };
    for (const LimitCase& t : cases) {
        SCOPED_TRACE(t.what);
        StreamingClass_A2L_CFG c;
        c.set_transport(t.transport);
        if (t.expanded)
            c.set_daq_flags(StreamingClass_A2L_CFG::kDaqFlagExpandedPids);
        QList<StreamingClass_A2L_DAQ*> list;
        for (int i = 0; i < t.odtsPerDaq.size(); ++i)
            list << daq(QStringLiteral("D%1").arg(i).toLatin1().constData(), i == t.zeroCanIdAt ? 0 : 0x700 + i,
                        t.odtsPerDaq[i]);
        c.set_daqs(list);
        // The marker text shows that a passing check leaves the caller's string alone.
        QString text = QStringLiteral("untouched");
        EXPECT_EQ(c.check_daq_limits(&text), t.ok);
        EXPECT_EQ(text, t.ok ? QStringLiteral("untouched") : QString::fromLatin1(t.text));
        // The text pointer is optional, and the verdict must be the same without it.
        EXPECT_EQ(c.check_daq_limits(), t.ok);
    }
}

// Collects the PIDs of all lists in list order, then ODT order, so a numbering can be compared as
// one sequence.
QList<int> pids(const StreamingClass_A2L_CFG& c)
{
    QList<int> out;
    for (auto* d : c.daqs)
        for (auto* o : d->odts)
            out << o->pid;
    return out;
}

// In dynamic mode PIDs run on across the lists and the preset first_pid of 77 is overwritten. List
// a takes 0 and 1, c goes on with 2 to 4, and the empty list b gets the ODT limit, 127 or 192, as
// its first_pid without using up a PID.
TEST(A2lCfg, AbsoluteNumbering)
{
    for (bool expanded : {false, true}) {
        StreamingClass_A2L_CFG c;
        c.daq_mode = StreamingClass_A2L_CFG::kDaqModeDynamic | StreamingClass_A2L_CFG::kDaqModeXcp;
        if (expanded)
            c.set_daq_flags(StreamingClass_A2L_CFG::kDaqFlagExpandedPids);
        c.set_daqs({daq("a", 1, 2, 77), daq("b", 1, 0, 77), daq("c", 1, 3, 77)});
        c.number_daqs_and_odts();
        EXPECT_EQ(c.daqs[0]->first_pid, 0);
        EXPECT_EQ(c.daqs[1]->first_pid, expanded ? 192 : 127);
        EXPECT_EQ(c.daqs[2]->first_pid, 2);
        EXPECT_EQ(c.daqs[2]->daq_number, 2);
        EXPECT_EQ(pids(c), (QList<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(c.daqs[2]->odts[2]->odt_number, 2);
        EXPECT_EQ(c.daqs[2]->odts[2]->elements[1]->element_number, 1);
    }
}

// In relative mode each list keeps its first_pid and its ODTs count up from there in 8 bits: from
// 250, the sixth ODT gets 255 and the seventh 256 mod 256 = 0.
TEST(A2lCfg, RelativeNumberingWrapsPids)
{
    StreamingClass_A2L_CFG c;
    c.daq_mode = StreamingClass_A2L_CFG::kDaqModeXcp; // static: relative
    c.set_daqs({daq("a", 1, 1, 10), daq("b", 1, 8, 250)});
    c.number_daqs_and_odts();
    EXPECT_EQ(c.daqs[1]->first_pid, 250);
    EXPECT_EQ(pids(c), (QList<int>{10, 250, 251, 252, 253, 254, 255, 0, 1}));
    EXPECT_EQ(c.daqs[1]->daq_number, 1);
}

// A static slave knows its DAQ lists by its own numbers: the numbering keeps them when they are the distinct,
// rising numbers the import gives a static slave's lists, gaps or not; lists without such numbers (a CCP slave's,
// the lists made for a dynamic one) are numbered by their place.
TEST(A2lCfg, StaticListsKeepTheNumbersTheirSlaveGaveThem)
{
    struct Case {
        const char* what;
        quint8 daqMode;
        QList<int> numbers;
        QList<int> expected;
    };
    const quint8 xcp = StreamingClass_A2L_CFG::kDaqModeXcp;
    const quint8 dynamic = StreamingClass_A2L_CFG::kDaqModeDynamic;
    const Case cases[] = {
        {"static XCP with gaps", xcp, {0, 2, 5}, {0, 2, 5}},
        {"static XCP from 1", xcp, {1, 2, 3}, {1, 2, 3}},
        {"static XCP by place", xcp, {0, 1, 2}, {0, 1, 2}},
        {"static XCP, one list", xcp, {7}, {7}},
        {"static XCP never numbered", xcp, {0, 0, 0}, {0, 1, 2}},
        {"static XCP numbers out of order", xcp, {3, 1}, {0, 1}},
        {"dynamic XCP", quint8(xcp | dynamic), {0, 2, 5}, {0, 1, 2}},
        {"CCP", 0, {0, 0, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_CFG cfg;
        cfg.daq_mode = c.daqMode;
        QList<StreamingClass_A2L_DAQ*> lists;
        for (const int n : c.numbers) {
            // Spaces the first PIDs 10 apart, so the one-ODT lists have distinct PIDs 0, 10, 20.
            lists.append(daq("d", 1, 1, quint8(10 * lists.size())));
            // Set before number_daqs_and_odts runs, because the numbers found there decide whether
            // they are kept: 0, 2, 5 rise and stay in static XCP mode, while 3, 1 do not and
            // become 0, 1.
            lists.back()->daq_number = quint16(n);
        }
        cfg.set_daqs(lists);
        cfg.number_daqs_and_odts();
        QList<int> numbers;
        for (const StreamingClass_A2L_DAQ* d : cfg.daqs)
            numbers.append(d->daq_number);
        EXPECT_EQ(numbers, c.expected);
    }
}

} // namespace
