// Files as real tools write them, within what the ASAM MCD-2 MC standard allows (and a few liberties tools
// take): each fixture of tests/fixtures/a2l/standard/ imports with the expected records and warnings, and the
// files that stay refused say why, with the line, in the box the user sees.
#include "a2l_file_loader.h"
#include "a2l_import_support.h"
#include "a2l_prompt_recorder.h"
#include "a2l_target_interface.h"
#include "loada2lasync.h"
#include "model_a2l_signals.h"
#include "test_output.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace a2limporttest;

namespace {

QString standardFixture(const QString& name)
{
    return vkdtest::fixturePath(QStringLiteral("a2l/standard/") + name);
}

// Imports a fixture on a CAN channel; it must succeed.
ImportRun importOnCan(const QString& name, StreamingClass_A2L_Module& module)
{
    ImportRun run = runImport(standardFixture(name), A2L_TARGET_CAN, module);
    EXPECT_TRUE(run.success) << name.toStdString() << ": " << run.error.toStdString();
    return run;
}

// The warnings of the parse and the extraction: the last block of the warning text, one a line.
std::vector<std::string> warningLines(const ImportRun& run)
{
    const int block = run.warning.lastIndexOf(QLatin1String("\r\n\r\n"));
    std::vector<std::string> lines;
    for (const QString& line : run.warning.mid(block < 0 ? 0 : block + 4).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.toStdString());
    return lines;
}

using Lines = std::vector<std::string>;

// Some fixtures leave the byte order to the protocol layer, which the import notes first on a CAN channel.
const QString kByteOrderNote = QStringLiteral(
    "Some Measurments didnt specify the byte order, the setting from the protocol layer was applied as a workaround!");

} // namespace

TEST(A2lImportStandard, FileWithoutVersionLine)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("no_version.a2l", module);
    EXPECT_EQ(run.warning, kByteOrderNote
                               + QStringLiteral("\r\n\r\nline 2: the file has no ASAP2_VERSION line (a file "
                                                "of ASAP2 before version 1.6): read without a version"));
    EXPECT_EQ(module.a2l_file_name, "no_version.a2l - OLD_ECU");
    ASSERT_EQ(measurementNames(module), QStringList{"speed"});
    EXPECT_EQ(module.measurements[0]->ecu_address, 0x2000u);
    EXPECT_EQ(module.measurements[0]->long_identifier, "vehicle speed");
}

TEST(A2lImportStandard, NamesWithBracketsPointsAndDashes)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("names.a2l", module);
    EXPECT_EQ(warningLines(run),
              Lines({"line 2: the name DPU-2XX holds a '-', which the A2L standard does not allow in names: read "
                     "as one name",
                     "line 11: the name ABS-speed holds a '-', which the A2L standard does not allow in names: "
                     "read as one name"}));
    EXPECT_EQ(measurementNames(module), QStringList({"ABS-speed", "FFG_EGO[0][0]", "s.a[2].b"}));
    EXPECT_EQ(measurementNamed(module, "FFG_EGO[0][0]")->ecu_address, 0x100u);
    EXPECT_EQ(measurementNamed(module, "s.a[2].b")->ecu_address, 0x101u);
    EXPECT_EQ(measurementNamed(module, "ABS-speed")->data_type, A2L_UWORD);
}

TEST(A2lImportStandard, CommentsBetweenAnyTwoTokens)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("comments.a2l", module);
    EXPECT_EQ(run.warning, kByteOrderNote);
    ASSERT_EQ(module.compu_tabs.size(), 1);
    const StreamingClass_A2L_COMPU_TAB* tab = module.compu_tabs[0];
    EXPECT_EQ(tab->conversion_type, A2L_CONV_TAB_INTP);
    EXPECT_EQ(tab->number_value_pairs, 4);
    ASSERT_EQ(tab->pairs.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tab->pairs[i]->in_value, i);
        EXPECT_EQ(tab->pairs[i]->out_value, 10 * i);
    }
    ASSERT_EQ(module.compu_vtabs.size(), 1);
    ASSERT_EQ(module.compu_vtabs[0]->pairs.size(), 2);
    EXPECT_EQ(module.compu_vtabs[0]->pairs[0]->text, "off");
    EXPECT_EQ(measurementNames(module), QStringList({"gear", "speed"}));
    EXPECT_EQ(measurementNamed(module, "speed")->ecu_address, 0x2000u);
    EXPECT_EQ(measurementNamed(module, "speed")->conversion, "tab");
}

TEST(A2lImportStandard, NumbersWithUpperCaseXAndDecimalAddresses)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("numbers.a2l", module);
    EXPECT_EQ(run.warning, kByteOrderNote);
    EXPECT_EQ(measurementNamed(module, "decimal_address")->ecu_address, 4096u);
    EXPECT_EQ(measurementNamed(module, "upper_case_x")->ecu_address, 0x1001u);
    EXPECT_EQ(measurementNamed(module, "upper_case_x")->bit_mask, 0xF0u);
    EXPECT_EQ(module.a2l_cfg.can_id_send, 1537);
    EXPECT_EQ(module.a2l_cfg.can_id_recv, 0x602);
}

TEST(A2lImportStandard, InterfaceDataPassesOverWhatItDoesNotKnow)
{
    // XCPplus with its version word; the standard keywords the program does not read pass over quietly.
    StreamingClass_A2L_Module xcp;
    const ImportRun run = importOnCan("xcp_extended.a2l", xcp);
    EXPECT_EQ(warningLines(run),
              Lines({"line 9: PROTOCOL_LAYER holds the keyword VENDOR_TIMEOUT, which this program does not know "
                     "(the interface data may be extended): passed over",
                     "line 22: XCP_ON_CAN holds the block VENDOR_CAN_TUNING, which this program does not know "
                     "(the interface data may be extended): passed over"}));
    const StreamingClass_A2L_CFG& cfg = xcp.a2l_cfg;
    EXPECT_EQ(cfg.transport, ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    EXPECT_EQ(cfg.can_id_send, 0x601);
    EXPECT_EQ(cfg.can_id_recv, 0x602);
    EXPECT_EQ(cfg.baudrate, 500000u); // read after the block passed over
    ASSERT_EQ(cfg.raster_events.size(), 1);
    EXPECT_EQ(cfg.raster_events[0]->period_rate, 10);

    StreamingClass_A2L_Module ccp;
    const ImportRun ccpRun = importOnCan("ccp_extended.a2l", ccp);
    EXPECT_EQ(warningLines(ccpRun),
              Lines({"line 14: TP_BLOB holds the keyword VENDOR_SPEED, which this program does not know (the "
                     "interface data may be extended): passed over"}));
    EXPECT_EQ(ccp.a2l_cfg.station_address, 0x39);
    EXPECT_EQ(ccp.a2l_cfg.baudrate, 500000u);
    ASSERT_EQ(ccp.a2l_cfg.daqs.size(), 1);
    EXPECT_EQ(ccp.a2l_cfg.daqs[0]->can_id, 0x300);
    EXPECT_EQ(measurementNames(ccp), QStringList{"speed"});
}

TEST(A2lImportStandard, MeasurementsOfTheNewerStandard)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("measurement_17.a2l", module);
    EXPECT_EQ(run.warning, kByteOrderNote);
    EXPECT_EQ(measurementNames(module),
              QStringList({"long", "plane_[0][0]", "plane_[0][1]", "plane_[0][2]", "plane_[1][0]", "plane_[1][1]",
                           "plane_[1][2]", "row_[0]", "row_[1]", "row_[2]", "row_[3]"}));
    EXPECT_EQ(measurementNamed(module, "row_[3]")->ecu_address, 0x103u);
    EXPECT_EQ(measurementNamed(module, "plane_[1][2]")->ecu_address, 0x205u);
    const StreamingClass_A2L_MEASUREMENT* longName = measurementNamed(module, "long");
    EXPECT_EQ(longName->long_identifier, "a description written\n      over two lines");
    EXPECT_EQ(longName->ecu_address, 0x300u);
    EXPECT_EQ(longName->data_type, A2L_UWORD);
}

TEST(A2lImportStandard, ProjectInSeveralFiles)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("include/main.a2l", module);
    const Lines warnings = warningLines(run);
    ASSERT_EQ(warnings.size(), 1u) << run.warning.toStdString();
    const QString warning = QString::fromStdString(warnings[0]);
    EXPECT_TRUE(warning.startsWith(QLatin1String(
        "line 5: the file xcp_description_that_is_not_there.aml that /include names inside A2ML is missing (")))
        << warnings[0];
    EXPECT_TRUE(warning.endsWith(QLatin1String("); A2ML is not read, so nothing is lost")));
    EXPECT_EQ(measurementNames(module), QStringList({"after", "rpm", "speed"}));
    EXPECT_EQ(measurementNamed(module, "rpm")->long_identifier, "in parts/more/");
    EXPECT_EQ(measurementNamed(module, "rpm")->ecu_address, 0x200u);
    EXPECT_EQ(module.a2l_cfg.transport, ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    EXPECT_EQ(module.compu_methods.size(), 1);
}

TEST(A2lImportStandard, EventAndDaqListNamesWithoutQuotes)
{
    StreamingClass_A2L_Module module;
    importOnCan("event_names.a2l", module);
    const StreamingClass_A2L_CFG& cfg = module.a2l_cfg;
    ASSERT_EQ(cfg.raster_events.size(), 2);
    EXPECT_EQ(cfg.raster_events[0]->name, "100ms Task");
    EXPECT_EQ(cfg.raster_events[0]->short_name, "100ms");
    EXPECT_EQ(cfg.raster_events[1]->name, "10ms Task");
    ASSERT_EQ(cfg.daqs.size(), 2);
    EXPECT_EQ(cfg.daqs[0]->name, "DAQ - 100ms");
    EXPECT_EQ(cfg.daqs[1]->name, "DAQ - 10ms");
}

TEST(A2lImportStandard, VerbalRangeTablesKeepTheirRanges)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("vtab_range.a2l", module);
    EXPECT_EQ(warningLines(run),
              Lines({"COMPU_VTAB_RANGE vr_wide (line 12): the range 1..100000 of \"many\" keeps only its lower "
                     "bound, as it spans more than 256 values"}));
    const StreamingClass_A2L_COMPU_VTAB* ranges = module.get_compu_vtab("vr_ranges");
    ASSERT_NE(ranges, nullptr);
    const char* expected[] = {"Zero_to_one",   "Zero_to_one",   "two_to_three",  "two_to_three",
                              "four_to_seven", "four_to_seven", "four_to_seven", "four_to_seven"};
    ASSERT_EQ(ranges->pairs.size(), 8);
    EXPECT_EQ(ranges->number_value_pairs, 8);
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(ranges->pairs[v]->value, v);
        EXPECT_EQ(ranges->pairs[v]->text, expected[v]) << v;
    }
    const StreamingClass_A2L_COMPU_VTAB* wide = module.get_compu_vtab("vr_wide");
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->pairs.size(), 2);
    EXPECT_EQ(wide->pairs[1]->value, 1);
    EXPECT_EQ(wide->pairs[1]->text, "many");
}

// The refused files: the box keeps "a2l file error" (or the job's own text) and says why, with the line.
TEST(A2lImportStandard, RefusedFilesSayWhyInTheFailureBox)
{
    struct Case {
        const char* file;
        QString box;
    };
    const Case cases[] = {
        {"refused_two_modules.a2l", "Only 1 Module per A2L supported\nMODULE FIRST at line 3, MODULE SECOND at line 6"},
        {"refused_unclosed_string.a2l",
         "a2l file error\n\n11MEASUREMENT parser detected an error at line 5\nexpected token : String\nfind token : "
         "Unknown\n(a string that is not closed before the end of its line: \"vehicle speed UWORD ident 1 0 0 300)"},
        {"refused_utf16.a2l",
         "a2l file error\n\nThe file is UTF-16 text: A2L files are read as 8-bit text (ISO 8859-1)"},
        {"address_conflict.a2l", "MEASUREMENT with invalid\r\n ECU_ADDRESSor DataType found.\r\n(x.a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        A2lPromptRecorder prompts;
        LoadA2lAsync window;
        QSignalSpy finished(&window, &LoadA2lAsync::loadFinished);
        window.load(standardFixture(c.file), A2L_TARGET_CAN);
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_FALSE(window.accept_result(finished.first().first().toBool(), nullptr));
        ASSERT_EQ(prompts.texts.size(), 1);
        EXPECT_EQ(prompts.titles[0], "Error loading A2L-file");
        EXPECT_TRUE(prompts.texts[0].startsWith(c.box)) << prompts.texts[0].toStdString();
    }
}

// Of two measurements of one name the first is kept (in the order of the import: names in byte order, an array
// before a measurement named like one of its elements); the selection then places and removes the one left.
TEST(A2lImportStandard, DuplicateNamesKeepTheFirst)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("duplicate_names.a2l", module);
    EXPECT_EQ(warningLines(run),
              Lines({"MEASUREMENT lamp_[1] (line 9) has the name of the measurement at line 10: the first one is kept",
                     "MEASUREMENT speed (line 7) has the name of the measurement at line 5: the first one is kept"}));
    EXPECT_EQ(measurementNames(module), QStringList({"lamp_[0]", "lamp_[1]", "rpm", "speed", "temp"}));
    EXPECT_EQ(measurementNamed(module, "lamp_[1]")->ecu_address, 0x111u);
    const StreamingClass_A2L_MEASUREMENT* speed = measurementNamed(module, "speed");
    EXPECT_EQ(speed->ecu_address, 0x100u);
    EXPECT_EQ(speed->data_type, A2L_UWORD);
    EXPECT_EQ(speed->long_identifier, "the first");

    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    const int column = Model_A2L_Signals::kFirstDaqColumn;
    for (int row = 2; row < 5; ++row)
        ASSERT_TRUE(model.setData(model.index(row, column), int(Qt::Checked), Qt::CheckStateRole));
    ASSERT_TRUE(model.removeRows(2, 1)); // rpm
    EXPECT_EQ(measurementNames(module), QStringList({"speed", "temp"}));
    EXPECT_EQ(measurementNamed(module, "speed")->ecu_address, 0x100u);
}
