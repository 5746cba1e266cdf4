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
#include <QFile>
#include <QMessageBox>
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

// The members of unions, written with dotted names at one address whatever their data types, are all offered.
TEST(A2lImportStandard, MembersOfUnionsAtOneAddress)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("union_members.a2l", module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    QStringList names = measurementNames(module);
    names.sort();
    EXPECT_EQ(names, QStringList({"x.a", "x.b", "x.c", "y.a", "y.b"}));
    EXPECT_EQ(measurementNamed(module, "x.b")->data_type, A2L_UWORD);
    EXPECT_EQ(measurementNamed(module, "x.b")->ecu_address, 0x10u);
}

// What ECU and calibration tools write, in one file: read as written, and what cannot be measured as written is
// said by name.
TEST(A2lImportStandard, ToolShapesAreReadAsWritten)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("tool_shapes.a2l", module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    QStringList names = measurementNames(module);
    names.sort();
    EXPECT_EQ(names, QStringList({"b", "k", "s", "t", "u.b", "u.w", "v"}));
    for (const char* said : {"MEASUREMENT virt (line 20) is VIRTUAL",
                             "MEASUREMENT far (line 21): ECU_ADDRESS_EXTENSION 256", "COMPU_METHOD broken (line 10)"})
        EXPECT_TRUE(run.warning.contains(QLatin1String(said))) << said << "\n" << run.warning.toStdString();
    // Units: the measurement's own, else the method's REF_UNIT.
    EXPECT_EQ(module.get_compu_method(*measurementNamed(module, "v"))->unit, "mph");
    EXPECT_EQ(module.get_compu_method(*measurementNamed(module, "u.w"))->unit, "km/h");
    EXPECT_EQ(module.get_compu_method(*measurementNamed(module, "b"))->conversion_type, A2L_CONV_IDENTICAL);
    // The lists on the events they fix, in the order of their numbers.
    const StreamingClass_A2L_CFG& cfg = module.a2l_cfg;
    ASSERT_EQ(cfg.daqs.size(), 2);
    EXPECT_EQ(cfg.daqs[0]->event_channel, 1);
    EXPECT_EQ(cfg.daqs[0]->period_rate, 100);
    EXPECT_EQ(cfg.daqs[1]->event_channel, 0);
    EXPECT_EQ(cfg.daqs[1]->period_rate, 10);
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
         "a2l file error\n\nMEASUREMENT parser detected an error at line 5\nexpected token : String\nfind token : "
         "Unknown\n(a string that is not closed before the end of its line: \"vehicle speed UWORD ident 1 0 0 300)"},
        {"refused_utf16.a2l",
         "a2l file error\n\nThe file is UTF-16 text: A2L files are read as 8-bit text (ISO 8859-1)"},
        {"refused_two_transports.a2l",
         "Multiple Supported Interfaces Found: CCP (IF_DATA ASAP1B_CCP at line 18), XCP on CAN (XCP_ON_CAN at line "
         "14)"},
        {"refused_empty.a2l",
         "a2l file error\n\nA2LFILE parser detected an error at line 1\nASAP2 parser : the file is empty"},
        {"refused_nul_in_string.a2l",
         "a2l file error\n\nMEASUREMENT parser detected an error at line 4\nexpected token : String\nfind token : "
         "Unknown\n(a NUL byte inside a string at line 4: \"vehicle)"},
        {"refused_unclosed_comment.a2l",
         "a2l file error\n\nMODULE parser detected an error at line 8\nexpected end MODULE\nfind : Eof \n(the comment "
         "/* at line 4 is not closed before the end of the file)"},
        {"refused_cr_only.a2l",
         "a2l file error\n\nBYTE_ORDER parser : wrong ASAP2 file format at line 6 :\nexpected token : "
         "Byteorder\nfind token : Identifier"},
        {"refused_include_at_the_end.a2l", "a2l file error\n\n/include at line 4\n/include without a file name"},
        {"refused_unclosed_block.a2l",
         "a2l file error\n\nMODULE parser detected an error at line 6\nthe block CHARACTERISTIC that begins at line 5 "
         "is not closed: /end CHARACTERISTIC is missing before /begin MEASUREMENT (which cannot stand inside it)"},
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

// Two transports that fit one page: the refusal names them with the blocks that offer them, on either page.
TEST(A2lImportStandard, TwoTransportsAreNamed)
{
    const std::pair<int, const char*> cases[] = {
        {A2L_TARGET_CAN,
         "Multiple Supported Interfaces Found: CCP (IF_DATA ASAP1B_CCP at line 18), XCP on CAN (XCP_ON_CAN at line "
         "14)"},
        {A2L_TARGET_ETHERNET, "Multiple Supported Interfaces Found: XCP on UDP (XCP_ON_UDP_IP at line 15), XCP on TCP "
                              "(XCP_ON_TCP_IP at line 16)"}};
    for (const auto& c : cases) {
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(standardFixture("refused_two_transports.a2l"), c.first, module);
        EXPECT_FALSE(run.success);
        EXPECT_EQ(run.error, c.second);
    }
}

// A word of a megabyte where a keyword belongs: the box quotes 60 characters of it and its length, and stays
// the size of a normal box.
TEST(A2lImportStandard, AGiantWordMakesNoGiantBox)
{
    const QString path = writeModule("giant.a2l", QByteArray(1 << 20, 'w'));
    A2lPromptRecorder prompts;
    LoadA2lAsync window;
    QSignalSpy finished(&window, &LoadA2lAsync::loadFinished);
    window.load(path, A2L_TARGET_CAN);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(window.accept_result(finished.first().first().toBool(), nullptr));
    ASSERT_EQ(prompts.texts.size(), 1);
    const QString& text = prompts.texts[0];
    EXPECT_TRUE(text.startsWith("a2l file error\n\nMODULE parser detected an error at line 4\nexpected end "
                                "MODULE\nfind : Identifier "
                                + QString(60, 'w') + "... (1048576 characters)\n\n"))
        << text.left(300).toStdString();
    EXPECT_LT(text.size(), 1000);
    QMessageBox box(QMessageBox::Warning, prompts.titles[0], text, QMessageBox::Ok);
    EXPECT_LT(box.sizeHint().height(), 1000);
    EXPECT_LT(box.sizeHint().width(), 2000);
}

// ASAP2 1.7: typedefs, transformers and blobs pass over quietly; the instances, whose measurements the program
// does not offer, are counted in a warning.
TEST(A2lImportStandard, InstancesOfTheNewerStandardAreNamedAsLeftOut)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("instances_17.a2l", module);
    EXPECT_EQ(warningLines(run),
              Lines({"MODULE I17_ECU holds 3 INSTANCE blocks (ASAP2 1.7, the first at line 12), which this program "
                     "does not read: the measurements they make are not offered"}));
    EXPECT_EQ(measurementNames(module), QStringList{"speed"});

    StreamingClass_A2L_Module single;
    const ImportRun one = runImport(
        writeModule("one_instance.a2l", identMethod()
                                            + "/begin MEASUREMENT m \"\" UBYTE ident 1 0 0 1 ECU_ADDRESS 0x10 /end "
                                              "MEASUREMENT\n/begin INSTANCE i \"\" T 0x100 /end INSTANCE\n"
                                            + xcpOnCan()),
        A2L_TARGET_CAN, single);
    EXPECT_EQ(warningLines(one),
              Lines({"MODULE TESTECU holds 1 INSTANCE block (ASAP2 1.7, at line 6), which this program does not read: "
                     "the measurements it makes are not offered"}));
}

// Numbers as tools write them: a float with a leading point, limits in hex; a vendor block in the interface data
// that holds a block of its own name.
TEST(A2lImportStandard, LeadingPointsHexLimitsAndNestedVendorBlocks)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importOnCan("limits.a2l", module);
    EXPECT_EQ(warningLines(run),
              Lines({"line 23: XCP_ON_CAN holds the block CAN_TUNING, which this program does not know (the interface "
                     "data may be extended): passed over"}));
    const StreamingClass_A2L_MEASUREMENT* ratio = measurementNamed(module, "ratio");
    const StreamingClass_A2L_MEASUREMENT* raw = measurementNamed(module, "raw");
    ASSERT_TRUE(ratio && raw);
    EXPECT_EQ(ratio->lower_limit, -0.5);
    EXPECT_EQ(ratio->upper_limit, 0.75);
    EXPECT_EQ(raw->lower_limit, 0.0);
    EXPECT_EQ(raw->upper_limit, 255.0);
    EXPECT_EQ(raw->ecu_address, 0x102u);
    EXPECT_EQ(module.a2l_cfg.can_id_send, 0x601);
    EXPECT_EQ(module.a2l_cfg.can_id_recv, 0x602);
}

// Every byte of a text passes the input filter alike: a character beyond the nine it keeps reads as '?',
// the first one of a string and runs of them included.
TEST(A2lImportStandard, TextsPassTheFilterAlike)
{
    StreamingClass_A2L_Module module;
    importOnCan("filtered_texts.a2l", module);
    const StreamingClass_A2L_MEASUREMENT* temp = measurementNamed(module, "temp");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->long_identifier, QString::fromLatin1("?t? ?????? \xC4"));
    ASSERT_EQ(module.compu_methods.size(), 1);
    EXPECT_EQ(module.compu_methods[0]->unit, QString::fromLatin1("\260C"));
}

// XCP over Ethernet: a byte order of MOD_COMMON that the protocol layer's contradicts refuses nothing there,
// and the warning text says so, with both and the one applied.
TEST(A2lImportStandard, ByteOrdersThatDisagreeOnEthernetAreNoted)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = runImport(standardFixture("xcp_udp_byte_orders.a2l"), A2L_TARGET_ETHERNET, module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_EQ(run.warning, "A2L -> ModCommon - Set ByteOrder is unsure.. please check flags! MOD_COMMON: MSB_FIRST, "
                           "PROTOCOL_LAYER: BYTE_ORDER_MSB_LAST; MSB_FIRST applied to the measurements without a byte "
                           "order of their own.");
    EXPECT_EQ(measurementNamed(module, "speed")->byte_order, A2L_MSB_FIRST);
    EXPECT_EQ(measurementNamed(module, "rpm")->byte_order, A2L_MSB_LAST);

    // A word that the import does not read: it is named, and the protocol layer's applies; orders that agree: no
    // note.
    QFile file(standardFixture("xcp_udp_byte_orders.a2l"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    StreamingClass_A2L_Module unsure;
    const ImportRun unsureRun = runImport(
        writeFile("unsure_order.a2l", QByteArray(text).replace("BYTE_ORDER MSB_FIRST", "BYTE_ORDER LITTLE_ENDIAN")),
        A2L_TARGET_ETHERNET, unsure);
    EXPECT_EQ(unsureRun.warning, "MOD_COMMON (line 4): the byte order \"LITTLE_ENDIAN\" is not one this program reads "
                                 "there; BYTE_ORDER_MSB_LAST of the PROTOCOL_LAYER is taken instead");
    EXPECT_EQ(measurementNamed(unsure, "speed")->byte_order, A2L_LITTLE_ENDIAN);
    StreamingClass_A2L_Module agreeing;
    const ImportRun agreeingRun = runImport(
        writeFile("agreeing_order.a2l", QByteArray(text).replace("BYTE_ORDER MSB_FIRST", "BYTE_ORDER MSB_LAST")),
        A2L_TARGET_ETHERNET, agreeing);
    EXPECT_TRUE(agreeingRun.warning.isEmpty()) << agreeingRun.warning.toStdString();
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

// Files that combine what tools write: XCP on CAN with CAN FD settings, fixed DAQ list ids, a far event and a
// second XCP block; a file in UTF-8 with names that are keywords elsewhere, FLOAT16_IEEE and a range table of
// every bound form.
TEST(A2lImportStandard, ToolFilesImportWithTheirNotes)
{
    StreamingClass_A2L_Module can;
    const ImportRun fd = importOnCan("xcp_can_fd.a2l", can);
    EXPECT_EQ(measurementNames(can), QStringList{"speed"});
    EXPECT_EQ(can.measurements[0]->lower_limit, -16.0);
    EXPECT_EQ(can.a2l_cfg.can_id_recv, 0x7E8);
    EXPECT_EQ(can.a2l_cfg.sample_rate, 3);
    ASSERT_EQ(can.a2l_cfg.daqs.size(), 2);
    EXPECT_EQ(can.a2l_cfg.daqs[0]->can_id, 0x310);
    EXPECT_EQ(can.a2l_cfg.daqs[1]->can_id, 0x7E8);
    for (const char* note : {"EVENT \"ev256\" (line 14): its channel 256 is above 255",
                             "XCP_ON_CAN (line 16) holds CAN_FD (MAX_DLC 64, CAN_FD_DATA_TRANSFER_BAUDRATE 2000000, "
                             "SAMPLE_POINT 70, TRANSCEIVER_DELAY_COMPENSATION ON)",
                             "IF_DATA XCP at line 34 is left out: the IF_DATA XCP at line 7 is read"})
        EXPECT_TRUE(fd.warning.contains(QLatin1String(note))) << note << "\n" << fd.warning.toStdString();

    StreamingClass_A2L_Module eth;
    const ImportRun udp = runImport(standardFixture("xcp_can_fd.a2l"), A2L_TARGET_ETHERNET, eth);
    ASSERT_TRUE(udp.success) << udp.error.toStdString();
    EXPECT_EQ(eth.a2l_cfg.transport, ACTIVE_A2L_IF_XCP_O_UDP);
    EXPECT_TRUE(udp.warning.contains("XCP_ON_UDP_IP (line 32) names its slave by HOST_NAME \"ecu.local\" only"))
        << udp.warning.toStdString();

    StreamingClass_A2L_Module utf8;
    const ImportRun texts = importOnCan("utf8_names.a2l", utf8);
    EXPECT_EQ(utf8.a2l_file_name, "utf8_names.a2l - ECU");
    EXPECT_EQ(measurementNames(utf8), QStringList({"EVENT", "LENGTH"}));
    EXPECT_EQ(utf8.measurements[1]->long_identifier, QString::fromUtf8("L\xC3\xA4nge"));
    const StreamingClass_A2L_COMPU_VTAB* vr = utf8.get_compu_vtab("vr");
    ASSERT_NE(vr, nullptr);
    ASSERT_EQ(vr->pairs.size(), 5);
    EXPECT_EQ(vr->pairs[1]->text, "eins");
    EXPECT_EQ(vr->pairs[4]->value, qint32(0x80000000u));
    EXPECT_EQ(vr->pairs[4]->text, QString::fromUtf8("\xE2\x82\xAC"));
    for (const char* note :
         {"MODULE holds the block measurement, which is no ASAP2 keyword",
          "MEASUREMENT nowhere (line 12): ECU_ADDRESS 0x is no address of 32 bits: left out", "is left out: half"})
        EXPECT_TRUE(texts.warning.contains(QLatin1String(note))) << note << "\n" << texts.warning.toStdString();
}
