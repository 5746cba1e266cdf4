// The configuration in a raw log's head read record by record: a damaged record length costs no more than its
// record, over many random shapes of damage (the seed of a failure is printed).
#include "record_test_util.h"
#include "terminalstruct.h"
#include "terminalstruct_sample.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

using recordtest::bytesOf;

namespace {

// The record blobs of a root blob, each with its length, in order.
QList<QByteArray> recordsOf(const QByteArray& root)
{
    QList<QByteArray> records;
    const auto* p = reinterpret_cast<const uchar*>(root.constData());
    const int end = 4 + int(qFromBigEndian<quint32>(p));
    for (int at = 8; at + 4 <= end;) {
        const int n = int(qFromBigEndian<quint32>(p + at));
        records << root.mid(at, 4 + n);
        at += 4 + n;
    }
    return records;
}

// The block of a raw log's head for a root blob: its byte array, then the checksum.
QByteArray blockOf(const QByteArray& root)
{
    QByteArray block(4, '\0');
    qToBigEndian<quint32>(quint32(root.size()), reinterpret_cast<uchar*>(block.data()));
    return block + root + QByteArray(4, '\0');
}

QString names(const QList<TerminalStruct::RecordId>& ids)
{
    QStringList out;
    for (const TerminalStruct::RecordId& id : ids)
        out << id.name();
    return out.join(QStringLiteral(", "));
}

} // namespace

TEST(TerminalStructHead, AnIntactHeadReadsRecordByRecordAsAWhole)
{
    TerminalStruct source(QStringLiteral("source"));
    recordtest::populateTerminalStruct(source);
    TerminalStruct target(QStringLiteral("target"));
    TerminalStruct::HeadDamage damage;
    ASSERT_TRUE(TerminalStruct::read_from_raw_log_block(blockOf(bytesOf(source)), target, &damage));
    EXPECT_EQ(bytesOf(target), bytesOf(source));
    EXPECT_TRUE(damage.repaired.isEmpty()) << qPrintable(names(damage.repaired));
    EXPECT_TRUE(damage.damaged.isEmpty()) << qPrintable(names(damage.damaged));
}

// Any record's length made too long, too short or impossible: that record is read whole from where the records
// after it show that it ends (and said as repaired), and every record reads as it was written.
TEST(TerminalStructHead, ADamagedRecordLengthIsMendedByTheRecordsAfterIt)
{
    TerminalStruct source(QStringLiteral("source"));
    recordtest::populateTerminalStruct(source);
    const QByteArray root = bytesOf(source);
    const QList<QByteArray> records = recordsOf(root);
    ASSERT_EQ(records.size(), 36);
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const int k = int(random() % unsigned(records.size()));
        int at = 8;
        for (int i = 0; i < k; ++i)
            at += records[i].size();
        const quint32 length = quint32(records[k].size() - 4);
        quint32 damaged = length;
        switch (random() % 3) {
        case 0:
            damaged = length + 1 + random() % 64;
            break;
        case 1:
            damaged = length - std::min<quint32>(length, 1 + random() % 64);
            break;
        default:
            damaged = 0x10000000u + random() % 0x70000000u;
            break;
        }
        QByteArray broken = root;
        qToBigEndian<quint32>(damaged, reinterpret_cast<uchar*>(broken.data()) + at);
        TerminalStruct target(QStringLiteral("target"));
        TerminalStruct::HeadDamage damage;
        ASSERT_TRUE(TerminalStruct::read_from_raw_log_block(blockOf(broken), target, &damage)) << "seed " << seed;
        EXPECT_TRUE(bytesOf(target) == root) << "seed " << seed << ": record " << k << " length " << length
                                             << " -> " << damaged;
        EXPECT_EQ(damage.repaired.size(), 1) << "seed " << seed << ": " << qPrintable(names(damage.repaired));
        EXPECT_TRUE(damage.damaged.isEmpty()) << "seed " << seed << ": " << qPrintable(names(damage.damaged));
    }
}

// A record whose inside is damaged (a list count beyond its body) is said as damaged; the records after it are
// read all the same.
TEST(TerminalStructHead, ADamagedRecordInsideCostsItselfOnly)
{
    TerminalStruct source(QStringLiteral("source"));
    recordtest::populateTerminalStruct(source);
    const QByteArray root = bytesOf(source);
    const QList<QByteArray> records = recordsOf(root);
    QByteArray broken = root;
    const int can0 = 8;
    // The count of CAN 0's DBC signals stands right before the first signal's blob; the sample has signals there.
    ASSERT_FALSE(source.cfg_can[0].dbc_signals.isEmpty());
    const QByteArray firstSignal = bytesOf(*source.cfg_can[0].dbc_signals.first());
    const int signalAt = root.indexOf(firstSignal, can0);
    ASSERT_GT(signalAt, can0);
    ASSERT_LT(signalAt, can0 + records[0].size());
    qToBigEndian<quint32>(0x7FFFFFFFu, reinterpret_cast<uchar*>(broken.data()) + signalAt - 4);
    TerminalStruct target(QStringLiteral("target"));
    TerminalStruct::HeadDamage damage;
    ASSERT_TRUE(TerminalStruct::read_from_raw_log_block(blockOf(broken), target, &damage));
    ASSERT_EQ(damage.damaged.size(), 1) << qPrintable(names(damage.damaged));
    EXPECT_EQ(damage.damaged[0].name(), QStringLiteral("CAN 0"));
    EXPECT_TRUE(damage.repaired.isEmpty());
    const QList<QByteArray> read = recordsOf(bytesOf(target));
    for (int i = 1; i < records.size(); ++i)
        EXPECT_EQ(read[i], records[i]) << i;
}
