// The import job around the extraction: reading the file, the one-module rule and the shown file name.
#include "a2l_file_loader.h"
#include "a2l_import_support.h"
#include "a2l_target_interface.h"
#include "test_output.h"

#include <gtest/gtest.h>

using namespace a2limporttest;

// Runs A2L imports from file to finished module and checks their outcome. Test files are written
// to disk, handed with a target kind and a module to runImport, and the returned record of error,
// status and signal order is compared with the expected texts. Refused imports must leave the
// caller's module as they found it, while a successful one fills in its shown file name and
// station address.
TEST(A2lImportJob, FilesThatNeverReachTheExtraction)
{
    struct Case {
        const char* what;
        QString path;
        QString error;
    };
    const QByteArray twoModules = "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n"
                                  "/begin MODULE ONE \"\" /end MODULE\n/begin MODULE TWO \"\" /end MODULE\n"
                                  "/end PROJECT\n";
    // The text begins with the error and goes on with why.
    const QString missing = vkdtest::outputPath("missing.a2l");
    const Case cases[] = {
        {"missing file", missing, "a2l file error\n\nCannot read file " + missing + ": No such file or directory"},
        {"parse error",
         writeFile("broken.a2l", "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE M \"\"\n"
                                 "/begin MEASUREMENT\n"),
         "a2l file error\n\nMEASUREMENT parser detected an error at line 5\nexpected token : Identifier\n"
         "find token : Eof\nthe parameter Name is missing at the end of the file\n\n"},
        {"no project", writeFile("empty.a2l", "ASAP2_VERSION 1 61\n"),
         "a2l file error\n\nA2LFILE parser detected an error at line 2\n"},
        {"no module", writeFile("nomodule.a2l", "ASAP2_VERSION 1 61\n/begin PROJECT P \"\" /end PROJECT\n"),
         "No MODULE found"},
        {"two modules", writeFile("two.a2l", twoModules),
         "Only 1 Module per A2L supported\nMODULE ONE at line 3, MODULE TWO at line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A module filled by an earlier import stays as it was.
        StreamingClass_A2L_Module module;
        module.a2l_file_name = QStringLiteral("earlier.a2l - ECU");
        module.a2l_cfg.set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
        const ImportRun run = runImport(c.path, A2L_TARGET_CAN, module);
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(run.success);
        EXPECT_TRUE(run.error.startsWith(c.error)) << run.error.toStdString();
        EXPECT_TRUE(run.status.isEmpty());
        // The texts must arrive before the finish is reported, on failure as well.
        EXPECT_EQ(run.order, QStringList({"texts", "finished"}));
        EXPECT_EQ(module.a2l_file_name, "earlier.a2l - ECU");
        EXPECT_EQ(module.a2l_cfg.transport, ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    }
}

TEST(A2lImportJob, ShownFileName)
{
    // What follows the last slash is shown, so a path that ends in a slash gives an empty name.
    const QPair<QString, QString> cases[] = {
        {"/data/engine.a2l", "engine.a2l"},
        {"engine.a2l", "engine.a2l"},
        {"/data/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(A2L_FileLoader::shownFileName(c.first), c.second) << c.first.toStdString();
}

TEST(A2lImportJob, ModuleFileNameAndAnUnreadStationAddress)
{
    // Both imports use this one module, which shows that a failed run does not spoil the next.
    // 0x1FFFFFFFF needs 33 bits.
    StreamingClass_A2L_Module module;
    // A station address beyond 32 bits does not read.
    const QString path = writeFile(
        "engine.a2l", "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE ENGINE_ECU \"\"\n"
                      "/begin IF_DATA ASAP1B_CCP /begin TP_BLOB 0x0201 0x0100 0x200 0x201 0x1FFFFFFFF 2 /end TP_BLOB "
                      "/end IF_DATA\n/end MODULE\n/end PROJECT\n");
    const ImportRun run = runImport(path, A2L_TARGET_CAN, module);
    EXPECT_EQ(run.error, "Unable to find CCP Station-Address.");
    EXPECT_TRUE(module.a2l_file_name.isEmpty());

    // Address 0 is a valid station address and must not be taken for one that failed to read.
    const QString good =
        writeFile("engine.a2l", "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE ENGINE_ECU \"\"\n"
                                "/begin IF_DATA ASAP1B_CCP /begin TP_BLOB 0x0201 0x0100 0x200 0x201 0x0 2 /end TP_BLOB "
                                "/end IF_DATA\n/end MODULE\n/end PROJECT\n");
    const ImportRun second = runImport(good, A2L_TARGET_CAN, module);
    ASSERT_TRUE(second.success) << second.error.toStdString();
    EXPECT_EQ(module.a2l_file_name, "engine.a2l - ENGINE_ECU");
    EXPECT_EQ(module.a2l_cfg.station_address, 0);
}
