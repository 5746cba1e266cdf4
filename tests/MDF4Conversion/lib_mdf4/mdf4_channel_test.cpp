/*
 * Checks conversion and channel group blocks, first alone and then in a complete data group. The
 * small tests compare block lengths, counts and links with the raw bytes, or provoke refused
 * claims and failed invariants. The last test builds a group top down, with writeChannel() adding
 * the channels and a callback supplying the conversion of each, then streams 1000 records and
 * compares what a reader gets back. Order matters throughout: a table must claim its final size
 * while it is the last block, before its texts are placed behind it, and a block changed after it
 * was saved must be written again.
 */
#include "mdf4_test_util.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <functional>

using namespace mdf4test;

namespace {

// Writes one channel the way the conversion does: CN appended and the CG rewritten, name TX, conversion, unit
// TX, data fields, CN rewritten. linkConversion links the CC into the CN (and completes it).
M4CNBlock* writeChannel(M4CGBlock* cg, const QString& name, const QString& unit, uint8_t dataType, uint32_t byteOffset,
                        uint32_t bytes, const std::function<void(M4CNBlock&)>& linkConversion,
                        uint8_t cnType = CN_TYPE_FIXED)
{
    // The group takes ownership of the channel; the raw pointer returned lets callers go on
    // changing it, as the test does with the range of the temperature channel.
    M4CNBlock* cn = cg->addCN(std::make_unique<M4CNBlock>());
    cg->write(true, true);
    M4TXBlock tx(name);
    cn->setTX(tx, CN_TX_NAME);
    linkConversion(*cn);
    // A null string means no unit and leaves the link at 0, while an empty one still gets a TX
    // block: Gear passes QString() and reads back a null unit, Rational passes an empty literal.
    if (!unit.isNull()) {
        M4TXBlock u(unit);
        cn->setTXorMD(u, CN_MD_UNIT);
    }
    cn->cn_type = cnType;
    cn->cn_sync_type = cnType == CN_TYPE_MASTER ? CN_SYNC_TIME : CN_SYNC_NONE;
    cn->cn_data_type = dataType;
    cn->cn_byte_offset = byteOffset;
    cn->cn_bit_count = bytes * 8;
    // The type, offset and bit count were set after the channel had its place in the file, so they
    // get there only through this write.
    cn->write(true, true);
    return cn;
}

void linkSimple(M4CNBlock& cn, M4CCBlock& cc)
{
    // Linking saves a conversion that has no place yet and stores its position, so cc may be a
    // local of the callback. Whatever is changed in cc after this call needs another write.
    EXPECT_TRUE(cn.setLink(cc, CN_CC_CONVERSION));
}

TEST(M4CCBlock, LengthsOfTheConversionTypes)
{
    const QString path = vkdtest::outputPath(QStringLiteral("cc.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    M4CCIdentity identity;
    M4CCLinear linear(-40.0, 0.1);
    M4CCRational rational;
    for (uint32_t p = 0; p < 6; ++p)
        rational.setParameter(p, p + 1.0);
    const uint64_t pi = identity.save(&file, M4_SAVE_ALL), pl = linear.save(&file, M4_SAVE_ALL),
                   pr = rational.save(&file, M4_SAVE_ALL);
    file.close();
    const QByteArray b = readAll(path);
    // A CC without values takes 24 bytes of header, 4 links of 8 and 24 bytes of fixed fields, 80
    // in all. Each value adds 8: two make 96 for the linear type, six make 128 for the rational
    // one.
    EXPECT_EQ(hdrLen(b, static_cast<qint64>(pi)), 80u);
    EXPECT_EQ(hdrLen(b, static_cast<qint64>(pl)), 96u);
    EXPECT_EQ(u8(b, rec(b, static_cast<qint64>(pl))), CC_TYPE_LINEAR);
    EXPECT_EQ(at<double>(b, rec(b, static_cast<qint64>(pl)) + 24), -40.0);
    EXPECT_EQ(at<double>(b, rec(b, static_cast<qint64>(pl)) + 32), 0.1);
    EXPECT_EQ(hdrLen(b, static_cast<qint64>(pr)), 128u);
    // The values start 24 bytes into the record, so the sixth parameter, index 5, is at 24 + 40
    // and holds 5 + 1.0.
    EXPECT_EQ(at<double>(b, rec(b, static_cast<qint64>(pr)) + 24 + 40), 6.0);
}

TEST(M4CCBlock, TablesClaimTheirFinalSizeAndTextsFollowThem)
{
    const QString path = vkdtest::outputPath(QStringLiteral("tables.mf4"));
    MDF4File file;
    ASSERT_TRUE(file.create(path, "WrtrEx", 410));
    M4CNBlock cnText, cnValue;
    // Both channels are placed before the tables, so that linking a table later makes that table
    // the last block.
    cnText.save(&file, M4_SAVE_ALL);
    cnValue.save(&file, M4_SAVE_ALL);

    M4CCN2T n2t;
    ASSERT_TRUE(cnText.setLink(n2t, CN_CC_CONVERSION));
    EXPECT_EQ(n2t.getBlockLength(), 80u);
    // Three entries and a default need 4 + 3 + 1 = 8 links and 3 values: 24 + 64 + 24 + 24 = 136
    // bytes. The claim has to come before the first addEntry(), which places a text behind the
    // table.
    ASSERT_TRUE(n2t.claimFinalSize(M4_CC_LINKS + 3 + 1, 3));
    const char* texts[] = {"OFF", "ON", "ERROR"};
    std::vector<uint64_t> textPos;
    for (uint32_t i = 0; i < 3; ++i) {
        M4TXBlock tx(texts[i]);
        ASSERT_TRUE(n2t.addEntry(i, tx));
        textPos.push_back(tx.getPosition());
        // Writing after each entry works although texts already follow, since the table stays
        // within the space it claimed.
        n2t.write(true, true);
    }
    M4TXBlock fallback("TBD");
    // The default comes after the last entry because it adds a reference without a value;
    // addEntry() expects both counts to be equal.
    ASSERT_TRUE(n2t.setDefault(fallback));
    ASSERT_TRUE(n2t.write(true, true));

    M4CCN2N n2n;
    ASSERT_TRUE(cnValue.setLink(n2n, CN_CC_CONVERSION));
    // Three pairs are 6 values and need no further links: 24 + 32 + 24 + 48 = 128 bytes.
    ASSERT_TRUE(n2n.claimFinalSize(M4_CC_LINKS, 6));
    EXPECT_TRUE(n2n.addPair(0, 10));
    EXPECT_TRUE(n2n.addPair(100, 20));
    EXPECT_TRUE(n2n.addPair(200, 25));
    ASSERT_TRUE(n2n.write(true, true));
    ASSERT_EQ(file.close(), 0);

    const QByteArray b = readAll(path);
    const qint64 p = static_cast<qint64>(n2t.getPosition());
    EXPECT_EQ(hdrLen(b, p), 136u);
    EXPECT_EQ(hdrLinks(b, p), 8u);
    EXPECT_EQ(u16(b, rec(b, p) + 4), 4u); // cc_ref_count
    EXPECT_EQ(u16(b, rec(b, p) + 6), 3u); // cc_val_count
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(link(b, p, 4 + i), textPos[static_cast<size_t>(i)]);
        EXPECT_GE(textPos[static_cast<size_t>(i)], n2t.getPosition() + 136) << "texts follow the table";
        EXPECT_EQ(at<double>(b, rec(b, p) + 24 + 8 * i), static_cast<double>(i));
    }
    EXPECT_EQ(link(b, p, 7), fallback.getPosition());
    const qint64 q = static_cast<qint64>(n2n.getPosition());
    EXPECT_EQ(hdrLen(b, q), 128u);
    EXPECT_EQ(hdrLinks(b, q), 4u);
    EXPECT_EQ(u16(b, rec(b, q) + 6), 6u);
    // Pairs are stored interleaved as 0, 10, 100, 20, 200, 25, so index 3 is the result of the
    // second pair.
    EXPECT_EQ(at<double>(b, rec(b, q) + 24 + 8 * 3), 20.0);
}

TEST(M4CCBlock, ClaimingIsRefusedBehindLaterBlocks)
{
    MDF4File file;
    ASSERT_TRUE(file.create(vkdtest::outputPath(QStringLiteral("claim.mf4")), "WrtrEx", 410));
    M4CCN2N table;
    table.save(&file, M4_SAVE_ALL);
    M4TXBlock later("x");
    later.save(&file, M4_SAVE_ALL);
    // Ten values would take the table from 80 to 160 bytes, over the TX behind it. The refusal
    // must leave the value array empty.
    EXPECT_FALSE(table.claimFinalSize(M4_CC_LINKS, 10));
    EXPECT_EQ(table.getVar().getCount(), 0u);
}

TEST(M4CCBlock, InvariantChecksOfTheCounts)
{
    AssertRecorder asserts;
    MDF4File file;
    ASSERT_TRUE(file.create(vkdtest::outputPath(QStringLiteral("counts.mf4")), "WrtrEx", 410));
    M4CCRational rational;
    // The six parameters have the indexes 0 to 5, so 6 is the first one out of range.
    rational.setParameter(6, 1.0);
    M4CCN2T n2t;
    n2t.save(&file, M4_SAVE_ALL);
    M4TXBlock a("a"), b("b");
    n2t.setDefault(a);
    // The default has already made the reference count 1 while the value count is 0, which is what
    // the check in addEntry() catches.
    n2t.addEntry(1, b);
    M4CGBlock vlsd;
    vlsd.cg_flags = CG_FL_VLSD;
    vlsd.setDataBytes(4);
    ASSERT_EQ(AssertRecorder::failures().size(), 3u);
    EXPECT_EQ(AssertRecorder::failures()[0].expression, "pNo < cc_val_count");
    EXPECT_EQ(AssertRecorder::failures()[1].expression, "cc_val_count == cc_ref_count");
    EXPECT_EQ(AssertRecorder::failures()[2].expression, "(cg_flags & CG_FL_VLSD) == 0");
}

TEST(M4CGBlock, RecordLength)
{
    M4CGBlock cg;
    cg.setDataBytes(12, 2);
    EXPECT_EQ(cg.getRecordLength(0), 14u);
    // The argument is added to the 12 + 2 bytes of the record, giving 15. With the VLSD flag the
    // second number given to setDataBytes() no longer counts, and 12 remain.
    EXPECT_EQ(cg.getRecordLength(1), 15u);
    cg.cg_flags = CG_FL_VLSD;
    EXPECT_EQ(cg.getRecordLength(0), 12u);
}

// The whole structure of one data group as the conversion writes it, read back by the independent checker:
// master channel and one channel of every conversion type, with texts in UTF-8.
TEST(MDF4Structure, ConversionStyleGroupPassesTheChecker)
{
    const QString path = vkdtest::outputPath(QStringLiteral("structure.mf4"));
    MDF4File file;
    createWithHistory(file, path);
    M4DGBlock* dg = file.getHD().addDG(std::make_unique<M4DGBlock>());
    file.getHD().write(true, true);
    auto cgNew = std::make_unique<M4CGBlock>();
    cgNew->cg_record_id = 1;
    // The terms are the byte widths of the eight channels in the order they are added below; their
    // running sums 0, 8, 12, 13, 15, 23, 24 and 28 are the byte offsets passed to writeChannel().
    // Change both together.
    cgNew->setDataBytes(8 + 4 + 1 + 2 + 8 + 1 + 4 + 4);
    M4CGBlock* cg = dg->addCG(std::move(cgNew));
    dg->write(true, true);

    writeChannel(
        cg, QStringLiteral("Timestamp"), QStringLiteral("s"), CN_DT_UINT_LE, 0, 8,
        [](M4CNBlock& cn) {
            M4CCLinear cc(0.0, 0.000001);
            linkSimple(cn, cc);
        },
        CN_TYPE_MASTER);
    M4CNBlock* temp =
        writeChannel(cg, QStringLiteral("Temperatur \u00b0C"), QStringLiteral("\u00b0C"), 0, 8, 4, [](M4CNBlock& cn) {
            M4CCLinear cc(-40.0, 0.1);
            linkSimple(cn, cc);
        });
    temp->cn_flags = CN_FL_VALRANGE_OK;
    temp->cn_val_range_min = 0;
    temp->cn_val_range_max = 100;
    // Only data fields changed since writeChannel() wrote this channel, not its links, hence false
    // for the first argument.
    temp->write(false, true);
    writeChannel(cg, QStringLiteral("Gear"), QString(), 0, 12, 1, [](M4CNBlock& cn) {
        M4CCN2T cc;
        linkSimple(cn, cc);
        // This rewrites the channel in its old place and adds no block, so cc is still the last
        // block when it claims its size.
        cn.write(true, true);
        // A failed ASSERT here leaves only the lambda; writeChannel() carries on with the unit and
        // the fields.
        ASSERT_TRUE(cc.claimFinalSize(M4_CC_LINKS + 2 + 1, 2));
        M4TXBlock on("ON"), off("OFF"), tbd("TBD");
        cc.addEntry(1, on);
        cc.addEntry(0, off);
        cc.setDefault(tbd);
        cc.write(true, true);
    });
    writeChannel(cg, QStringLiteral("Rational"), QStringLiteral(""), 0, 13, 2, [](M4CNBlock& cn) {
        M4CCRational cc;
        // The parameters are set before linking, so the save done by the link already contains
        // them and no further write is needed.
        for (uint32_t p = 0; p < 6; ++p)
            cc.setParameter(p, p == 4 ? 1.0 : 0.0);
        linkSimple(cn, cc);
    });
    writeChannel(cg, QStringLiteral("Formula"), QStringLiteral("rpm"), 4, 15, 8, [](M4CNBlock& cn) {
        M4CCFormula cc;
        linkSimple(cn, cc);
        M4TXBlock formula("X*2+1");
        EXPECT_TRUE(cc.setFormula(formula));
        // Setting the formula changes a link of a block that is already saved, so cc is written
        // once more.
        cc.write(true, true);
    });
    writeChannel(cg, QStringLiteral("Identity"), QStringLiteral("-"), 0, 23, 1, [](M4CNBlock& cn) {
        M4CCIdentity cc;
        linkSimple(cn, cc);
    });
    writeChannel(cg, QStringLiteral("Table"), QStringLiteral("V"), 0, 24, 4, [](M4CNBlock& cn) {
        M4CCN2NInterpol cc;
        linkSimple(cn, cc);
        cn.write(true, true);
        ASSERT_TRUE(cc.claimFinalSize(M4_CC_LINKS, 4));
        cc.addPair(0, 10);
        cc.addPair(100, 20);
        cc.write(true, true);
    });
    writeChannel(cg, QStringLiteral("Raw"), QStringLiteral("bit"), 0, 28, 4, [](M4CNBlock& cn) {
        // No pair is added on purpose: the reader must get this table back as an identity
        // conversion without values.
        M4CCN2N cc;
        linkSimple(cn, cc);
    });

    const uint32_t recordSize = cg->cg_data_bytes;
    EXPECT_EQ(recordSize, 32u);
    const uint32_t records = 1000;
    // The 1 is the cg_record_id set above, and addCycles() below names the same id.
    file.registerCycleCounter(cg, 1);
    cg->cg_cycle_count = records;
    cg->write(true, true);
    auto stream = dg->createDZStreamEx(recordSize * records, recordSize, 5);
    QByteArray all;
    QByteArray record(static_cast<int>(recordSize), '\0');
    for (uint32_t i = 0; i < records; ++i) {
        // The time goes up by 1000 per record, which the factor 0.000001 turns into milliseconds:
        // record 999 holds 999000, or 0.999 s.
        const uint64_t t = i * 1000ull;
        std::memcpy(record.data(), &t, 8);
        // The filler depends on record and column, for example (1 * 7 + 8) = 15 in the first
        // filler byte of record 1. It repeats after 256 records, but the time in front still tells
        // those records apart.
        for (uint32_t j = 8; j < recordSize; ++j)
            record[static_cast<int>(j)] = static_cast<char>((i * 7 + j) & 0xFF);
        ASSERT_TRUE(stream->write(recordSize, record.constData()));
        all += record;
    }
    stream->addCycles(records, 1);
    // The stream is finished and let go before file.close(), because a closed file refuses writes.
    EXPECT_TRUE(stream->close(true));
    stream->release();
    stream.reset();
    file.getHD().write(true, true);
    ASSERT_EQ(file.close(), 0);

    const QJsonObject group = groupOf(expectValidFile(path), 0);
    expectReadsBack(path, 0, all);
    EXPECT_EQ(group.value(QStringLiteral("data_sha256")).toString(),
              QString::fromLatin1(QCryptographicHash::hash(all, QCryptographicHash::Sha256).toHex()));
    const QJsonObject cgRead = group.value(QStringLiteral("channel_groups")).toArray().at(0).toObject();
    EXPECT_EQ(cgRead.value(QStringLiteral("cycle_count")).toInt(), 1000);
    const QJsonArray channels = cgRead.value(QStringLiteral("channels")).toArray();
    ASSERT_EQ(channels.size(), 8);
    const QJsonObject master = channels.at(0).toObject(), temperature = channels.at(1).toObject(),
                      gear = channels.at(2).toObject(), formula = channels.at(4).toObject();
    EXPECT_EQ(master.value(QStringLiteral("type")).toInt(), 2);
    EXPECT_EQ(master.value(QStringLiteral("bit_count")).toInt(), 64);
    EXPECT_EQ(master.value(QStringLiteral("conversion")).toObject().value(QStringLiteral("values")).toArray(),
              QJsonArray({0.0, 0.000001}));
    EXPECT_EQ(temperature.value(QStringLiteral("name")).toString(), QStringLiteral("Temperatur \u00b0C"));
    EXPECT_EQ(temperature.value(QStringLiteral("unit")).toString(), QStringLiteral("\u00b0C"));
    EXPECT_EQ(temperature.value(QStringLiteral("byte_offset")).toInt(), 8);
    EXPECT_EQ(temperature.value(QStringLiteral("bit_count")).toInt(), 32);
    EXPECT_EQ(temperature.value(QStringLiteral("flags")).toInt(), 8);
    EXPECT_EQ(temperature.value(QStringLiteral("range")).toArray(), QJsonArray({0.0, 100.0}));
    const QJsonObject gearCC = gear.value(QStringLiteral("conversion")).toObject();
    EXPECT_TRUE(gear.value(QStringLiteral("unit")).isNull());
    // Entries come back in the order they were added, not sorted by value, and the default is the
    // last reference.
    EXPECT_EQ(gearCC.value(QStringLiteral("values")).toArray(), QJsonArray({1.0, 0.0}));
    EXPECT_EQ(gearCC.value(QStringLiteral("refs")).toArray(), QJsonArray({"ON", "OFF", "TBD"}));
    EXPECT_EQ(formula.value(QStringLiteral("conversion")).toObject().value(QStringLiteral("refs")).toArray(),
              QJsonArray({"X*2+1"}));
    const QJsonObject table = channels.at(6).toObject().value(QStringLiteral("conversion")).toObject(),
                      emptyTable = channels.at(7).toObject().value(QStringLiteral("conversion")).toObject();
    EXPECT_EQ(table.value(QStringLiteral("type")).toInt(), CC_TYPE_N2N_INTERPOL);
    EXPECT_EQ(emptyTable.value(QStringLiteral("type")).toInt(), CC_TYPE_IDENTITY) << "a table without entries";
    EXPECT_EQ(emptyTable.value(QStringLiteral("values")).toArray().size(), 0);
}

} // namespace
