// The .vkc file and the raw-log head: round trips, checksum, damaged and padded files.
#include "n5tap_ted_info.h"
#include "record_test_util.h"
#include "terminalstruct.h"
#include "terminalstruct_sample.h"
#include "test_output.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using recordtest::bytesOf;
using recordtest::hex;

namespace {

// ASSERT_ macros return from the function they stand in, which is why this helper is void: a
// failed open or write is reported and leaves the helper, while the calling test goes on. The file
// is closed when f goes out of scope, so a caller can read the path back at once.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Gives an empty array both for a file that can't be opened and for one without content. A caller
// that needs the difference has to test for emptiness itself, as the fixture test does.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills the sample members, so that a member lost or read out of place changes the bytes that the
// tests compare.
void populate(TerminalStruct& t)
{
    recordtest::populateTerminalStruct(t);
}

} // namespace

TEST(TerminalStructFile, ChecksumSumsSignedBytesAndNeverGivesZero)
{
    // No bytes sum to 0, and a sum of 0 is replaced by 1.
    EXPECT_EQ(TerminalStruct::checksum(QByteArray()), 1);
    // The byte 0xFF counts as -1; summed as an unsigned byte it would give 255.
    EXPECT_EQ(TerminalStruct::checksum(hex("FF")), -1);
    EXPECT_EQ(TerminalStruct::checksum(hex("FF 01")), 1);    // sums to 0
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
    // root is a 4-byte length and L bytes of body. The file puts another 4-byte length before it
    // and a 4-byte checksum after it: 4 + (4 + L) + 4 = 12 + L. A root with L = 4 therefore makes
    // a file of 16 bytes.
    EXPECT_EQ(file.size(), root.size() - 4 + 12); // 12 + L
    EXPECT_EQ(file, TerminalStruct::file_bytes(source));

    TerminalStruct target(QStringLiteral("target"));
    ASSERT_TRUE(TerminalStruct::read_from_file(path, target));
    // The two objects have different names and still give equal bytes, so the name is no part of
    // the stored data. That is also why target keeps its own name below.
    EXPECT_EQ(bytesOf(target), root);
    EXPECT_EQ(target.version, 6u);
    EXPECT_EQ(target.name, QStringLiteral("target"));
    EXPECT_EQ(target.cfg_log_trigger.trigger_signal.name, QStringLiteral("Sig3"));
    EXPECT_EQ(target.cfg_can[11].a2l_module.a2l_file_name, QStringLiteral("ecu_11.a2l"));
    EXPECT_EQ(target.cfg_can[5].dbc_signals.at(0)->name, QStringLiteral("Sig5"));
    EXPECT_EQ(target.cfg_ethernet.get_hsfz_cfg().get_tunneling_filters().size(), 2);
    EXPECT_TRUE(target.cfg_ethernet == source.cfg_ethernet);
    EXPECT_EQ(target.cfg_ethercat[7].slave_list.at(0)->name, QStringLiteral("Slave 7"));
}

TEST(TerminalStructFile, TamperedChecksumIsRefusedAndChangesNothing)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    const QByteArray good = TerminalStruct::file_bytes(source);
    const QString path = vkdtest::outputPath(QStringLiteral("tampered.vkc"));

    TerminalStruct target(QStringLiteral("target"));
    // Snapshot taken before the refused reads. Comparing all bytes afterwards also catches a read
    // that fills some members and fails later.
    const QByteArray before = bytesOf(target);
    // a byte inside the blob, the last byte of the blob, and the stored checksum itself
    for (int offset : {4, 40, int(good.size()) - 5, int(good.size()) - 1}) {
        // Each round starts again from the good bytes, so exactly one byte is wrong at a time.
        // Offset 4 is the first byte after the outer length; size - 5 is the last one before the
        // 4-byte checksum.
        QByteArray bad = good;
        // Flipping bit 4 moves the value of the byte by 16 up or down, so a single flip can't
        // cancel itself out in the sum.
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
    // 0 and 3 end inside the outer length, 7 is one byte short of a length plus a checksum, and 8
    // has room for both but not for the blob. Size - 4 loses the whole checksum, size - 1 just its
    // last byte.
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
    // A value that differs from the default 0: a read that resets or fills the target before it
    // refuses the file would show here.
    target.cfg_gps.enabled = 1;
    writeBytes(path, hex("00 00 00 00 00 00 00 01"));
    EXPECT_FALSE(TerminalStruct::read_from_file(path, target));
    EXPECT_EQ(target.cfg_gps.enabled, 1);

    // A version-0 root blob with a valid checksum.
    const QByteArray root = hex("00 00 00 04 00 00 00 00");
    // The outer length 8 covers the root's own length (4) and its version (0). The checksum runs
    // over these eight bytes and gives 4, so the refusal must come from the version and not from
    // the sum.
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
    // The reader has to find the checksum through the outer length. Taking the last four bytes of
    // the file would give 5A 5A 5A 5A here.
    writeBytes(path, TerminalStruct::file_bytes(source) + QByteArray(64, '\x5A'));
    TerminalStruct target(QStringLiteral("target"));
    ASSERT_TRUE(TerminalStruct::read_from_file(path, target));
    EXPECT_EQ(bytesOf(target), bytesOf(source));
}

TEST(TerminalStructFile, WriteToAnUnwritablePlaceFails)
{
    TerminalStruct source(QStringLiteral("source"));
    // The parent folder does not exist, and writing is expected to fail rather than create it.
    EXPECT_FALSE(TerminalStruct::write_to_file(vkdtest::outputPath(QStringLiteral("no-such-dir/x.vkc")), source));
    EXPECT_FALSE(TerminalStruct::write_to_file(vkdtest::outputDir(), source)); // a folder, not a file
}

TEST(TerminalStructRawLogHead, RoundTripWithAndWithoutChecksum)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    const QByteArray head = TerminalStruct::raw_log_head(source);
    // Bytes after the head, as in a log with content. The block must end where the head's length
    // says and take in none of these eight.
    const QByteArray entries = hex("AA 55 04 00 01 02 03 04");
    const QString path = vkdtest::outputPath(QStringLiteral("head.rld"));
    writeBytes(path, head + entries);

    const QByteArray block = TerminalStruct::read_raw_log_block(path);
    // The head is a 4-byte length H and then H bytes of block; the returned block leaves out H
    // itself.
    EXPECT_EQ(block.size() + 4, head.size());
    TerminalStruct target(QStringLiteral("Extracted From File"));
    ASSERT_TRUE(TerminalStruct::read_from_raw_log_block(block, target));
    EXPECT_EQ(bytesOf(target), bytesOf(source));

    // The same block without its checksum.
    QByteArray noSum = head.left(head.size() - 4);
    // H has to shrink with the block, or the reader would take the first four entry bytes as the
    // checksum. It counts the bytes after itself, hence the - 4, and it is little-endian, unlike
    // the big-endian lengths inside the block.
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
    // 0 and 2 have no complete H, 4 has H without a block, 5 has one byte of block, and the last
    // length is a single byte short of what H asks for.
    for (int length : {0, 2, 4, 5, int(head.size()) - 1}) {
        writeBytes(path, head.left(length));
        EXPECT_TRUE(TerminalStruct::read_raw_log_block(path).isEmpty()) << length;
    }
    // H = 0xFFFFFFFF must not wrap around the size test.
    writeBytes(path, hex("FF FF FF FF") + head.mid(4));
    // In 32-bit arithmetic 4 + 0xFFFFFFFF is 3, which would seem to fit in this file.
    EXPECT_TRUE(TerminalStruct::read_raw_log_block(path).isEmpty());
    writeBytes(path, head); // exactly 4 + H
    EXPECT_FALSE(TerminalStruct::read_raw_log_block(path).isEmpty());

    TerminalStruct target(QStringLiteral("target"));
    target.cfg_gps.enabled = 1;
    EXPECT_FALSE(TerminalStruct::read_from_raw_log_block(QByteArray(), target));
    // The outer length announces four bytes, and these are a root blob of length 0, so there is no
    // version to read. The target must stay as it was, just as for an empty block.
    EXPECT_FALSE(TerminalStruct::read_from_raw_log_block(hex("00 00 00 04 00 00 00 00"), target));
    EXPECT_EQ(target.cfg_gps.enabled, 1);
}

TEST(TerminalStructRoot, DefaultsOfANewConfiguration)
{
    TerminalStruct t(QStringLiteral("MASTER - Local"));
    EXPECT_EQ(t.version, 6u);
    EXPECT_EQ(t.name, QStringLiteral("MASTER - Local"));
    const QByteArray bytes = bytesOf(t);
    // i32 6, then twelve CAN blobs, AGM, GPS, byte pair, trigger, event, 10 RS485, 8 EtherCAT, Ethernet.
    EXPECT_EQ(bytes.mid(4, 4), hex("00 00 00 06"));
    // Each record is a length, a version and its fields. 0x16 stands for the 22 bytes after the
    // length here, and 0x0B for the 11 bytes of the EtherCAT record below.
    const QByteArray rs485 = hex("00 00 00 16 00 00 00 01 00 15 7C 00 00 00 0B 00 00 00 01 00 00 00 00 00 03 E8");
    const QByteArray ethercat = hex("00 00 00 0B 00 00 00 01 00 00 64 00 00 00 00");
    // Searching for the joined run, not for single records, proves the counts, the order and that
    // nothing stands between them.
    EXPECT_TRUE(bytes.contains(rs485.repeated(10) + ethercat.repeated(8) + bytesOf(StreamingClass_Cfg_Ethernet())));
    EXPECT_TRUE(bytes.endsWith(bytesOf(StreamingClass_Cfg_Ethernet())));
    const QByteArray can = bytesOf(StreamingClass_Cfg_CAN());
    // The records start at 8, after the root's length and version. New CAN records are all alike,
    // so one of them repeated twelve times is the expected run.
    EXPECT_EQ(bytes.mid(8, 12 * can.size()), can.repeated(12));
    const QByteArray agmGpsPair =
        bytesOf(StreamingClass_Cfg_AGM()) + hex("00 00 00 05 00 00 00 01 00 | 00 00 00 06 00 00 00 01 00 00");
    EXPECT_EQ(bytes.mid(8 + 12 * can.size(), agmGpsPair.size()), agmGpsPair);
}

TEST(TerminalStructRoot, VersionOneReadsTheFirstMembersAndResetsTheRest)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    // A version-1 body: the twelve CAN blobs, AGM, GPS and the byte pair.
    QByteArray fields;
    // Just the records one after the other; recordtest::blob adds the length and version 1 around
    // them below.
    for (const StreamingClass_Cfg_CAN& c : source.cfg_can)
        fields += bytesOf(c);
    fields += bytesOf(source.cfg_agm) + bytesOf(source.cfg_gps) + bytesOf(source.cfg_byte_pair);

    TerminalStruct target(QStringLiteral("target"));
    // The target starts with sample values in the members that version 1 lacks. With a new object
    // a forgotten reset would go unnoticed, as the defaults would be there already.
    populate(target);
    // Three changes against the sample: can_mode must be overwritten from the blob, the appended
    // entry must vanish with the reset, and the module selection must survive it.
    target.cfg_can[4].can_mode = 0;
    target.cfg_rs485[2].ted_infos.append(new N5Tap_TED_Info);
    target.cfg_ethernet.set_module_selection(1);
    recordtest::readInto(recordtest::blob(1, fields), target);

    EXPECT_EQ(target.version, 1u);
    EXPECT_EQ(target.cfg_can[4].can_mode, 1);
    EXPECT_EQ(bytesOf(target.cfg_agm), bytesOf(source.cfg_agm));
    EXPECT_EQ(target.cfg_byte_pair.byte_1, 9);
    // trigger settings reset, its signals kept
    EXPECT_EQ(target.cfg_log_trigger.trigger_on_signal, 0);
    EXPECT_EQ(target.cfg_log_trigger.logfile_split_input, 1);
    EXPECT_EQ(target.cfg_log_trigger.signal_value, 0.0);
    EXPECT_EQ(target.cfg_log_trigger.trigger_signal.name, QStringLiteral("Sig3"));
    EXPECT_EQ(target.cfg_log_trigger.mux_signal.name, QStringLiteral("Mux"));
    EXPECT_TRUE(target.cfg_event_measurement.event_measurement_name.isEmpty());
    // Empty and null are kept apart because QDataStream writes them differently: a null QString
    // has the length 0xFFFFFFFF, an empty one the length 0.
    EXPECT_FALSE(target.cfg_event_measurement.event_measurement_name.isNull());
    EXPECT_EQ(target.cfg_event_measurement.aux_supply_control, 0);
    for (const StreamingClass_Cfg_RS485& port : target.cfg_rs485)
        EXPECT_EQ(bytesOf(port), bytesOf(StreamingClass_Cfg_RS485()));
    EXPECT_TRUE(target.cfg_rs485[2].ted_infos.isEmpty());
    for (const StreamingClass_Cfg_EtherCAT& master : target.cfg_ethercat)
        EXPECT_EQ(bytesOf(master), bytesOf(StreamingClass_Cfg_EtherCAT()));
    EXPECT_EQ(target.cfg_ethernet.get_module_selection(), 1); // reset leaves the selection
    // The kept selection is set to 0 so that the comparison with a new object is about what the
    // reset did.
    target.cfg_ethernet.set_module_selection(0);
    EXPECT_TRUE(target.cfg_ethernet == StreamingClass_Cfg_Ethernet());
}

TEST(TerminalStructRoot, NewerVersionReadsEveryKnownMemberAndKeepsTheVersion)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    TerminalStruct follower(QStringLiteral("follower"));
    follower.cfg_gps.enabled = 1;
    // Five bytes that version 6 does not know follow the known members, inside the root blob. The
    // GPS record after them shows where reading stopped: if the tail were not skipped, 01 02 03 04
    // would be taken as the length of that record.
    const QByteArray v7 = recordtest::withVersionAndTail(bytesOf(source), 7, hex("01 02 03 04 05"));
    QByteArray stream = v7 + bytesOf(follower.cfg_gps);

    TerminalStruct target(QStringLiteral("target"));
    StreamingClass_Cfg_GPS gps;
    {
        recordtest::Stream s(&stream, QIODevice::ReadOnly);
        *s >> target >> gps;
    }
    EXPECT_EQ(target.version, 7u);
    EXPECT_EQ(gps.enabled, 1);
    // written back as version 6, the members are those of the source
    EXPECT_EQ(bytesOf(target), bytesOf(source));

    // a version above 0x7FFFFFFF counts as newer, not as older
    TerminalStruct high(QStringLiteral("high"));
    // As a signed number 0x80000000 is -2147483648 and so below 1 to 6. A signed comparison would
    // take the blob for an older one and reset members that are in it.
    recordtest::readInto(recordtest::withVersionAndTail(bytesOf(source), qint32(0x80000000u), {}), high);
    EXPECT_EQ(high.version, 0x80000000u);
    EXPECT_EQ(bytesOf(high), bytesOf(source));
}

TEST(TerminalStructRoot, CutRootBlobsReadSafely)
{
    TerminalStruct source(QStringLiteral("source"));
    populate(source);
    const QByteArray golden = bytesOf(source);
    // There is nothing to compare in this loop; it passes when each read returns. Each n gives two
    // kinds of cut: first the stream ends before the length says, then the length itself is cut.
    for (int n = 0; n < golden.size(); n += 37) {
        TerminalStruct t(QStringLiteral("cut"));
        recordtest::readInto(golden.left(n), t);
        // Four length bytes and n bytes of body, with the length set to n to match. For n = 37
        // that is 41 bytes, so the stream is consistent and the end falls among the members.
        QByteArray shortBody = golden.left(4 + n);
        qToBigEndian<quint32>(quint32(n), reinterpret_cast<uchar*>(shortBody.data()));
        recordtest::readInto(shortBody, t);
    }
}

// The golden configuration files that later tests reuse: the defaults of a new configuration, and the
// sample configuration with every member changed. The bytes are written under test-output as well, so a
// deliberate format change can refresh the fixtures from there.
TEST(TerminalStructGoldenFile, DefaultAndPopulatedFilesMatchTheFixtures)
{
    TerminalStruct def(QStringLiteral("default"));
    TerminalStruct populated(QStringLiteral("populated"));
    populate(populated);
    // Holds pointers to the two objects above, which lets the loop below tell by address which
    // configuration it has.
    struct Golden {
        const char* file;
        const TerminalStruct* cfg;
    };
    const Golden goldens[] = {{"config_default.vkc", &def}, {"config_populated.vkc", &populated}};
    // Both files are written before the first comparison, because a missing fixture ends the test
    // and the second file would then not be there to refresh from.
    for (const Golden& g : goldens)
        ASSERT_TRUE(TerminalStruct::write_to_file(vkdtest::outputPath(QString::fromLatin1(g.file)), *g.cfg));
    for (const Golden& g : goldens) {
        const QString name = QString::fromLatin1(g.file);
        const QByteArray fixture = readBytes(vkdtest::fixturePath(name));
        ASSERT_FALSE(fixture.isEmpty()) << g.file;
        EXPECT_EQ(TerminalStruct::file_bytes(*g.cfg), fixture) << g.file;

        TerminalStruct read(QStringLiteral("read"));
        // The object read into starts as the opposite of the fixture: sample values before the
        // defaults are read, defaults before the sample is read. A member that the read leaves
        // alone then shows as a difference.
        if (g.cfg == &def)
            populate(read);
        ASSERT_TRUE(TerminalStruct::read_from_file(vkdtest::fixturePath(name), read)) << g.file;
        EXPECT_EQ(bytesOf(read), bytesOf(*g.cfg)) << g.file;
    }
}
