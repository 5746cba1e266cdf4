// What the import leaves out, it says: measurements hidden by a block without its end, blocks whose names the
// standard does not know, 64-bit measurements, interface data that gives no ids, no DAQ or no address; and the
// standard's NO_COMPU_METHOD is read as "no conversion" whatever the transport.
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <gtest/gtest.h>

using namespace a2limporttest;

namespace {

// Imports small modules that have gaps or faults and checks the message each one produces. The
// cases build A2L text from the block helper here and the shared support helpers, run the import
// and look for an expected report or warning. An unclosed block refuses the whole file, whereas
// unknown block names, 64-bit measurements and incomplete interface data let the import succeed
// with a warning. The expected messages quote line numbers, so the count of line breaks in the
// assembled text is part of each test.
QByteArray measurementAt(const QByteArray& name, const QByteArray& address, const QByteArray& type = "UBYTE",
                         const QByteArray& method = "ident")
{
    return "/begin MEASUREMENT " + name + " \"\" " + type + " " + method + " 1 0 0 1 ECU_ADDRESS " + address
           + " BYTE_ORDER MSB_LAST /end MEASUREMENT\n";
}

} // namespace

// A block that lost its end could take the following measurements for its own content and drop
// them silently. The import has to refuse the file instead, naming both the open block and the
// keyword that cannot stand inside it.
TEST(A2lImportLeftOut, ABlockWithoutItsEndNeverSwallowsMeasurements)
{
    struct Case {
        const char* what;
        QByteArray body;
        QString report; // the first report of the refusal, after "a2l file error\n\n"
    };
    const QByteArray open = "/begin CHARACTERISTIC c \"\" VALUE 0x100 rl 0 ident 0 1\n";
    const Case cases[] = {
        {"a characteristic before measurements, closed further down",
         open + measurementAt("a", "0x10") + measurementAt("b", "0x11") + "/end CHARACTERISTIC\n",
         "MODULE parser detected an error at line 6\nthe block CHARACTERISTIC that begins at line 5 is not closed: "
         "/end CHARACTERISTIC is missing before /begin MEASUREMENT (which cannot stand inside it)"},
        {"a vendor block inside a measurement",
         measurementAt("a", "0x10").replace("/end MEASUREMENT", "/begin VENDOR 1") + measurementAt("b", "0x11")
             + "/end VENDOR\n",
         "MEASUREMENT parser detected an error at line 6\nthe block VENDOR that begins at line 5 is not closed: "
         "/end VENDOR is missing before /begin MEASUREMENT (which cannot stand inside it)"},
        {"interface data of another tool",
         "/begin IF_DATA CANAPE_EXT 100\n" + measurementAt("a", "0x10") + "/end IF_DATA\n",
         "IF_DATA parser detected an error at line 6\nthe block IF_DATA that begins at line 5 is not closed: "
         "/end IF_DATA is missing before /begin MEASUREMENT (which cannot stand inside it)"},
        {"a characteristic at the end of the file", open + "\n\n",
         "MODULE parser detected an error at line 5\nthe block CHARACTERISTIC that begins at line 5 is not closed: "
         "/end CHARACTERISTIC is missing before the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray head = "ASAP2_VERSION 1 61\n/begin PROJECT TEST \"test\"\n/begin MODULE TESTECU \"ecu\"\n";
        // Two line breaks at the end of a body mark the case that must run into the end of the
        // file. It gets no interface data and no closing of MODULE and PROJECT, since these would
        // meet the open block first. A new body that ends this way is cut off too.
        const bool atTheEnd = c.body.endsWith("\n\n");
        const QString path =
            writeFile("unclosed.a2l", head + identMethod() + c.body
                                          + (atTheEnd ? QByteArray() : xcpOnCan() + "/end MODULE\n/end PROJECT\n"));
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(path, A2L_TARGET_CAN, module);
        EXPECT_FALSE(run.success);
        EXPECT_TRUE(run.error.startsWith("a2l file error\n\n" + c.report)) << run.error.toStdString();
        // Not even measurements read before the fault may reach the module.
        EXPECT_TRUE(module.measurements.isEmpty());
    }
}

// An unknown block is passed over with a warning that gives its line and the block around it.
// Keywords the standard knows but the program does not use stay silent, so that ordinary files do
// not raise warnings.
TEST(A2lImportLeftOut, BlockNamesTheStandardDoesNotKnowAreNamed)
{
    struct Case {
        const char* what;
        QByteArray block;
        QString warning; // empty: none
    };
    // Case counts: measurement in small letters is as unknown as a misspelt name. Neither x is
    // imported, although its content is that of a proper measurement.
    const Case cases[] = {
        {"misspelt", "/begin MEASURMENT x \"\" UBYTE ident 1 0 0 1 /end MEASURMENT\n",
         "line 5: MODULE holds the block MEASURMENT, which is no ASAP2 keyword (the names of blocks are written in "
         "capitals): passed over"},
        {"lower case", "/begin measurement x \"\" UBYTE ident 1 0 0 1 /end measurement\n",
         "line 5: MODULE holds the block measurement, which is no ASAP2 keyword (the names of blocks are written in "
         "capitals): passed over"},
        {"a characteristic, which the program does not read",
         "/begin CHARACTERISTIC c \"\" VALUE 0x100 rl 0 ident 0 1 /end CHARACTERISTIC\n", QString()},
        {"a block of ASAP2 1.7", "/begin TYPEDEF_MEASUREMENT t \"\" UBYTE ident 1 0 0 1 /end TYPEDEF_MEASUREMENT\n",
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run =
            runImport(writeModule("names.a2l", identMethod() + c.block + measurementAt("kept", "0x10") + xcpOnCan()),
                      A2L_TARGET_CAN, module);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        // The measurement after the block shows that reading resumes at the right place, and that
        // x was not taken in.
        EXPECT_EQ(measurementNames(module), QStringList{"kept"});
        // An empty expectation is checked by the common part of the message, because contains()
        // with an empty string is true for any text.
        if (c.warning.isEmpty()) {
            EXPECT_FALSE(run.warning.contains("MODULE holds")) << run.warning.toStdString();
        } else {
            EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
        }
    }
}

// NO_COMPU_METHOD is a reserved word, so a measurement may refer to it without the file defining
// it. The import then supplies an identical conversion with the unit "-", and a definition in the
// file takes precedence over that.
TEST(A2lImportLeftOut, NoCompuMethodMeansNoConversionOnEveryTransport)
{
    const QByteArray ccp = "/begin IF_DATA ASAP1B_CCP\n"
                           "/begin TP_BLOB 0x0201 0x0100 0x200 0x201 0x0039 2 /end TP_BLOB\n"
                           "/end IF_DATA\n";
    struct Case {
        const char* what;
        QByteArray body;
        QString unit; // of the method the measurement refers to
    };
    const Case cases[] = {
        {"CCP", ccp, "-"},
        {"XCP", xcpOnCan(), "-"},
        {"a file that defines the method itself",
         ccp + "/begin COMPU_METHOD NO_COMPU_METHOD \"\" IDENTICAL \"%6.2\" \"own\" /end COMPU_METHOD\n", "own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        // The measurement comes before the rest of the body, so in the third case the method is
        // used ahead of its definition.
        const ImportRun run =
            runImport(writeModule("nocompu.a2l", measurementAt("m", "0x10", "UBYTE", "NO_COMPU_METHOD") + c.body),
                      A2L_TARGET_CAN, module);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        EXPECT_EQ(measurementNames(module), QStringList{"m"});
        EXPECT_FALSE(run.warning.contains("Computation-Method missing")) << run.warning.toStdString();
        // Counted rather than just found: adding the supplied method beside the file's own would
        // give two entries of one name.
        int methods = 0;
        for (const auto* m : module.compu_methods) {
            if (m->name != "NO_COMPU_METHOD")
                continue;
            ++methods;
            EXPECT_EQ(m->conversion_type, A2L_CONV_IDENTICAL);
            EXPECT_EQ(m->unit, c.unit);
        }
        EXPECT_EQ(methods, 1);
    }
}

// A 64-bit value takes 8 bytes and an ODT entry here holds at most 7, so such measurements cannot
// be logged. The limit applies to CAN and Ethernet alike.
TEST(A2lImportLeftOut, SixtyFourBitMeasurementsAreNamed)
{
    for (const int kind : {A2L_TARGET_CAN, A2L_TARGET_ETHERNET}) {
        SCOPED_TRACE(kind);
        // The one-byte measurement is not part of the count of 3. The others are written as big,
        // signed, real but reported as big, real, signed, so the expected text depends on sorted
        // names and not on file order.
        QByteArray body = identMethod() + measurementAt("small", "0x10") + measurementAt("big", "0x20", "A_UINT64")
                          + measurementAt("signed", "0x28", "A_INT64") + measurementAt("real", "0x30", "FLOAT64_IEEE");
        body += kind == A2L_TARGET_CAN ? xcpOnCan() : xcpOnUdp();
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(writeModule("wide.a2l", body), kind, module);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        EXPECT_TRUE(run.warning.contains("3 measurements of 64 bits (A_UINT64, A_INT64, FLOAT64_IEEE) are left out, "
                                         "as an ODT entry of the logger holds at most 7 bytes: big, real, signed"))
            << run.warning.toStdString();
    }
}

// Incomplete interface data does not stop the import, since ids and addresses can still be entered
// on the page. The warning has to say what is absent and on which line.
TEST(A2lImportLeftOut, InterfaceDataThatGivesNothingToReachTheSlave)
{
    const QByteArray layer = "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST "
                             "ADDRESS_GRANULARITY_BYTE /end PROTOCOL_LAYER\n";
    // Left open on purpose, so that a case can close it with or without an event inside.
    const QByteArray daqHead = "/begin DAQ DYNAMIC 2 3 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
                               "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n";
    const QByteArray event = "/begin EVENT \"10 ms\" \"e10\" 0 DAQ 1 10 6 0 /end EVENT\n";
    const QByteArray daq = daqHead + event + "/end DAQ\n";
    const QByteArray can = "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x601 CAN_ID_SLAVE 0x602 /end XCP_ON_CAN\n";
    struct Case {
        const char* what;
        QByteArray xcp;
        int kind;
        QString warning; // a part of the warning text
    };
    const Case cases[] = {
        {"XCP on CAN without ids", layer + daq + "/begin XCP_ON_CAN 0x0100 /end XCP_ON_CAN\n", A2L_TARGET_CAN,
         "XCP_ON_CAN (line 11) names no CAN_ID_MASTER and no CAN_ID_SLAVE: the CAN ids stay 0; set them on the page"},
        {"XCP on CAN without the slave id",
         layer + daq + "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x601 /end XCP_ON_CAN\n", A2L_TARGET_CAN,
         "XCP_ON_CAN (line 11) names no CAN_ID_SLAVE: the CAN ids stay 0; set them on the page"},
        {"XCP without a DAQ block", layer + can, A2L_TARGET_CAN,
         "IF_DATA XCP (line 6) holds no DAQ block: no DAQ list is made, so nothing can be measured"},
        {"XCP without events", layer + daqHead + "/end DAQ\n" + can, A2L_TARGET_CAN,
         "IF_DATA XCP (line 6) describes no event (EVENT) and no DAQ list (DAQ_LIST): no DAQ list is made, so nothing "
         "can be measured"},
        {"XCP on UDP with a host name only",
         layer + daq + "/begin XCP_ON_UDP_IP 0x0100 5555 HOST_NAME \"ecu.local\" /end XCP_ON_UDP_IP\n",
         A2L_TARGET_ETHERNET,
         "XCP_ON_UDP_IP (line 11) names its slave by HOST_NAME \"ecu.local\" only, which the logger does not look "
         "up: the IP address is empty; enter it on the page"},
        {"XCP on TCP without an address", layer + daq + "/begin XCP_ON_TCP_IP 0x0100 5555 /end XCP_ON_TCP_IP\n",
         A2L_TARGET_ETHERNET,
         "XCP_ON_TCP_IP (line 11) names no slave address (ADDRESS): the IP address is empty; enter it on the page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run =
            runImport(writeModule("reach.a2l", identMethod() + measurementAt("m", "0x10") + "/begin IF_DATA XCP\n"
                                                   + c.xcp + "/end IF_DATA\n"),
                      c.kind, module);
        // A failed ASSERT leaves the whole test, so the cases after it do not run.
        ASSERT_TRUE(run.success) << run.error.toStdString();
        // Searched for as a part, as the warning text can hold other messages too.
        EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
    }
}
