// The simulated logger's storage and orientation commands through its catalogue.
#include "sim_command_catalogue.h"
#include "sim_config_store.h"
#include "test_output.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

TEST(SimCommandsLogging, LogFilesAreTheServedFilesAndDeletedOnesLeaveTheList)
{
    const QString dir = vkdtest::outputPath(QStringLiteral("served"));
    QDir().mkpath(dir);
    // Created in reverse order, so that the sorted list below can't come from the order of
    // creation.
    for (const char* name : {"b.rld", "a.rld"}) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    SimConfigStore config;
    SimCommandCatalogue catalogue(config, nullptr, dir);
    SimKnobs k;
    // One "name,size" per file, each with a line end; the 5 is the length of "12345".
    EXPECT_EQ(catalogue.reply("sys_get_logfiles()\r\n", k), QByteArray("logfiles=a.rld,5\r\nb.rld,5\r\n"));

    // Only plain names of the folder; the file stays on disk.
    for (const char* bad : {"sys_delete_logfile(../b.rld)", "sys_delete_logfile()", "sys_delete_logfile(.)"})
        EXPECT_EQ(catalogue.reply(bad, k), QByteArray("ERROR=-1103")) << bad;
    // A proper name without a listed file gives -1105, unlike the -1103 for a name that isn't
    // allowed.
    EXPECT_EQ(catalogue.reply("sys_delete_logfile(c.rld)", k), QByteArray("ERROR=-1105"));
    EXPECT_EQ(catalogue.reply("sys_delete_logfile(a.rld)\r\n", k), QByteArray("OK"));
    EXPECT_EQ(catalogue.reply("sys_delete_logfile(a.rld)\r\n", k), QByteArray("ERROR=-1105"));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/a.rld")));
    k.logging.logfiles_without_line_end = true;
    EXPECT_EQ(catalogue.reply("sys_get_logfiles()", k), QByteArray("logfiles=b.rld,5"));

    const QByteArray space = catalogue.reply("sys_get_disc_space_info()", k);
    EXPECT_TRUE(space.startsWith("disc_space_info=")) << space.constData();
    EXPECT_EQ(space.count(','), 1);
    // The knob replaces the first figure, the free space, as plain text; the total still follows
    // the comma.
    k.logging.free_space = "none";
    EXPECT_TRUE(catalogue.reply("sys_get_disc_space_info()", k).startsWith("disc_space_info=none,"));

    SimCommandCatalogue nothing(config); // no folder: an empty list
    EXPECT_EQ(nothing.reply("sys_get_logfiles()", SimKnobs()), QByteArray("logfiles=\r\n"));
}

// The figures come from the served folder's file system itself, as statvfs(2) gives them, so that they exist
// wherever the folder is (in a chroot the mount table knows no entry for it).
TEST(SimCommandsLogging, StorageFiguresAreThoseOfTheServedFoldersFileSystem)
{
    const QString dir = vkdtest::outputPath(QStringLiteral("served"));
    QDir().mkpath(dir);
    SimConfigStore config;
    SimCommandCatalogue catalogue(config, nullptr, dir);
    const QByteArray reply = catalogue.reply("sys_get_disc_space_info()", SimKnobs());
    ASSERT_TRUE(reply.startsWith("disc_space_info=")) << reply.constData();
    // The first figure is the free space, the second the total size, both in bytes.
    const QList<QByteArray> values = reply.mid(int(qstrlen("disc_space_info="))).split(',');
    ASSERT_EQ(values.size(), 2);
    struct statvfs st {};
    // The test asks the system for the same folder, so no fixed sizes are needed and it works on
    // any disk.
    ASSERT_EQ(statvfs(QFile::encodeName(dir).constData(), &st), 0);
    // `f_blocks` counts in units of `f_frsize`. Both are widened before multiplying, so that a
    // large disk doesn't overflow where these types have 32 bits.
    EXPECT_EQ(values[1].toLongLong(), qint64(st.f_blocks) * qint64(st.f_frsize));
    // Other tests write meanwhile: the free space may have moved a little.
    const qint64 free = qint64(st.f_bavail) * qint64(st.f_frsize);
    EXPECT_GE(values[0].toLongLong(), 0);
    // A difference of up to 512 MiB either way is accepted. `f_bavail` counts the blocks open to
    // ordinary users, without those reserved for root.
    EXPECT_NEAR(double(values[0].toLongLong()), double(free), 512.0 * 1024 * 1024);
}

// The reply to a read has the same ten fields as the arguments of the last accepted write.
TEST(SimCommandsLogging, OrientationIsKeptForTheNextRead)
{
    SimConfigStore config;
    SimCommandCatalogue catalogue(config);
    SimKnobs k;
    EXPECT_EQ(catalogue.reply("get_orientation()\r\n", k), QByteArray("orientation=1,0,0,0,0,0,0,0,0,0"));
    EXPECT_EQ(catalogue.reply("set_orientation(12,0,0,0,0,0,1,0,1,0)\r\n", k), QByteArray("OK"));
    EXPECT_EQ(catalogue.reply("get_orientation()", k), QByteArray("orientation=12,0,0,0,0,0,1,0,1,0"));
    // The first field must be 1 to 24, so 0 and 25 fail on either side. The others are nine fields
    // instead of ten, a last field of 2, and text in place of a number.
    for (const char* bad : {"set_orientation(0,0,0,0,0,0,0,0,0,0)", "set_orientation(25,0,0,0,0,0,0,0,0,0)",
                            "set_orientation(1,0,0,0,0,0,0,0,0)", "set_orientation(1,0,0,0,0,0,0,0,0,2)",
                            "set_orientation(x,0,0,0,0,0,0,0,0,0)"})
        EXPECT_EQ(catalogue.reply(bad, k), QByteArray("ERROR=-1103")) << bad;
    // A refused command must change nothing, so the values set before are still there after all
    // five.
    EXPECT_EQ(catalogue.reply("get_orientation()", k), QByteArray("orientation=12,0,0,0,0,0,1,0,1,0"));
}
