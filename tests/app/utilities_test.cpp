/*
 * Checks file and naming helpers, mostly against the real file system: picking a free file name,
 * picking a free name in a list, the text of the last system error, and writing, reading and
 * deleting files. The tests work in the test output folder, where touch makes the empty files that
 * the name search and the tree removal need.
 */
#include "orvasystemtoolsclass.h"
#include "readwritefile.h"
#include "test_output.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Creates an empty file, or empties an existing one. The assertion leaves only this helper, so the
// calling test goes on after a failure.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(OrvaSystemTools, UniqueFilePathNeverReturnsThePlainName)
{
    const QString dir = vkdtest::outputDir();
    struct Case {
        const char* name;
        const char* expected;
    };
    // The number goes before the last dot only, so archive.tar.gz keeps just gz as its suffix.
    // Without a dot it goes in front, and a name that starts with its only dot has an empty base.
    // Counting starts at 2 even when the plain name is free.
    const Case cases[] = {
        {"run.mf4", "run_nr_2.mf4"},
        {"archive.tar.gz", "archive.tar_nr_2.gz"},
        {"data", "nr_2_data"},
        {".cfg", "_nr_2.cfg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrvaSystemToolsClass::get_unique_file_path(dir + QLatin1Char('/') + QLatin1String(c.name)),
                  dir + QLatin1Char('/') + QLatin1String(c.expected));

    // Differences in case still count as taken: LOG_NR_2.MF4 blocks 2 and log_nr_3.mf4 blocks 3,
    // which leaves 4.
    touch(dir + QStringLiteral("/LOG_NR_2.MF4"));
    touch(dir + QStringLiteral("/log_nr_3.mf4"));
    EXPECT_EQ(OrvaSystemToolsClass::get_unique_file_path(dir + QStringLiteral("/log.mf4")),
              dir + QStringLiteral("/log_nr_4.mf4"));
    // An empty result means no path could be given, so callers have to test for it before opening
    // a file.
    EXPECT_TRUE(OrvaSystemToolsClass::get_unique_file_path(dir + QStringLiteral("/missing/x.mf4")).isEmpty());
}

TEST(OrvaSystemTools, UniqueNameReplacesANumberInBrackets)
{
    const QStringList names{QStringLiteral("Signal"), QStringLiteral("Speed (2)"), QStringLiteral("speed_2")};
    EXPECT_EQ(OrvaSystemToolsClass::get_unique_name(names, QStringLiteral("Other")), QStringLiteral("Other"));
    EXPECT_EQ(OrvaSystemToolsClass::get_unique_name(names, QStringLiteral("signal")), QStringLiteral("signal_2"));
    // The "(2)" is dropped to get the base Speed; speed_2 is taken apart from its case, so the
    // result is Speed_3.
    EXPECT_EQ(OrvaSystemToolsClass::get_unique_name(names, QStringLiteral("Speed (2)")), QStringLiteral("Speed_3"));
}

TEST(OrvaSystemTools, LastErrorTextIsEmptyAfterSuccessAndNamesTheFailure)
{
    // Set right before the call, because any library call in between could change errno.
    errno = 0;
    EXPECT_TRUE(OrvaSystemToolsClass::get_last_error_text().isEmpty());
    errno = ENOENT;
    EXPECT_FALSE(OrvaSystemToolsClass::get_last_error_text().isEmpty());
}

TEST(ReadWriteFile, TextFileRoundTripWithDefaultPermissions)
{
    EXPECT_FALSE(ReadWriteFile::write_textfile(QString(), QStringLiteral("x")));
    const QString path = vkdtest::outputPath(QStringLiteral("rx-list ä.txt"));
    const QString text = QStringLiteral("ID;DLC;Data\r\n0x123;8;01 02 ü\r\n");
    ASSERT_TRUE(ReadWriteFile::write_textfile(path, text));
    // CR LF comes back as a plain LF, so the text is not byte for byte what was written.
    EXPECT_EQ(ReadWriteFile::read_textfile(path), QStringLiteral("ID;DLC;Data\n0x123;8;01 02 ü\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IWOTH, 0u); // nobody else may write it
    EXPECT_FALSE(ReadWriteFile::write_textfile(vkdtest::outputPath(QStringLiteral("no/dir/x.txt")), text));
}

TEST(ReadWriteFile, DataFileReplacesContent)
{
    const QString path = vkdtest::outputPath(QStringLiteral("data.bin"));
    ASSERT_TRUE(ReadWriteFile::write_data_file(path, QByteArray(100, 'a')));
    // The explicit length is needed because the data begins with a zero byte, where a C string
    // would end. Writing 3 bytes over 100 shows that no old tail remains.
    ASSERT_TRUE(ReadWriteFile::write_data_file(path, QByteArray("\x00\x01\x02", 3)));
    EXPECT_EQ(ReadWriteFile::read_data_file(path), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(ReadWriteFile::read_data_file(path + QStringLiteral(".missing")).isEmpty());
}

TEST(ReadWriteFile, RemoveDirectoryDeletesTheTree)
{
    const QString dir = vkdtest::outputPath(QStringLiteral("tree"));
    QDir().mkpath(dir + QStringLiteral("/a/b"));
    touch(dir + QStringLiteral("/a/b/f.txt"));
    touch(dir + QStringLiteral("/g.txt"));
    ReadWriteFile rw;
    // The spy has to be connected before the removals, since it records only signals sent after
    // that.
    QSignalSpy errors(&rw, &ReadWriteFile::signal_error);
    EXPECT_TRUE(rw.remove_directory(dir));
    EXPECT_FALSE(QDir(dir).exists());
    EXPECT_TRUE(rw.remove_directory(dir)); // already gone counts as removed
    EXPECT_EQ(errors.count(), 0);
}
