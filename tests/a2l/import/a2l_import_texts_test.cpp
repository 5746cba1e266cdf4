// Smaller things the import says or shows: addresses that do not read, the texts of a file in UTF-8, the texts of
// refusals.
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <gtest/gtest.h>

using namespace a2limporttest;

TEST(A2lImportTexts, AddressesThatDoNotReadLeaveTheirMeasurementOut)
{
    struct Case {
        const char* address;
        QString warning;
    };
    // The three ways to miss 32 bits: a prefix without digits, a hexadecimal value of 33 bits, and
    // decimal 4294967296, which is 2^32 and so just one above the largest address.
    const Case cases[] = {
        {"0x", "MEASUREMENT bad (line 5): ECU_ADDRESS 0x is no address of 32 bits: left out"},
        {"0x1FFFFFFFF", "MEASUREMENT bad (line 5): ECU_ADDRESS 0x1FFFFFFFF is no address of 32 bits: left out"},
        {"4294967296", "MEASUREMENT bad (line 5): ECU_ADDRESS 4294967296 is no address of 32 bits: left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        StreamingClass_A2L_Module module;
        // The good neighbour uses 0xFFFFFFFF, the largest address that fits. It proves that the
        // limit itself is accepted and that one bad address costs only its own measurement, not
        // the import.
        const ImportRun run = runImport(
            writeModule("address.a2l", identMethod() + "/begin MEASUREMENT bad \"\" UBYTE ident 1 0 0 1 ECU_ADDRESS "
                                           + QByteArray(c.address) + " /end MEASUREMENT\n"
                                           + "/begin MEASUREMENT good \"\" UBYTE ident 1 0 0 1 ECU_ADDRESS 0xFFFFFFFF "
                                             "/end MEASUREMENT\n"
                                           + xcpOnCan()),
            A2L_TARGET_CAN, module);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        // Comparing the whole list shows both that bad is absent and that good is there once,
        // which also makes the index 0 below valid.
        EXPECT_EQ(measurementNames(module), QStringList{"good"});
        EXPECT_EQ(module.measurements[0]->ecu_address, 0xFFFFFFFFu);
        EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
    }
}

// A file in UTF-8 keeps every character of its texts and names, with or without a byte-order mark at its start; a
// file whose bytes are no UTF-8 is Latin-1.
TEST(A2lImportTexts, AFileInUtf8KeepsItsCharacters)
{
    struct Case {
        const char* what;
        QByteArray start; // before the text
        bool utf8;        // the texts below written in UTF-8, else in Latin-1
    };
    const Case cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF", true},
        {"UTF-8 without a byte-order mark", QByteArray(), true},
        {"Latin-1", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The UTF-8 text holds the euro sign and a Japanese character, which Latin-1 cannot
        // express. In the Latin-1 text the degree sign is the single byte B0, which cannot start a
        // UTF-8 character, so those bytes cannot pass as UTF-8.
        const QString longId = c.utf8 ? QString::fromUtf8("Drehzahl \xC3\xA9\xE2\x82\xAC \xE6\x97\xA5 \xC2\xB0")
                                      : QString::fromLatin1("Drehzahl \xB0 \xB5");
        const QString unit = QString::fromUtf8("\xC2\xB5s");
        const QString state = c.utf8 ? QString::fromUtf8("f\xC3\xA9rm\xC3\xA9") : QString::fromLatin1("hei\xDF");
        const QString name = QString::fromUtf8("n_\xC3\xA4");
        // Encodes the same strings that are expected back. In the Latin-1 case each of them must
        // therefore consist of Latin-1 characters, or it would already be damaged before the
        // import reads it.
        auto bytes = [&](const QString& text) { return c.utf8 ? text.toUtf8() : text.toLatin1(); };
        // Non-ASCII characters go into four places: a unit, a table text, a measurement name and a
        // long identifier. This checks names as well as quoted strings.
        const QByteArray body = "/begin COMPU_METHOD verb \"\" TAB_VERB \"%4.0\" \"" + bytes(unit)
                                + "\" COMPU_TAB_REF states /end COMPU_METHOD\n"
                                  "/begin COMPU_VTAB states \"\" TAB_VERB 1 0 \""
                                + bytes(state) + "\" /end COMPU_VTAB\n/begin MEASUREMENT " + bytes(name) + " \""
                                + bytes(longId) + "\" UBYTE verb 1 0 0 1 ECU_ADDRESS 0x10 /end MEASUREMENT\n"
                                + xcpOnCan();
        // Built with writeFile() because a byte-order mark has to be the very first bytes of the
        // file, and writeModule() would put its header before it.
        const QString path = writeFile("utf8.a2l", c.start
                                                       + "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n"
                                                         "/begin MODULE M \"\"\n"
                                                       + body + "/end MODULE\n/end PROJECT\n");
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(path, A2L_TARGET_CAN, module);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        ASSERT_EQ(measurementNames(module), QStringList{name});
        EXPECT_EQ(module.measurements[0]->long_identifier, longId);
        // The size checks are ASSERTs because the element accesses after them would run out of
        // range on an empty list. A failed ASSERT also ends the loop, so later cases do not run.
        ASSERT_EQ(module.compu_methods.size(), 1);
        EXPECT_EQ(module.compu_methods[0]->unit, unit);
        ASSERT_EQ(module.compu_vtabs.size(), 1);
        ASSERT_EQ(module.compu_vtabs[0]->pairs.size(), 1);
        EXPECT_EQ(module.compu_vtabs[0]->pairs[0]->text, state);
    }
}

TEST(A2lImportTexts, RefusalsSayWhatTheyFound)
{
    struct Case {
        const char* what;
        QByteArray body;
        QString report; // a part of the error text
        QString never;  // what the error text must not hold
    };
    const Case cases[] = {
        {"a control character between tokens", "/begin MEASUREMENT m \"\" UBYTE ident 1 0 0 1\x01/end MEASUREMENT\n",
         "(a character that starts no A2L token: \\x01)", "\x01"},
        {"an event's short name without its closing quote",
         "/begin IF_DATA XCP /begin DAQ DYNAMIC 1 1 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
         "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n"
         "/begin EVENT \"100 ms\" \"ev100\n 1 DAQ 1 100 6 0 /end EVENT\n/end DAQ /end IF_DATA\n",
         "EVENT parser detected an error at line 6\n", QString()},
        {"an old TP_BLOB without a station address",
         "/begin IF_DATA ASAP1B_CCP /begin TP_BLOB 0x200 0x202 0x300 0x301 BAUDRATE 500000 /end TP_BLOB "
         "/end IF_DATA\n",
         "station_address", QString()},
        {"the end of another block",
         "/begin MEASUREMENT m \"\" UBYTE ident 1 0 0 1 ECU_ADDRESS 0x10 /end CHARACTERISTIC\n",
         "expected token : BlockEnd MEASUREMENT\nfind token : Identifier CHARACTERISTIC", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run =
            runImport(writeModule("refusal.a2l", identMethod() + c.body + xcpOnCan()), A2L_TARGET_CAN, module);
        EXPECT_FALSE(run.success);
        EXPECT_TRUE(run.error.contains(c.report)) << run.error.toStdString();
        // An empty string is contained in every text, so without this guard the cases that forbid
        // nothing would fail. For the control character, the check makes sure that the message
        // shows the escaped form \x01 and not the raw byte.
        if (!c.never.isEmpty()) {
            EXPECT_FALSE(run.error.contains(c.never)) << run.error.toStdString();
        }
    }
}
