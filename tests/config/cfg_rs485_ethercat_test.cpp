// RS485 and EtherCAT records: golden blobs, ownership of TED summaries, slaves and signals.
#include "n5tap_ted_info.h"
#include "record_test_util.h"
#include "streamingclass_cfg_ethercat.h"
#include "streamingclass_cfg_rs485.h"

#include <gtest/gtest.h>

#include <memory>

using recordtest::blob;
using recordtest::bytesOf;
using recordtest::hex;
using recordtest::readInto;

namespace {

// The outer length 0x16 is 22: version 4, supply flag 1, voltage 0x157C (5500) in 2 bytes, and the
// nested n5tap_cfg blob of 4 + 11 bytes. That nested blob has its own version and ends in the
// value 0x03E8 (1000).
const char* const kDefaultRs485 = "00 00 00 16 00 00 00 01 00 15 7C | 00 00 00 0B 00 00 00 01 00 00 00 00 00 03 E8";
// Length 11 covers the version, the enable, the sample rate 0x0064 (100) and a four-byte slave
// count of 0.
const char* const kDefaultEtherCat = "00 00 00 0B 00 00 00 01 00 00 64 00 00 00 00";

// Returns a heap object for a slave's signal_list. The negative aux values test that the sign
// survives streaming, and the non-zero calc_value and raw_value, which are not streamed, show
// whether a reader wrongly carries them over.
StreamingClass_EtherCAT_Signal* makeSignal(const QString& name, quint16 startBit)
{
    auto* s = new StreamingClass_EtherCAT_Signal;
    s->name = name;
    s->unit = QStringLiteral("Unit...");
    s->description = QStringLiteral("Add a Note...");
    s->start_bit = startBit;
    s->bit_length = 16;
    s->data_type = 3;
    s->aux_word = -2;
    s->aux_byte = -3;
    s->multiplier = 0.5;
    s->offset = -40.0;
    s->aux1 = 1.25;
    s->aux2 = -1.25;
    s->mdf4_flag = 1;
    s->calc_value = 99.0;
    s->raw_value = 1234;
    return s;
}

// The caller owns the slave, and the slave owns its signals, so deleting the slave or the record
// that holds it frees everything. The signals lie back to back: 16 bits each, starting at 0, 16,
// 32 and so on.
StreamingClass_EtherCAT_Slave* makeSlave(quint16 nr, int signalCount)
{
    auto* slave = new StreamingClass_EtherCAT_Slave;
    slave->slave_nr = nr;
    slave->name = QStringLiteral("EL3102");
    slave->vendor_id = 2;
    slave->product_id = 0x0C1E3052;
    slave->revision = 0x00100000;
    for (int i = 0; i < signalCount; ++i)
        slave->signal_list.append(makeSignal(QStringLiteral("AI%1").arg(i), quint16(16 * i)));
    return slave;
}

// Needed because comparing slaves ignores their signals. It leaves out calc_value and raw_value,
// which each test checks on its own since the outcome depends on the reader used.
void expectSameStreamedSignal(const StreamingClass_EtherCAT_Signal& a, const StreamingClass_EtherCAT_Signal& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.unit, b.unit);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.start_bit, b.start_bit);
    EXPECT_EQ(a.bit_length, b.bit_length);
    EXPECT_EQ(a.data_type, b.data_type);
    EXPECT_EQ(a.aux_word, b.aux_word);
    EXPECT_EQ(a.aux_byte, b.aux_byte);
    EXPECT_EQ(a.multiplier, b.multiplier);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.aux1, b.aux1);
    EXPECT_EQ(a.aux2, b.aux2);
    EXPECT_EQ(a.mdf4_flag, b.mdf4_flag);
}

} // namespace

TEST(CfgRs485, DefaultRecordIsGoldenAndReadsBackToDefaults)
{
    StreamingClass_Cfg_RS485 def;
    EXPECT_EQ(bytesOf(def), hex(kDefaultRs485));

    StreamingClass_Cfg_RS485 r;
    // These differ from the defaults, so the byte comparison after the read fails if the reader
    // skips one of them.
    r.supply_out_enabled = 1;
    r.voltage_lvl = 4900;
    r.n5tap_cfg.enabled = 1;
    r.n5tap_cfg.mode = 3;
    r.n5tap_cfg.sample_rate = 1;
    r.n5tap_cfg.value = 7;
    readInto(hex(kDefaultRs485), r);
    EXPECT_EQ(bytesOf(r), hex(kDefaultRs485));
}

TEST(CfgRs485, ReadingKeepsTedSummariesAndWritingLeavesThemOut)
{
    StreamingClass_Cfg_RS485 source;
    source.supply_out_enabled = 1;
    source.voltage_lvl = 6000;
    source.n5tap_cfg.enabled = 1;
    source.n5tap_cfg.mode = 1;
    source.n5tap_cfg.sample_rate = 2;
    source.ted_infos.append(new N5Tap_TED_Info);
    source.ted_infos.last()->ted_text = QStringLiteral("$SENEQ=0$");
    // The same 26 bytes as the default record: 4 for the length field and 22 behind it.
    EXPECT_EQ(bytesOf(source).size(), 26); // the summaries add nothing

    StreamingClass_Cfg_RS485 target;
    target.ted_infos.append(new N5Tap_TED_Info);
    target.ted_infos.append(new N5Tap_TED_Info);
    N5Tap_TED_Info* first = target.ted_infos.first();
    readInto(bytesOf(source), target);
    ASSERT_EQ(target.ted_infos.size(), 2);
    // The same object, not an equal copy: a read must not replace the summaries, so pointers to
    // them stay valid across it.
    EXPECT_EQ(target.ted_infos.first(), first);
    EXPECT_EQ(target.supply_out_enabled, 1);
    EXPECT_EQ(target.voltage_lvl, 6000);
    EXPECT_EQ(target.n5tap_cfg.enabled, 1);
    EXPECT_EQ(target.n5tap_cfg.mode, 1);
    EXPECT_EQ(target.n5tap_cfg.sample_rate, 2);
    EXPECT_EQ(target.n5tap_cfg.value, 1000);

    target.clear_ted_infos();
    EXPECT_TRUE(target.ted_infos.isEmpty());
}

TEST(CfgRs485, MissingBlobReadsAsZeros)
{
    StreamingClass_Cfg_RS485 r;
    // Zeros, not the defaults of 5500 and 1000. Code that wants defaults when there is no data has
    // to use a fresh record instead of reading.
    readInto(QByteArray(), r);
    EXPECT_EQ(r.supply_out_enabled, 0);
    EXPECT_EQ(r.voltage_lvl, 0);
    EXPECT_EQ(r.n5tap_cfg.value, 0);
}

TEST(CfgEtherCat, DefaultRecordIsGolden)
{
    StreamingClass_Cfg_EtherCAT def;
    EXPECT_EQ(bytesOf(def), hex(kDefaultEtherCat));
    StreamingClass_Cfg_EtherCAT r;
    r.enabled = 1;
    r.sample_rate = 20000;
    // An empty list in the blob has to remove this slave, not leave it in place.
    r.slave_list.append(makeSlave(1, 1));
    readInto(hex(kDefaultEtherCat), r);
    EXPECT_EQ(r.enabled, 0);
    EXPECT_EQ(r.sample_rate, 100);
    EXPECT_TRUE(r.slave_list.isEmpty());
}

TEST(CfgEtherCat, SignalBlobLayout)
{
    StreamingClass_EtherCAT_Signal s;
    s.name = QStringLiteral("A");
    s.start_bit = 0x0102;
    s.bit_length = 0x0304;
    s.data_type = 7;
    s.aux_word = -1;
    s.aux_byte = -1;
    s.multiplier = 1.0;
    s.mdf4_flag = 1;
    s.calc_value = 5.0; // never streamed
    // unit and description are null texts here
    EXPECT_EQ(bytesOf(s), hex("00 00 00 3B 00 00 00 01 | 00 00 00 02 00 41 | FF FF FF FF | FF FF FF FF |"
                              "01 02 03 04 07 FF FF FF |"
                              "3F F0 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 |"
                              "00 00 00 00 00 00 00 00 | 00 00 00 00 00 00 00 00 | 01"));
}

TEST(CfgEtherCat, SlaveWithTwoSignalsThroughTheAllocatingReader)
{
    std::unique_ptr<StreamingClass_EtherCAT_Slave> source(makeSlave(3, 2));
    QByteArray bytes = bytesOf(*source);
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    // Reading into a pointer makes the stream operator allocate the slave, which then belongs to
    // the caller; the unique_ptr takes it over before any check can leave the test.
    StreamingClass_EtherCAT_Slave* read = nullptr;
    *s >> read;
    std::unique_ptr<StreamingClass_EtherCAT_Slave> copy(read);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(*copy == *source);
    ASSERT_EQ(copy->signal_list.size(), 2);
    for (int i = 0; i < 2; ++i) {
        expectSameStreamedSignal(*copy->signal_list.at(i), *source->signal_list.at(i));
        // The source signals hold 99.0 and 1234, but newly allocated signals start at zero because
        // the blob does not carry these values.
        EXPECT_EQ(copy->signal_list.at(i)->calc_value, 0.0);
        EXPECT_EQ(copy->signal_list.at(i)->raw_value, 0u);
    }
}

TEST(CfgEtherCat, SlaveEqualityIgnoresSignals)
{
    std::unique_ptr<StreamingClass_EtherCAT_Slave> a(makeSlave(1, 2));
    std::unique_ptr<StreamingClass_EtherCAT_Slave> b(makeSlave(1, 0));
    // Two signals against none still compare equal, so tests that care about the signals must look
    // at the lists as well.
    EXPECT_TRUE(*a == *b);
    b->revision += 1;
    EXPECT_TRUE(*a != *b);
}

TEST(CfgEtherCat, OtherVersionsReadLikeVersionOne)
{
    std::unique_ptr<StreamingClass_EtherCAT_Slave> source(makeSlave(9, 1));
    const QByteArray golden = bytesOf(*source);
    // The version is read but selects nothing: older, newer and unknown numbers use the same
    // layout.
    for (qint32 version : {0, 2, 77}) {
        StreamingClass_EtherCAT_Slave slave;
        readInto(recordtest::withVersionAndTail(golden, version, QByteArray()), slave);
        EXPECT_TRUE(slave == *source) << version;
        EXPECT_EQ(slave.signal_list.size(), 1) << version;
    }
}

TEST(CfgEtherCat, FillingReadersKeepRuntimeValuesAndConsumeOneBlob)
{
    std::unique_ptr<StreamingClass_EtherCAT_Slave> source(makeSlave(4, 2));
    StreamingClass_Cfg_EtherCAT follower;
    follower.sample_rate = 777;
    // Two blobs in one buffer. The second one gives 777 only if the slave reader stops exactly at
    // the end of its own blob.
    QByteArray bytes = bytesOf(*source) + bytesOf(follower);

    StreamingClass_EtherCAT_Slave slave;
    slave.signal_list.append(makeSignal(QStringLiteral("old"), 0));
    StreamingClass_Cfg_EtherCAT next;
    {
        recordtest::Stream s(&bytes, QIODevice::ReadOnly);
        *s >> slave >> next;
    }
    EXPECT_TRUE(slave == *source);
    ASSERT_EQ(slave.signal_list.size(), 2);
    EXPECT_EQ(slave.signal_list.at(0)->name, QStringLiteral("AI0"));
    EXPECT_EQ(next.sample_rate, 777);

    StreamingClass_EtherCAT_Signal signal;
    // Reading into an existing signal keeps its runtime values, in contrast to the allocating
    // reader, where they start at zero.
    signal.calc_value = 3.5;
    signal.raw_value = 9;
    readInto(bytesOf(*source->signal_list.at(1)), signal);
    expectSameStreamedSignal(signal, *source->signal_list.at(1));
    EXPECT_EQ(signal.calc_value, 3.5);
    EXPECT_EQ(signal.raw_value, 9u);
}

TEST(CfgEtherCat, ReadingReplacesTheSlavesHeldBefore)
{
    StreamingClass_Cfg_EtherCAT source;
    source.enabled = 1;
    source.sample_rate = 1000;
    source.slave_list.append(makeSlave(1, 2));
    source.slave_list.append(makeSlave(2, 1));
    const QByteArray bytes = bytesOf(source);

    StreamingClass_Cfg_EtherCAT target;
    target.slave_list.append(makeSlave(7, 3)); // deleted by the read (the sanitizer build would see a leak)
    readInto(bytes, target);
    EXPECT_EQ(target.enabled, 1);
    EXPECT_EQ(target.sample_rate, 1000);
    ASSERT_EQ(target.slave_list.size(), 2);
    EXPECT_TRUE(*target.slave_list.at(0) == *source.slave_list.at(0));
    EXPECT_TRUE(*target.slave_list.at(1) == *source.slave_list.at(1));
    EXPECT_EQ(target.slave_list.at(0)->signal_list.size(), 2);
    EXPECT_EQ(bytesOf(target), bytes);
}

TEST(CfgEtherCat, SlaveCountBeyondTheDataEndsEmpty)
{
    // One real slave, but the count claims 0x7FFFFFFF of them.
    std::unique_ptr<StreamingClass_EtherCAT_Slave> slave(makeSlave(1, 1));
    // Enable 1, sample rate 100, the false count, then a single slave blob.
    const QByteArray fields = hex("01 00 64 7F FF FF FF") + bytesOf(*slave);
    StreamingClass_Cfg_EtherCAT r;
    r.slave_list.append(makeSlave(5, 1));
    readInto(blob(1, fields), r);
    EXPECT_EQ(r.enabled, 1);
    // One slave was complete, but the list ends empty: slaves are all or nothing, unlike AIM rows
    // and tunnelling filters, where the rows read before the end of data are kept. The enable in
    // front of the list is still taken over.
    EXPECT_TRUE(r.slave_list.isEmpty());
}

TEST(CfgEtherCat, EveryCutOfAPopulatedRecordReadsSafely)
{
    StreamingClass_Cfg_EtherCAT source;
    source.slave_list.append(makeSlave(1, 2));
    source.slave_list.append(makeSlave(2, 1));
    const QByteArray golden = bytesOf(source);
    recordtest::readEveryCut<StreamingClass_Cfg_EtherCAT>(golden, [&](int n, const StreamingClass_Cfg_EtherCAT& r) {
        // Any missing byte, even one in the last signal, must leave no slaves behind; only the
        // full length may produce them.
        if (n < golden.size()) {
            EXPECT_TRUE(r.slave_list.isEmpty()) << n;
        }
    });
    // Checks an upper bound only: a shortened body may still hold slaves, but never more than the
    // two that were written.
    recordtest::readEveryShortBody<StreamingClass_Cfg_EtherCAT>(
        golden, [&](int n, const StreamingClass_Cfg_EtherCAT& r) { EXPECT_LE(r.slave_list.size(), 2) << n; });
}
