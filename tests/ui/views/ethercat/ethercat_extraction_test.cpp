// Raw values taken from EtherCAT live-data records: what each data type reads, where, and what a record too short
// for a signal leaves alone.
#include "ethercat_live_values.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

StreamingClass_EtherCAT_Signal* addSignal(StreamingClass_EtherCAT_Slave* slave, quint8 type, quint16 start_bit)
{
    auto* s = new StreamingClass_EtherCAT_Signal;
    s->data_type = type;
    s->start_bit = start_bit;
    s->multiplier = 1.0;
    slave->signal_list.append(s);
    return s;
}

// A live record: 8 header bytes, then the process data.
QByteArray block(const QByteArray& process)
{
    return QByteArray(8, '\xAA') + process;
}

} // namespace

TEST(EthercatExtraction, EachTypeReadsItsWidthLittleEndianAndSigned)
{
    struct Case {
        quint8 type;
        quint16 start_bit;
        QByteArray process;
        qint64 expected;
    };
    const Case cases[] = {
        {7, 0, QByteArray("\x01\x00\x01\x00", 4), 65537}, // ECT_UNSIGNED32
        {3, 0, QByteArray("\xFF\xFF", 2), -1},            // ECT_INTEGER16, sign-extended
        {6, 0, QByteArray("\xFF\xFF", 2), 65535},         // ECT_UNSIGNED16
        {2, 8, QByteArray("\x00\x80", 2), -128},          // ECT_INTEGER8 at byte 1
        {4, 0, QByteArray("\xFE\xFF\xFF\xFF", 4), -2},    // ECT_INTEGER32
        {5, 16, QByteArray("\x00\x00\x7F", 3), 127},      // ECT_UNSIGNED8
        {1, 13, QByteArray("\x00\x20", 2), 1},            // ECT_BOOLEAN: bit 5 of byte 1
        {1, 12, QByteArray("\x00\x20", 2), 0},
        {48, 15, QByteArray("\x00\x01", 2), 1},          // ECT_BIT1: bit 0, whatever the start bit says
        {55, 8, QByteArray("\x00\x80", 2), 1},           // ECT_BIT8: bit 7
        {10, 0, QByteArray("\x42\x43", 2), 0x42},        // ECT_OCTET_STRING: first byte
        {8, 0, QByteArray("\x11\x22\x33\x44", 4), 0x11}, // ECT_REAL32: first byte only
        {16, 0, QByteArray("\x11\x22\x33", 3), 0},       // ECT_INTEGER24: no reading
        {200, 0, QByteArray("\x11", 1), 0},              // unknown code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        StreamingClass_Cfg_EtherCAT record;
        record.slave_list.append(new StreamingClass_EtherCAT_Slave);
        StreamingClass_EtherCAT_Signal* s = addSignal(record.slave_list[0], c.type, c.start_bit);
        s->raw_value = 999;
        const QByteArray b = block(c.process);
        update_raw_values(record, reinterpret_cast<const unsigned char*>(b.constData()), b.size());
        EXPECT_EQ(qint64(s->raw_value), c.expected);
    }
}

// Byte start_bit / 8 with no wrap at 256 bytes; a signal beyond the record stops its slave only.
TEST(EthercatExtraction, FarStartBitsAndShortRecords)
{
    StreamingClass_Cfg_EtherCAT record;
    record.slave_list.append(new StreamingClass_EtherCAT_Slave);
    record.slave_list.append(new StreamingClass_EtherCAT_Slave);
    StreamingClass_EtherCAT_Signal* far = addSignal(record.slave_list[0], 5, 2048);
    StreamingClass_EtherCAT_Signal* after = addSignal(record.slave_list[0], 5, 0);
    StreamingClass_EtherCAT_Signal* other = addSignal(record.slave_list[1], 6, 8);
    QByteArray process(300, '\0');
    process[0] = 7;
    process[1] = 1;
    process[2] = 2;
    process[256] = 0x5A; // block byte 264
    QByteArray b = block(process);
    update_raw_values(record, reinterpret_cast<const unsigned char*>(b.constData()), b.size());
    EXPECT_EQ(far->raw_value, 0x5Au);
    EXPECT_EQ(after->raw_value, 7u);
    EXPECT_EQ(other->raw_value, 0x0201u);

    // 264 bytes: byte 264 is just beyond, so the first slave keeps both values; the second still reads.
    process[1] = 3;
    process[0] = 9;
    b = block(process.left(256));
    ASSERT_EQ(b.size(), 264);
    update_raw_values(record, reinterpret_cast<const unsigned char*>(b.constData()), b.size());
    EXPECT_EQ(far->raw_value, 0x5Au);
    EXPECT_EQ(after->raw_value, 7u);
    EXPECT_EQ(other->raw_value, 0x0203u);

    // A two-byte value needs both bytes in the record.
    b = block(process.left(2));
    update_raw_values(record, reinterpret_cast<const unsigned char*>(b.constData()), b.size());
    EXPECT_EQ(other->raw_value, 0x0203u);
    update_raw_values(record, nullptr, 0);
    EXPECT_EQ(other->raw_value, 0x0203u);
}

TEST(EthercatExtraction, TypeNames)
{
    const struct {
        quint8 code;
        const char* name;
    } cases[] = {{0, "ECT_NOTHING"}, {7, "ECT_UNSIGNED32"},  {13, "ECT_TIME_DIFFERENCE"},
                 {15, "ECT_DOMAIN"}, {27, "ECT_UNSIGNED64"}, {48, "ECT_BIT1"},
                 {55, "ECT_BIT8"},   {14, nullptr},          {18, nullptr},
                 {56, nullptr}};
    for (const auto& c : cases) {
        const char* name = ethercat_data_type_name(c.code);
        if (c.name)
            EXPECT_STREQ(name, c.name) << int(c.code);
        else
            EXPECT_EQ(name, nullptr) << int(c.code);
    }
}
