/*
 * Tests the way from a LAB file to a measurement selection in two stages. First the reader turns
 * bytes or a file into pairs of measurement name and event text, which the tests flatten to
 * "name|event" for comparison. Then importLabPairs places such pairs into the DAQ lists of a
 * module built by the fixture, and its report is compared word for word, so a change in wording or
 * line breaks fails here.
 */
#include "a2l_test_modules.h"
#include "lab_file_reader.h"
#include "lab_import.h"
#include "test_output.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace a2ltest;

namespace {

QStringList pairTexts(const QList<LabPair>& pairs)
{
    QStringList out;
    for (const LabPair& p : pairs)
        out << p.name + "|" + p.event;
    return out;
}

QStringList read(const QByteArray& bytes)
{
    // The list starts with a leftover pair, so a reader that appended to it instead of clearing it
    // first would fail in the cases below, even for empty input.
    QList<LabPair> pairs{{"stale", "x"}};
    readLabText(bytes, pairs);
    return pairTexts(pairs);
}

} // namespace

TEST(LabFileReader, LineRules)
{
    // Pairs under [SETTINGS] are dropped, while a section after [RAMCELL] does not stop the
    // reading. The first character after MultiRasterSeparator becomes the separator; without one
    // the current separator stays. The directive has to begin its line, hence gg;9 is still split
    // at ";". The three-character "x;1" gives no pair, the four-character ";abc" does. Fields keep
    // their blanks, and a third field is ignored.
    const struct {
        const char* file;
        QStringList pairs;
    } cases[] = {
        {"[SETTINGS]\nab;x1\n[RAMCELL]\nb;10ms\n", {"b|10ms"}},
        {"[RAMCELL]\nfirst;1\n[OTHER]\nsecond;2\n", {"first|1", "second|2"}},
        {"MultiRasterSeparator&\nc&10ms&20ms\nd;5ms\n", {"c|10ms"}},
        {"MultiRasterSeparator;&\nc&10ms\nd;5ms;x\n", {"d|5ms"}},
        {"MultiRasterSeparator&\nMultiRasterSeparator\nee&7\n", {"ee|7"}},
        {"MultiRasterSeparator\nff;8\n", {"ff|8"}},
        {"sig\nsig1\nx;1\n;abc\nxyz;\n", {"|abc", "xyz|"}},
        {"ab;1\r\ncd;2\r\n", {"ab|1", "cd|2"}},
        {" name ; ev ;rest\nlast;one", {" name | ev ", "last|one"}},
        {"[RAMCELL] MultiRasterSeparator&\ngg;9\n", {"gg|9"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(QByteArray(c.file)), c.pairs) << c.file;
}

TEST(LabFileReader, TextEncodings)
{
    // The literals are broken after the escape because a hex escape takes in as many hex digits as
    // follow: the "c" of "ck" would otherwise become part of the character code.
    EXPECT_EQ(read(QByteArray("Dr\xC3\xBC"
                              "ck;10ms\n")),
              QStringList({QString::fromUtf8("Dr\xC3\xBC"
                                             "ck|10ms")}));
    // Not valid UTF-8: Windows-1252, where 0x80 is the euro sign and 0xFC is u with diaeresis.
    const QStringList w1252 = read(QByteArray("Dr\xFC"
                                              "ck\x80;10ms\n"));
    // Stops the test here if no pair was read, since first() must not be called on an empty list.
    ASSERT_EQ(w1252.size(), 1);
    EXPECT_EQ(w1252.first(), QString::fromUtf8("Dr\xC3\xBC"
                                               "ck\xE2\x82\xAC|10ms"));
}

TEST(LabFileReader, FileAndMissingFile)
{
    const QString path = vkdtest::outputPath(QString::fromUtf8("sel\xC3\xA9"
                                                               "ction.lab"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[RAMCELL]\r\nA;10ms\r\n");
    // Closing writes out the buffered bytes before the reader opens the same path.
    f.close();
    QList<LabPair> pairs;
    EXPECT_TRUE(LabFileReader(path.toUtf8(), pairs));
    EXPECT_EQ(pairTexts(pairs), QStringList({"A|10ms"}));
    // The list still holds the pair of the first file, so the next check shows that a failed read
    // empties it too.
    EXPECT_FALSE(LabFileReader(vkdtest::outputPath("missing.lab").toUtf8(), pairs));
    EXPECT_TRUE(pairs.isEmpty());
}

class LabImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Event 1 gets blanks and quotes around its short name, which the import has to strip to
        // match 20ms. Event 2 has an empty short name, so it can be found by its name "slow".
        buildModule(module, Transport::XcpCanStatic, 3);
        module.get_a2l_cfg().raster_events[1]->short_name = "  \"20ms\" ";
        module.get_a2l_cfg().raster_events[2]->short_name = "";
        module.get_a2l_cfg().raster_events[2]->name = "slow";
    }
    const StreamingClass_A2L_DAQ& daq(int i) const { return *module.get_a2l_cfg().daqs[i]; }
    StreamingClass_A2L_Module module;
};

TEST_F(LabImport, PlacesByEventNameAndByNumber)
{
    module.measurements[2]->selection_flags =
        StreamingClass_A2L_MEASUREMENT::kSelLive | StreamingClass_A2L_MEASUREMENT::kSelReload;
    // No event is called "2", so C is placed by number. Numbers count from zero: "2" means
    // daqs[2], the third list. This one pair is enough to bring the note on experimental
    // assignment into the report.
    const LabImportReport r = importLabPairs(module, {{"A", "10ms"}, {"B", "20ms"}, {"C", "2"}});
    EXPECT_EQ(r.placed, 3u);
    EXPECT_TRUE(daq(0).contains_measurement(*module.measurements[0]));
    EXPECT_TRUE(daq(1).contains_measurement(*module.measurements[1]));
    EXPECT_TRUE(daq(2).contains_measurement(*module.measurements[2]));
    // The Live and Reload bits set above are replaced, not added to.
    EXPECT_EQ(module.measurements[2]->selection_flags, StreamingClass_A2L_MEASUREMENT::kSelRecording);
    EXPECT_EQ(r.text(), "Added: 3 from 3 Measurements.\n"
                        "Experimental assignment (based on IDs) applied. Please check the results!");
    // A second run counts what is placed already as placed again.
    EXPECT_EQ(importLabPairs(module, {{"A", "10ms"}}).text(), "Added: 1 from 1 Measurements.");
}

TEST_F(LabImport, NumberOutsideTheListsIsAnEventName)
{
    // With three lists "7" is no valid index and is looked up as an event name, so
    // assignedByNumber stays false.
    const LabImportReport r = importLabPairs(module, {{"A", "7"}, {"B", "slow"}});
    EXPECT_FALSE(r.assignedByNumber);
    EXPECT_EQ(r.placed, 1u);
    EXPECT_TRUE(daq(2).contains_measurement(*module.measurements[1]));
    EXPECT_EQ(r.text(), "Added: 1 from 2 Measurements.\n\nEvent was not found in 1 case(s)\n  A - 7");
}

TEST_F(LabImport, ReportOfEventMissingMeasurementMissingAndTooBig)
{
    addMeasurement(module, "Wide", A2L_A_UINT64, 0x800); // 8 bytes: never placed
    const LabImportReport r =
        importLabPairs(module, {{"A", "10ms"}, {"B", "nope"}, {"Wide", "10ms"}, {"Ghost", "20ms"}, {"Ghost2", "1"}});
    // The sections come in a fixed order, whatever the order of the pairs. Ghost2 was not found,
    // but its "1" was taken as a list number and still brings up the note.
    EXPECT_EQ(r.text(), "Added: 1 from 5 Measurements.\n"
                        "Experimental assignment (based on IDs) applied. Please check the results!\n"
                        "\nEvent was not found in 1 case(s)\n  B - nope"
                        "\nMeasurement was not found in 2 case(s)\n  Ghost - 20ms\n  Ghost2 - 1"
                        "\nWould need 8 bytes of extra payload to fit the additional 1 measurement(s). (longer DTOs?)");
    // Wide is marked for recording although it did not fit into a list.
    EXPECT_EQ(module.measurements[3]->selection_flags, StreamingClass_A2L_MEASUREMENT::kSelRecording);
}

TEST_F(LabImport, ListsStopAfterElevenEntries)
{
    // The counts lie around the limit: ten entries end without dots, eleven are listed in full and
    // followed by dots, and twelve show s0 to s10 and then the dots.
    for (int count : {10, 11, 12}) {
        QList<LabPair> pairs;
        for (int i = 0; i < count; ++i)
            pairs.append({QStringLiteral("s%1").arg(i), "none"});
        const QString text = importLabPairs(module, pairs).text();
        QString expected =
            QStringLiteral("Added: 0 from %1 Measurements.\n\nEvent was not found in %1 case(s)").arg(count);
        for (int i = 0; i < std::min(count, 11); ++i)
            expected += QStringLiteral("\n  s%1 - none").arg(i);
        if (count >= 11)
            expected += "...";
        EXPECT_EQ(text, expected) << count;
    }
}

TEST_F(LabImport, EmptyRunReportsNothingPlaced)
{
    EXPECT_EQ(importLabPairs(module, {}).text(), "Added: 0 from 0 Measurements.");
}
