// The .vkc file and the raw-log head: round trips, checksum, damaged and padded files.
#include "record_test_util.h"
#include "terminalstruct.h"
#include "test_output.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using recordtest::bytesOf;
using recordtest::hex;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Changes members of every kind so that a lost or misplaced field shows in the bytes.
void populate(TerminalStruct& t)
{
    t.cfg_agm.enabled = 1;
    t.cfg_agm.mag_offset_z = -77;
    t.cfg_gps.enabled = 1;
    t.cfg_byte_pair.byte_1 = 9;
    t.cfg_log_trigger.trigger_on_signal = 1;
    t.cfg_log_trigger.delay_seconds = 30;
    t.cfg_log_trigger.signal_value = 12.5;
    t.cfg_log_trigger.can_nr = 3;
    t.cfg_log_trigger.trigger_signal.name = QStringLiteral("VehSpd");
    t.cfg_log_trigger.trigger_signal.msgId = 0x123;
    t.cfg_log_trigger.mux_signal.name = QStringLiteral("Mux");
    t.cfg_event_measurement.event_measurement_name = QStringLiteral("Test_Drive-1.0");
    t.cfg_event_measurement.aux_supply_control = 2;
    for (int i = 0; i < 10; ++i) {
        t.cfg_rs485[i].supply_out_enabled = quint8(i & 1);
        t.cfg_rs485[i].voltage_lvl = qint16(4900 + 50 * i);
        t.cfg_rs485[i].n5tap_cfg.mode = quint8(i % 4);
    }
    for (int i = 0; i < 8; ++i) {
        t.cfg_ethercat[i].sample_rate = quint16(10 + i);
        auto* slave = new StreamingClass_EtherCAT_Slave;
        slave->slave_nr = quint16(i);
        slave->name = QStringLiteral("Slave %1").arg(i);
        auto* signal = new StreamingClass_EtherCAT_Signal;
        signal->name = QStringLiteral("S%1").arg(i);
        signal->multiplier = 0.1 * i;
        slave->signal_list.append(signal);
        t.cfg_ethercat[i].slave_list.append(slave);
    }
}

} // namespace

TEST(TerminalStructFile, ChecksumSumsSignedBytesAndNeverGivesZero)
{
    EXPECT_EQ(TerminalStruct::checksum(QByteArray()), 1);
    EXPECT_EQ(TerminalStruct::checksum(hex("FF")), -1);
    EXPECT_EQ(TerminalStruct::checksum(hex("FF 01")), 1);   // sums to 0
    EXPECT_EQ(TerminalStruct::checksum(hex("80 7F 05")), 4); // -128 + 127 + 5
    EXPECT_EQ(TerminalStruct::checksum(QByteArray(3, '\x01')), 3);
}

TEST(TerminalStructFile, PopulatedConfigurationRoundTripsThroughTheFile)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    const QString path = vkdtest::outputPath(QStringLiteral("populated.vkc"));
    ASSERT_TRUE(TerminalStruct::write_to_file(path, source));

    const QByteArray root = bytesOf(source);
    const QByteArray file = readBytes(path);
    EXPECT_EQ(file.size(), root.size() - 4 + 12); // 12 + L
    EXPECT_EQ(file, TerminalStruct::file_bytes(source));

    TerminalStruct target(QStringLiteral("target"));
    ASSERT_TRUE(TerminalStruct::read_from_file(path, target));
    EXPECT_EQ(bytesOf(target), root);
    EXPECT_EQ(target.version, 6u);
    EXPECT_EQ(target.name, QStringLiteral("target"));
    EXPECT_EQ(target.cfg_log_trigger.trigger_signal.name, QStringLiteral("VehSpd"));
    EXPECT_EQ(target.cfg_ethercat[7].slave_list.at(0)->name, QStringLiteral("Slave 7"));
}

TEST(TerminalStructFile, TamperedChecksumIsRefusedAndChangesNothing)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    const QByteArray good = TerminalStruct::file_bytes(source);
    const QString path = vkdtest::outputPath(QStringLiteral("tampered.vkc"));

    TerminalStruct target(QStringLiteral("target"));
    const QByteArray before = bytesOf(target);
    // a byte inside the blob, the last byte of the blob, and the stored checksum itself
    for (int offset : {4, 40, int(good.size()) - 5, int(good.size()) - 1}) {
        QByteArray bad = good;
        bad[offset] = char(bad[offset] ^ 0x10);
        writeBytes(path, bad);
        EXPECT_FALSE(TerminalStruct::read_from_file(path, target)) << offset;
        EXPECT_EQ(bytesOf(target), before) << offset;
    }
}

TEST(TerminalStructFile, TruncatedAndEmptyFilesAreRefused)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    const QByteArray good = TerminalStruct::file_bytes(source);
    const QString path = vkdtest::outputPath(QStringLiteral("truncated.vkc"));
    TerminalStruct target(QStringLiteral("target"));
    const QByteArray before = bytesOf(target);
    for (int length : {0, 3, 7, 8, 100, int(good.size()) - 4, int(good.size()) - 1}) {
        writeBytes(path, good.left(length));
        EXPECT_FALSE(TerminalStruct::read_from_file(path, target)) << length;
        EXPECT_EQ(bytesOf(target), before) << length;
    }
    EXPECT_FALSE(TerminalStruct::read_from_file(vkdtest::outputPath(QStringLiteral("missing.vkc")), target));
}

TEST(TerminalStructFile, EmptyOrVersionZeroRootIsNoConfiguration)
{
    // A zero-length blob with checksum 1 passes the checksum, but holds no configuration.
    const QString path = vkdtest::outputPath(QStringLiteral("empty-root.vkc"));
    TerminalStruct target(QStringLiteral("target"));
    target.cfg_gps.enabled = 1;
    writeBytes(path, hex("00 00 00 00 00 00 00 01"));
    EXPECT_FALSE(TerminalStruct::read_from_file(path, target));
    EXPECT_EQ(target.cfg_gps.enabled, 1);

    // A version-0 root blob with a valid checksum.
    const QByteArray root = hex("00 00 00 04 00 00 00 00");
    QByteArray file = hex("00 00 00 08") + root;
    QByteArray sum(4, '\0');
    qToBigEndian<qint32>(TerminalStruct::checksum(root), reinterpret_cast<uchar*>(sum.data()));
    writeBytes(path, file + sum);
    EXPECT_FALSE(TerminalStruct::read_from_file(path, target));
    EXPECT_EQ(target.cfg_gps.enabled, 1);
}

TEST(TerminalStructFile, PaddingAfterTheChecksumIsIgnored)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    const QString path = vkdtest::outputPath(QStringLiteral("padded.vkc"));
    writeBytes(path, TerminalStruct::file_bytes(source) + QByteArray(64, '\x5A'));
    TerminalStruct target(QStringLiteral("target"));
    ASSERT_TRUE(TerminalStruct::read_from_file(path, target));
    EXPECT_EQ(bytesOf(target), bytesOf(source));
}

TEST(TerminalStructFile, WriteToAnUnwritablePlaceFails)
{
    TerminalStruct source(QStringLiteral("source"));
    EXPECT_FALSE(TerminalStruct::write_to_file(vkdtest::outputPath(QStringLiteral("no-such-dir/x.vkc")), source));
    EXPECT_FALSE(TerminalStruct::write_to_file(vkdtest::outputDir(), source)); // a folder, not a file
}

TEST(TerminalStructRawLogHead, RoundTripWithAndWithoutChecksum)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    const QByteArray head = TerminalStruct::raw_log_head(source);
    const QByteArray entries = hex("AA 55 04 00 01 02 03 04");
    const QString path = vkdtest::outputPath(QStringLiteral("head.rld"));
    writeBytes(path, head + entries);

    const QByteArray block = TerminalStruct::read_raw_log_block(path);
    EXPECT_EQ(block.size() + 4, head.size());
    TerminalStruct target(QStringLiteral("Extracted From File"));
    ASSERT_TRUE(TerminalStruct::read_from_raw_log_block(block, target));
    EXPECT_EQ(bytesOf(target), bytesOf(source));

    // The same block without its checksum.
    QByteArray noSum = head.left(head.size() - 4);
    qToLittleEndian<quint32>(quint32(noSum.size() - 4), reinterpret_cast<uchar*>(noSum.data()));
    writeBytes(path, noSum + entries);
    TerminalStruct second(QStringLiteral("Extracted From File"));
    ASSERT_TRUE(TerminalStruct::read_from_raw_log_block(TerminalStruct::read_raw_log_block(path), second));
    EXPECT_EQ(bytesOf(second), bytesOf(source));
}

TEST(TerminalStructRawLogHead, HeadThatDoesNotFitGivesNoConfiguration)
{
    TerminalStruct source(QStringLiteral("source"));
    const QByteArray head = TerminalStruct::raw_log_head(source);
    const QString path = vkdtest::outputPath(QStringLiteral("short.rld"));
    for (int length : {0, 2, 4, 5, int(head.size()) - 1}) {
        writeBytes(path, head.left(length));
        EXPECT_TRUE(TerminalStruct::read_raw_log_block(path).isEmpty()) << length;
    }
    // H = 0xFFFFFFFF must not wrap around the size test.
    writeBytes(path, hex("FF FF FF FF") + head.mid(4));
    EXPECT_TRUE(TerminalStruct::read_raw_log_block(path).isEmpty());
    writeBytes(path, head); // exactly 4 + H
    EXPECT_FALSE(TerminalStruct::read_raw_log_block(path).isEmpty());

    TerminalStruct target(QStringLiteral("target"));
    target.cfg_gps.enabled = 1;
    EXPECT_FALSE(TerminalStruct::read_from_raw_log_block(QByteArray(), target));
    EXPECT_FALSE(TerminalStruct::read_from_raw_log_block(hex("00 00 00 04 00 00 00 00"), target));
    EXPECT_EQ(target.cfg_gps.enabled, 1);
}
