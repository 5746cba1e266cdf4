// Measurements as the import reads them: fields, byte orders, bit operations, arrays and the progress reports.
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <gtest/gtest.h>

#include <functional>

using namespace a2limporttest;

namespace {

// Imports the measurements given (with the method "ident" and XCP on UDP) on the Ethernet interface.
ImportRun importMeasurements(StreamingClass_A2L_Module& module, const QByteArray& measurements,
                             const QByteArray& extra = QByteArray())
{
    const QString path = writeModule("measurements.a2l", identMethod() + measurements + extra + xcpOnUdp());
    return runImport(path, A2L_TARGET_ETHERNET, module);
}

// The block takes three lines plus one for each line break within the items; empty items still
// leave a blank line. The long identifier is inserted as given, so callers pass the quotes too. No
// BYTE_ORDER is written, which leaves the byte order to the items or to the module and protocol.
QByteArray measurementText(const QByteArray& name, const QByteArray& type, const QByteArray& items,
                           const QByteArray& longId = "\"a signal\"")
{
    return "/begin MEASUREMENT " + name + " " + longId + " " + type + " ident 1 0 0 100\n" + items
           + "\n/end MEASUREMENT\n";
}

// Holds just the two things in which the elements of one array differ; what they share is checked
// in ElementsCarryEverythingButNameAndAddress.
struct Element {
    QString name;
    quint32 address;
};

// Keeps the module's order, so comparing this list by index also checks the order of the records.
QList<Element> elements(const StreamingClass_A2L_Module& module)
{
    QList<Element> out;
    for (const StreamingClass_A2L_MEASUREMENT* m : module.measurements)
        out.append({m->name, m->ecu_address});
    return out;
}

} // namespace

// Sets every value in one measurement, in the notations a file may use: an exponent with a sign, a
// fraction and hexadecimal numbers.
TEST(A2lImportMeasurements, FieldsFromParametersAndItems)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importMeasurements(
        module, "/begin MEASUREMENT speed \"vehicle speed\" UWORD ident 1 0 -1e3 2.5\n"
                "ECU_ADDRESS 0x1F0 ECU_ADDRESS_EXTENSION 0xFE BIT_MASK 0xFF00 BYTE_ORDER MSB_LAST_MSW_FIRST\n"
                "/end MEASUREMENT\n");
    ASSERT_TRUE(run.success) << run.error.toStdString();
    ASSERT_EQ(module.measurements.size(), 1);
    const StreamingClass_A2L_MEASUREMENT& m = *module.measurements[0];
    EXPECT_EQ(m.name, "speed");
    EXPECT_EQ(m.long_identifier, "vehicle speed");
    EXPECT_EQ(m.data_type, A2L_UWORD);
    EXPECT_EQ(m.conversion, "ident");
    EXPECT_EQ(m.lower_limit, -1000.0);
    EXPECT_EQ(m.upper_limit, 2.5);
    EXPECT_EQ(m.ecu_address, 0x1F0u);
    // 0xFE has to come back as 254, not as -2, so the field must not be read as a signed byte.
    EXPECT_EQ(m.ecu_address_extension, 0xFE);
    EXPECT_EQ(m.bit_mask, 0xFF00u);
    EXPECT_EQ(m.byte_order, A2L_MSB_LAST_MSW_FIRST);
    // A bit mask by itself does not imply a bit operation.
    EXPECT_EQ(m.bit_operation, A2L_BITOP_NONE);
}

// Each case imports one UWORD measurement called sig and looks only at the fields its items or
// long identifier affect.
TEST(A2lImportMeasurements, ItemTable)
{
    struct Case {
        const char* items;
        // Includes the quotes, since measurementText() copies it unchanged into the file.
        const char* longId;
        std::function<void(const StreamingClass_A2L_MEASUREMENT&)> check;
    };
    // In ASAP2 the keyword LITTLE_ENDIAN means MSB_FIRST and BIG_ENDIAN means MSB_LAST, the
    // reverse of what the words suggest, so these two rows must not be swapped. Long identifiers
    // shorter than two characters become "NA", while spaces inside the quotes are kept. The bytes
    // 0xB0 and 0xB5 are the Latin-1 degree and micro signs; the C after the first is written \x43
    // because a plain C would be taken as a further digit of the hexadecimal escape.
    const Case cases[] = {
        {"", "\"a signal\"",
         [](const StreamingClass_A2L_MEASUREMENT& m) {
             // Without items the address and its extension are 0, and the mask has all 64 bits
             // set, so it hides no bit whatever the data type.
             EXPECT_EQ(m.ecu_address, 0u);
             EXPECT_EQ(m.bit_mask, ~quint64(0));
             EXPECT_EQ(m.ecu_address_extension, 0);
         }},
        {"ECU_ADDRESS_EXTENSION 0x1", "\"a signal\"", [](const auto& m) { EXPECT_EQ(m.ecu_address_extension, 1); }},
        {"BYTE_ORDER LITTLE_ENDIAN", "\"a signal\"", [](const auto& m) { EXPECT_EQ(m.byte_order, A2L_MSB_FIRST); }},
        {"BYTE_ORDER BIG_ENDIAN", "\"a signal\"", [](const auto& m) { EXPECT_EQ(m.byte_order, A2L_MSB_LAST); }},
        {"BYTE_ORDER MSB_FIRST", "\"a signal\"", [](const auto& m) { EXPECT_EQ(m.byte_order, A2L_MSB_FIRST); }},
        {"BYTE_ORDER MSB_FIRST_MSW_LAST", "\"a signal\"",
         [](const auto& m) { EXPECT_EQ(m.byte_order, A2L_MSB_FIRST_MSW_LAST); }},
        {"", "\"\"", [](const auto& m) { EXPECT_EQ(m.long_identifier, "NA"); }},
        {"", "\"a\"", [](const auto& m) { EXPECT_EQ(m.long_identifier, "NA"); }},
        {"", "\"ab\"", [](const auto& m) { EXPECT_EQ(m.long_identifier, "ab"); }},
        {"", "\" in quotes \"", [](const auto& m) { EXPECT_EQ(m.long_identifier, " in quotes "); }},
        {"", "\"\xb0\x43 and \xb5s\"",
         [](const auto& m) { EXPECT_EQ(m.long_identifier, QString::fromUtf8("°C and µs")); }},
        {"/begin BIT_OPERATION LEFT_SHIFT 3 SIGN_EXTEND /end BIT_OPERATION", "\"a signal\"",
         [](const auto& m) {
             // Shift and sign extension share one code, with the count kept beside it. The codes
             // ending in INVERT are those expected wherever SIGN_EXTEND appears.
             EXPECT_EQ(m.bit_operation, A2L_BITOP_LEFT_SHIFT_INVERT);
             EXPECT_EQ(m.shift_count, 3);
         }},
        {"/begin BIT_OPERATION LEFT_SHIFT 2 RIGHT_SHIFT 5 /end BIT_OPERATION", "\"a signal\"",
         [](const auto& m) {
             // A record has room for one operation and one count. When both shifts are given the
             // right shift with its 5 stays, and nothing of the left shift by 2 remains.
             EXPECT_EQ(m.bit_operation, A2L_BITOP_RIGHT_SHIFT);
             EXPECT_EQ(m.shift_count, 5);
         }},
        {"/begin BIT_OPERATION RIGHT_SHIFT 4 SIGN_EXTEND /end BIT_OPERATION", "\"a signal\"",
         [](const auto& m) { EXPECT_EQ(m.bit_operation, A2L_BITOP_RIGHT_SHIFT_INVERT); }},
        {"/begin BIT_OPERATION SIGN_EXTEND /end BIT_OPERATION", "\"a signal\"",
         [](const auto& m) {
             // Sign extension without a shift has a code of its own, and the count must be 0 so
             // that no bits are moved.
             EXPECT_EQ(m.bit_operation, A2L_BITOP_INVERT);
             EXPECT_EQ(m.shift_count, 0);
         }},
        {"/begin BIT_OPERATION /end BIT_OPERATION", "\"a signal\"",
         [](const auto& m) { EXPECT_EQ(m.bit_operation, A2L_BITOP_NONE); }},
        {"ADDRESS_TYPE DIRECT", "\"a signal\"",
         [](const auto& m) {
             // DIRECT changes nothing: the measurement is kept as if the item were absent, unlike
             // the pointer types tested further below.
             EXPECT_EQ(m.name, "sig");
             EXPECT_EQ(m.ecu_address, 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.items) + " / " + c.longId);
        StreamingClass_A2L_Module module;
        const ImportRun run = importMeasurements(module, measurementText("sig", "UWORD", c.items, c.longId));
        ASSERT_TRUE(run.success) << run.error.toStdString();
        ASSERT_EQ(module.measurements.size(), 1);
        c.check(*module.measurements[0]);
    }
}

// An element's address is the start address plus its position in memory times the size of the data
// type. The layout changes only that position; the records come in the same order of names either
// way, with the last index changing fastest.
TEST(A2lImportMeasurements, ArraysBecomeOneRecordPerElement)
{
    struct Case {
        const char* type;
        const char* items;
        QList<Element> expected;
    };
    // Row by row, [1][0] of a 2 by 3 UWORD array is position 3: 0x1000 + 3 * 2 = 0x1006. By
    // columns it is position 1, giving 0x1002. For 2 2 2 by columns the position is i + 2j + 4k,
    // so [1][0][1] is 5. Dimensions of 1 get no index, so 2 1 2 has two indices and 1 4 1 one. A
    // dimension of 0 gives no records, and MATRIX_DIM counts before ARRAY_SIZE.
    const Case cases[] = {
        {"UWORD",
         "ECU_ADDRESS 0x1000 MATRIX_DIM 2 3 1",
         {{"N_[0][0]", 0x1000},
          {"N_[0][1]", 0x1002},
          {"N_[0][2]", 0x1004},
          {"N_[1][0]", 0x1006},
          {"N_[1][1]", 0x1008},
          {"N_[1][2]", 0x100A}}},
        // Stored column by column: the first index changes fastest.
        {"UWORD",
         "ECU_ADDRESS 0x1000 MATRIX_DIM 2 3 1 LAYOUT COLUMN_DIR",
         {{"N_[0][0]", 0x1000},
          {"N_[0][1]", 0x1004},
          {"N_[0][2]", 0x1008},
          {"N_[1][0]", 0x1002},
          {"N_[1][1]", 0x1006},
          {"N_[1][2]", 0x100A}}},
        {"UBYTE",
         "MATRIX_DIM 2 2 2 LAYOUT COLUMN_DIR",
         {{"N_[0][0][0]", 0},
          {"N_[0][0][1]", 4},
          {"N_[0][1][0]", 2},
          {"N_[0][1][1]", 6},
          {"N_[1][0][0]", 1},
          {"N_[1][0][1]", 5},
          {"N_[1][1][0]", 3},
          {"N_[1][1][1]", 7}}},
        {"UWORD",
         "ECU_ADDRESS 0x10 MATRIX_DIM 3 LAYOUT COLUMN_DIR",
         {{"N_[0]", 0x10}, {"N_[1]", 0x12}, {"N_[2]", 0x14}}},
        {"UBYTE", "MATRIX_DIM 1 2 LAYOUT ROW_DIR", {{"N_[0]", 0}, {"N_[1]", 1}}},
        // One element is the scalar itself, under its own name.
        {"UWORD", "ECU_ADDRESS 0x10 ARRAY_SIZE 1", {{"N", 0x10}}},
        {"UWORD", "ECU_ADDRESS 0x10 MATRIX_DIM 1 1 1", {{"N", 0x10}}},
        {"UWORD", "ECU_ADDRESS 0x10 MATRIX_DIM 1 1", {{"N", 0x10}}},
        {"UWORD", "ECU_ADDRESS 0x10 MATRIX_DIM 1", {{"N", 0x10}}},
        {"UBYTE", "ECU_ADDRESS 0x10 MATRIX_DIM 2 1 1", {{"N_[0]", 0x10}, {"N_[1]", 0x11}}},
        {"UWORD", "ARRAY_SIZE 0", {}},
        {"UWORD", "MATRIX_DIM 4 0 2", {}},
        {"UBYTE", "MATRIX_DIM 2 1 1 ARRAY_SIZE 5", {{"N_[0]", 0}, {"N_[1]", 1}}},
        {"SLONG", "ECU_ADDRESS 0x2000 ARRAY_SIZE 3", {{"N_[0]", 0x2000}, {"N_[1]", 0x2004}, {"N_[2]", 0x2008}}},
        {"UBYTE", "MATRIX_DIM 1 4 1", {{"N_[0]", 0}, {"N_[1]", 1}, {"N_[2]", 2}, {"N_[3]", 3}}},
        {"UBYTE", "MATRIX_DIM 1 1 4", {{"N_[0]", 0}, {"N_[1]", 1}, {"N_[2]", 2}, {"N_[3]", 3}}},
        {"UBYTE",
         "MATRIX_DIM 1 2 3",
         {{"N_[0][0]", 0}, {"N_[0][1]", 1}, {"N_[0][2]", 2}, {"N_[1][0]", 3}, {"N_[1][1]", 4}, {"N_[1][2]", 5}}},
        {"UBYTE", "MATRIX_DIM 2 1 2", {{"N_[0][0]", 0}, {"N_[0][1]", 1}, {"N_[1][0]", 2}, {"N_[1][1]", 3}}},
        {"UBYTE",
         "MATRIX_DIM 2 2 2",
         {{"N_[0][0][0]", 0},
          {"N_[0][0][1]", 1},
          {"N_[0][1][0]", 2},
          {"N_[0][1][1]", 3},
          {"N_[1][0][0]", 4},
          {"N_[1][0][1]", 5},
          {"N_[1][1][0]", 6},
          {"N_[1][1][1]", 7}}},
        // The address wraps at the top of the 32-bit range.
        {"SLONG", "ECU_ADDRESS 0xFFFFFFFC ARRAY_SIZE 3", {{"N_[0]", 0xFFFFFFFC}, {"N_[1]", 0}, {"N_[2]", 4}}},
        {"UWORD", "ARRAY_SIZE 2 ADDRESS_TYPE DIRECT", {{"N_[0]", 0}, {"N_[1]", 2}}},
        // The address of a pointer, and an order of an array the import does not read: left out (below).
        {"UBYTE", "ARRAY_SIZE 2 ADDRESS_TYPE PLONGLONG", {}},
        {"UWORD", "ECU_ADDRESS 0x1000 MATRIX_DIM 2 3 1 ADDRESS_TYPE PLONG", {}},
        {"UBYTE", "MATRIX_DIM 2 3 LAYOUT ALTERNATE_WITH_X", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.items);
        StreamingClass_A2L_Module module;
        const ImportRun run = importMeasurements(module, measurementText("N", c.type, c.items));
        // Also required where no record is expected: an empty or unreadable array costs only its
        // own measurement, not the import.
        ASSERT_TRUE(run.success) << run.error.toStdString();
        const QList<Element> got = elements(module);
        // Has to stop the case on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(got.size(), c.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name) << i;
            EXPECT_EQ(got[i].address, c.expected[i].address) << i;
        }
    }
}

// What the import does not read is not taken as something else: a measurement whose ADDRESS_TYPE makes its address
// a pointer's, and an array in an order other than by rows or columns, are left out, named with the lines of the
// keyword and the measurement.
TEST(A2lImportMeasurements, PointersAndOtherLayoutsAreLeftOutNamed)
{
    StreamingClass_A2L_Module module;
    const ImportRun run =
        importMeasurements(module, measurementText("direct", "UWORD", "ECU_ADDRESS 0x10 ADDRESS_TYPE DIRECT")
                                       + measurementText("pointer", "UWORD", "ECU_ADDRESS 0x20\nADDRESS_TYPE PBYTE")
                                       + measurementText("curves", "UBYTE", "MATRIX_DIM 2 2\nLAYOUT ALTERNATE_CURVES"));
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_EQ(measurementNames(module), QStringList{"direct"});
    // The module's lines: the project and module (2, 3), the method (4), then the measurements.
    for (const char* named : {"MEASUREMENT pointer (line 8): ADDRESS_TYPE PBYTE (line 10) makes its ECU_ADDRESS the "
                              "address of a pointer to the value, which the logger does not follow: left out",
                              "MEASUREMENT curves (line 12): LAYOUT ALTERNATE_CURVES (line 14) is no order of an "
                              "array this program reads (ROW_DIR, COLUMN_DIR): left out"})
        EXPECT_TRUE(run.warning.contains(QLatin1String(named))) << named << "\n" << run.warning.toStdString();
}

// Uses values that differ from the defaults, such as extension 2 and mask 0x0FF0, so an element
// that was filled from defaults rather than copied from the array would be noticed.
TEST(A2lImportMeasurements, ElementsCarryEverythingButNameAndAddress)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importMeasurements(
        module, "/begin MEASUREMENT arr \"an array\" SWORD ident 1 0 -5 5\n"
                "ECU_ADDRESS 0x100 ECU_ADDRESS_EXTENSION 2 BIT_MASK 0x0FF0 BYTE_ORDER MSB_FIRST ARRAY_SIZE 2\n"
                "/begin BIT_OPERATION RIGHT_SHIFT 4 /end BIT_OPERATION\n/end MEASUREMENT\n");
    ASSERT_TRUE(run.success) << run.error.toStdString();
    ASSERT_EQ(module.measurements.size(), 2);
    for (const StreamingClass_A2L_MEASUREMENT* m : module.measurements) {
        EXPECT_EQ(m->long_identifier, "an array");
        EXPECT_EQ(m->data_type, A2L_SWORD);
        EXPECT_EQ(m->conversion, "ident");
        EXPECT_EQ(m->lower_limit, -5.0);
        EXPECT_EQ(m->upper_limit, 5.0);
        EXPECT_EQ(m->ecu_address_extension, 2);
        EXPECT_EQ(m->bit_mask, 0x0FF0u);
        EXPECT_EQ(m->byte_order, A2L_MSB_FIRST);
        EXPECT_EQ(m->bit_operation, A2L_BITOP_RIGHT_SHIFT);
        EXPECT_EQ(m->shift_count, 4);
    }
}

// The limit is 65536 elements: "fits" reaches it exactly and "big" is one above. The 100000 *
// 100000 elements of "huge" exceed 32 bits; a 32-bit product would wrap to 1410065408 and show a
// wrong count in the warning.
TEST(A2lImportMeasurements, HugeArraysAreSkippedWithAWarningLine)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importMeasurements(module, measurementText("huge", "UBYTE", "MATRIX_DIM 100000 100000 1")
                                                         + measurementText("big", "UBYTE", "ARRAY_SIZE 65537")
                                                         + measurementText("fits", "UBYTE", "ARRAY_SIZE 65536")
                                                         + measurementText("plain", "UBYTE", ""));
    ASSERT_TRUE(run.success) << run.error.toStdString();
    // The whole text is compared, including the order: "big" comes before "huge" although the file
    // has them the other way round, as blocks are handled by name.
    EXPECT_EQ(run.warning, "MEASUREMENT big: an array of 65537 elements is too large and was not imported.\n"
                           "MEASUREMENT huge: an array of 10000000000 elements is too large and was not imported.\n");
    // The 65536 elements of "fits" and the one record of "plain"; the two oversized arrays add
    // nothing.
    ASSERT_EQ(module.measurements.size(), 65537);
    EXPECT_EQ(module.measurements.first()->name, "fits_[0]");
    // Elements stay in numerical order. Sorted as text, fits_[65535] would not be the last one.
    EXPECT_EQ(module.measurements[65535]->name, "fits_[65535]");
    EXPECT_EQ(module.measurements.last()->name, "plain");
}

// Reports come for the positions 0, 100, 200 and so on, and for the last block. With 250 blocks
// the last is 249, which needs a report of its own; with 101 the last is also a hundredth and must
// be reported just once.
TEST(A2lImportMeasurements, ProgressEveryHundredthAndLastBlock)
{
    struct Case {
        int count;
        // Positions counted from 0, so the last one is count - 1.
        QList<qulonglong> done;
    };
    const Case cases[] = {{250, {0, 100, 200, 249}}, {1, {0}}, {101, {0, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        QByteArray text;
        // Starting at 1000 gives all names four digits, so that sorting by name keeps the order of
        // the numbers. Without it m10 would come before m2 and the names expected below would not
        // fit their positions.
        for (int i = 0; i < c.count; ++i)
            text += measurementText("m" + QByteArray::number(1000 + i), "UBYTE", "");
        StreamingClass_A2L_Module module;
        const ImportRun run = importMeasurements(module, text);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        ASSERT_EQ(run.progress.size(), c.done.size());
        for (int k = 0; k < c.done.size(); ++k) {
            // A report holds the number of blocks, the position of the block and the name of its
            // measurement.
            EXPECT_EQ(std::get<0>(run.progress[k]), qulonglong(c.count));
            EXPECT_EQ(std::get<1>(run.progress[k]), c.done[k]);
            EXPECT_EQ(std::get<2>(run.progress[k]), "m" + QString::number(1000 + c.done[k]));
        }
    }
}

// The file order is deliberately not the name order. Sorted, the blocks are a_empty, a_signal and
// b_signal, and only the last two leave a record.
TEST(A2lImportMeasurements, OrderByNameAndAnEmptyArrayFirst)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importMeasurements(module, measurementText("b_signal", "UBYTE", "")
                                                         + measurementText("a_empty", "UBYTE", "ARRAY_SIZE 0")
                                                         + measurementText("a_signal", "UBYTE", ""));
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_EQ(elements(module).size(), 2);
    EXPECT_EQ(module.measurements[0]->name, "a_signal");
    EXPECT_EQ(module.measurements[1]->name, "b_signal");
    // The first block (a_empty) left no record: its report names nothing.
    ASSERT_EQ(run.progress.size(), 2);
    // The total is 3, not 2: progress counts blocks in the file, including those that give no
    // record.
    EXPECT_EQ(run.progress[0], std::make_tuple(3ull, 0ull, QString()));
    // Position 2 is the last block and so is reported, while a_signal at position 1 is neither a
    // hundredth nor the last.
    EXPECT_EQ(run.progress[1], std::make_tuple(3ull, 2ull, QString("b_signal")));
}

// With a count of 0 there is no last block, so the rule that the last one is reported must not
// produce a report here. A file without measurements is still a successful import.
TEST(A2lImportMeasurements, NoMeasurementsGiveNoProgress)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = importMeasurements(module, QByteArray());
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_TRUE(run.progress.isEmpty());
    EXPECT_TRUE(module.measurements.isEmpty());
}

// The measurement itself gives no byte order, so it has to be completed. MOD_COMMON comes first
// and the protocol layer only fills in when that is silent; the first two cases set the two
// against each other to show which one wins.
TEST(A2lImportMeasurements, ByteOrderCompletion)
{
    struct Case {
        const char* modCommon;
        const char* protocol;
        quint8 expected;
    };
    // An order taken from the protocol is not stored with the same code as one from MOD_COMMON:
    // MSB_FIRST gives A2L_MSB_FIRST from the module but A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST from the
    // protocol. Code that compares byte orders has to know both.
    const Case cases[] = {
        {"BYTE_ORDER MSB_FIRST", "BYTE_ORDER_MSB_LAST", A2L_MSB_FIRST},
        {"BYTE_ORDER MSB_LAST", "BYTE_ORDER_MSB_FIRST", A2L_MSB_LAST},
        {"", "BYTE_ORDER_MSB_FIRST", A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST},
        {"", "BYTE_ORDER_MSB_LAST", A2L_LITTLE_ENDIAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modCommon) + " / " + c.protocol);
        // The block is written even when it has no BYTE_ORDER, so the last two cases show that its
        // mere presence does not keep the protocol's order from being used.
        const QByteArray modCommon = QByteArray("/begin MOD_COMMON \"\" ") + c.modCommon + " /end MOD_COMMON\n";
        const QString path = writeModule("order.a2l", modCommon + identMethod() + measurementText("m", "UWORD", "")
                                                          + xcpOnUdp(c.protocol));
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(path, A2L_TARGET_ETHERNET, module);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        ASSERT_EQ(module.measurements.size(), 1);
        EXPECT_EQ(module.measurements[0]->byte_order, c.expected);
    }
    // Neither source: the code stays "not given".
    const QString path = writeModule("order.a2l", identMethod() + measurementText("m", "UWORD", "")
                                                      + "/begin IF_DATA XCP /begin XCP_ON_UDP_IP 0x0100 5555 "
                                                        "/end XCP_ON_UDP_IP /end IF_DATA\n");
    // This file has a transport block but no PROTOCOL_LAYER and no MOD_COMMON. The import still
    // has to succeed and must not fall back on a guessed order.
    StreamingClass_A2L_Module module;
    const ImportRun run = runImport(path, A2L_TARGET_ETHERNET, module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_EQ(module.measurements[0]->byte_order, A2L_BYTE_ORDER_UNSPECIFIED);
}

TEST(A2lImportMeasurements, MissingComputationMethods)
{
    // XCP: NO_COMPU_METHOD (exactly so) gets the workaround method; other missing methods remove the measurement.
    StreamingClass_A2L_Module module;
    // b differs from a only in upper and lower case, which is enough to make it an unknown method.
    // b has no address and c has one, yet both are removed, so the address plays no part.
    const QByteArray text = "/begin MEASUREMENT a \"a signal\" UBYTE NO_COMPU_METHOD 1 0 0 1 /end MEASUREMENT\n"
                            "/begin MEASUREMENT b \"b signal\" UBYTE no_compu_method 1 0 0 1 /end MEASUREMENT\n"
                            "/begin MEASUREMENT c \"c signal\" UBYTE missing 1 0 0 1 ECU_ADDRESS 0x10 "
                            "/end MEASUREMENT\n";
    const ImportRun run = importMeasurements(module, text);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    // Both removed signals are gathered in one message, which gives their number and their names.
    EXPECT_EQ(run.warning, "\r\n\r\nComputation-Method missing, removed 2 signals: b, c");
    ASSERT_EQ(module.measurements.size(), 1);
    EXPECT_EQ(module.measurements[0]->name, "a");
    // The measurement keeps the name from the file; the method added below carries the same name,
    // so the reference resolves.
    EXPECT_EQ(module.measurements[0]->conversion, "NO_COMPU_METHOD");
    // The added method stands at the end of the list, behind the "ident" that the file defines.
    // Being of the identical type, it leaves raw values as they are.
    const StreamingClass_A2L_COMPU_METHOD* added = module.compu_methods.last();
    EXPECT_EQ(added->name, "NO_COMPU_METHOD");
    EXPECT_EQ(added->long_identifier, "XCP_NO_COMPU_METHOD");
    EXPECT_EQ(added->conversion_type, A2L_CONV_IDENTICAL);
    EXPECT_EQ(added->unit, "-");
}
