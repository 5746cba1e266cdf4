/*
 * Checks how the file choosers pick their starting directory and what they remember from the
 * user's choice. A test queues answers in the fake dialogs, calls a chooser with a settings key
 * and perhaps a fallback key, then compares the recorded dialog call and the stored directory with
 * what it expects. The settings on disk are the state shared between calls, so they are redirected
 * and cleared before each test. A separate table covers deriving a suffix from a filter.
 */
#include "fakes.h"
#include "filedialogs.h"
#include "test_output.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Each test gets a settings store of its own below its output folder.
class RememberedPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = vkdtest::outputDir();
        // The path must be set before any QSettings object is created, because it does not affect
        // existing ones. Without it the tests would clear and overwrite the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + QStringLiteral("/settings"));
        settings().clear();
    }
    static QSettings settings()
    {
        // Must name the same format, scope, organisation and application as stored() below, or the
        // tests would write to one store and read from another.
        return {QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TALVO"), QStringLiteral("VKD")};
    }
    QString makeDir(const QString& name)
    {
        const QString dir = root + QLatin1Char('/') + name;
        QDir().mkpath(dir);
        return dir;
    }
    QString makeFile(const QString& dir, const QString& name)
    {
        // Creates a real, empty file, since a chooser for opening does not remember the directory
        // of a file that does not exist. The file is closed when f goes out of scope.
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    }
    QString root;
    // Installed for as long as the fixture lives, so no chooser called in a test opens a real
    // dialog.
    FakeFileDialogs dialogs;
};

QString stored(const QString& key)
{
    // A key that is not there reads as an empty string, so this cannot tell a missing key from an
    // empty value.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TALVO"), QStringLiteral("VKD"));
    return s.value(key).toString();
}

TEST_F(RememberedPaths, SaveOpensInTheFallbackFirstAndRemembersUnderItsOwnKey)
{
    const QString tedDir = makeDir(QStringLiteral("ted"));
    const QString outDir = root + QStringLiteral("/out/not-yet"); // a save target need not exist
    // The first answer goes to the open dialog and the second to the save dialog.
    dialogs.answers << makeFile(tedDir, QStringLiteral("a.ted")) << outDir + QStringLiteral("/x.ted");

    EXPECT_EQ(getOpenFileNameWithKey(QStringLiteral("TedLoadPath"), QStringLiteral("Load TED"),
                                     QStringLiteral("TED Files (*.ted)"), nullptr),
              tedDir + QStringLiteral("/a.ted"));
    // TedSavePath has no value yet, so the last argument, the fallback key, supplies the starting
    // directory that the load just stored.
    EXPECT_EQ(getSaveFileNameWithKey(QStringLiteral("TedSavePath"), QStringLiteral("Save TED"),
                                     QStringLiteral("TED Files (*.ted)"), nullptr, QStringLiteral("TedLoadPath")),
              outDir + QStringLiteral("/x.ted"));

    ASSERT_EQ(dialogs.calls.size(), 2);
    EXPECT_EQ(dialogs.calls[0].dir, QDir::currentPath()); // nothing remembered yet
    EXPECT_EQ(dialogs.calls[1].dir, tedDir);    // the fallback's directory
    EXPECT_EQ(dialogs.calls[1].caption, QStringLiteral("Save TED"));
    EXPECT_EQ(dialogs.calls[1].filter, QStringLiteral("TED Files (*.ted)"));
    EXPECT_EQ(stored(QStringLiteral("TedSavePath")), outDir);
    // The fallback is only read: saving elsewhere leaves the load directory as it was.
    EXPECT_EQ(stored(QStringLiteral("TedLoadPath")), tedDir);
}

TEST_F(RememberedPaths, ADeletedDirectoryIsNotOfferedAndIsReplacedByTheNextChoice)
{
    // This directory is never created, so the stored value is stale from the start.
    settings().setValue(QStringLiteral("DbcLoadPath"), QString(root + QStringLiteral("/gone")));
    const QString fresh = makeDir(QStringLiteral("new"));
    dialogs.answers << makeFile(fresh, QStringLiteral("a.dbc"));
    getOpenFileNameWithKey(QStringLiteral("DbcLoadPath"), QStringLiteral("Open DBC-file"),
                           QStringLiteral("DBC-Files (*.dbc)"), nullptr);
    EXPECT_EQ(dialogs.calls[0].dir, QDir::currentPath());
    EXPECT_EQ(stored(QStringLiteral("DbcLoadPath")), fresh);
}

// Nothing remembered, every chooser opens in the working directory, where the relative paths a user types are
// found, not wherever the process's last dialog was left (the Ethernet page's first A2L file after a
// configuration was saved elsewhere).
TEST_F(RememberedPaths, NothingRememberedOpensInTheWorkingDirectory)
{
    // A2lLoadPath holds an existing directory, but the call below uses the key A2lLoadPathEth and
    // names no fallback. The similar key must not lend its value.
    settings().setValue(QStringLiteral("A2lLoadPath"), makeDir(QStringLiteral("can-a2l")));
    getOpenFileNameWithKey(QStringLiteral("A2lLoadPathEth"), QStringLiteral("Open A2L-file"),
                           QStringLiteral("A2L-Files (*.a2l)"), nullptr);
    // No answers are queued, so every dialog here is cancelled and stores nothing that could
    // influence the next one. The calls are still recorded.
    getOpenFileNamesWithKey(QStringLiteral("conversionStart"), QString(), QString(), nullptr, QString());
    getSaveFileNameWithKey(QStringLiteral("CfgFilePath"), QString(), QString(), nullptr, QString());
    getExistingDirWithKey(QStringLiteral("EventFolder"), QString(), nullptr, QString());
    ASSERT_EQ(dialogs.calls.size(), 4);
    for (const auto& call : dialogs.calls)
        EXPECT_EQ(call.dir, QDir::currentPath());
}

TEST_F(RememberedPaths, CancelOrAMissingFileStoresNothing)
{
    const QString dir = makeDir(QStringLiteral("d"));
    settings().setValue(QStringLiteral("A2lLoadPath"), dir);
    // Cancel.
    EXPECT_TRUE(getOpenFileNameWithKey(QStringLiteral("A2lLoadPath"), QString(), QString(), nullptr).isEmpty());
    // A typed name that does not exist is returned but not remembered.
    dialogs.answers << root + QStringLiteral("/elsewhere/typed.a2l");
    EXPECT_EQ(getOpenFileNameWithKey(QStringLiteral("A2lLoadPath"), QString(), QString(), nullptr),
              root + QStringLiteral("/elsewhere/typed.a2l"));
    EXPECT_EQ(stored(QStringLiteral("A2lLoadPath")), dir);
    // The second dialog opened in the directory stored before the cancel, so the cancel did not
    // erase it.
    EXPECT_EQ(dialogs.calls[1].dir, dir);
}

TEST_F(RememberedPaths, SeveralFilesRememberTheFirstEntrysDirectory)
{
    const QString a = makeDir(QStringLiteral("a"));
    const QString b = makeDir(QStringLiteral("b"));
    // The files lie in two directories so that the test can tell which one is remembered: a, from
    // the first entry.
    dialogs.lists << QStringList{makeFile(a, QStringLiteral("1.rld")), makeFile(b, QStringLiteral("2.rld"))};
    const QStringList got = getOpenFileNamesWithKey(QStringLiteral("conversionStart"), QStringLiteral("c"),
                                                    QStringLiteral("raw-logfile (*.rld)"), nullptr, QString());
    EXPECT_EQ(got.size(), 2);
    EXPECT_EQ(stored(QStringLiteral("conversionStart")), a);

    // The output folder then opens there through the fallback and is remembered under its own key.
    const QString out = makeDir(QStringLiteral("out"));
    dialogs.answers << out;
    EXPECT_EQ(getExistingDirWithKey(QStringLiteral("conversionFinish"), QStringLiteral("Choose MDF4-Output Folder"),
                                    nullptr, QStringLiteral("conversionStart")),
              out);
    EXPECT_EQ(dialogs.calls.last().dir, a);
    EXPECT_EQ(stored(QStringLiteral("conversionFinish")), out);
    EXPECT_EQ(stored(QStringLiteral("conversionStart")), a);
}

TEST_F(RememberedPaths, ADirectoryThatDoesNotExistIsNotRemembered)
{
    dialogs.answers << root + QStringLiteral("/never");
    getExistingDirWithKey(QStringLiteral("EventFolder"), QStringLiteral("Choose Event-Folder"), nullptr, QString());
    // Asks for the key itself, because stored() would also return an empty string if an empty
    // value had been written.
    EXPECT_FALSE(settings().contains(QStringLiteral("EventFolder")));
}

TEST(SaveFileSuffix, TakenFromTheFirstPatternOfTheFirstFilter)
{
    // Only a plain "*.suffix" as the first pattern yields a suffix. "*.txt *.csv" gives txt, while
    // "*", "*.*" and "log_*.txt" give none, even though the last one ends in .txt.
    const struct {
        const char* filter;
        const char* suffix;
    } cases[] = {
        {"config (*.vkc)", "vkc"},
        {"Text (*.txt *.csv);;All files (*)", "txt"},
        {"MDF4 (*.mf4);;BLF (*.blf)", "mf4"},
        {"*.ted", "ted"},
        {"All files (*)", ""},
        {"Any (*.*)", ""},
        {"Logs (log_*.txt)", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterSuffix(QString::fromLatin1(c.filter)), QString::fromLatin1(c.suffix)) << c.filter;
}

TEST_F(RememberedPaths, SaveAddsTheFilterSuffixToANameWithoutOne)
{
    const QString dir = makeDir(QStringLiteral("ted"));
    // The four answers are a name without a suffix, one ending in a bare dot, one with a different
    // suffix, and a cancel. The dot is not doubled, so "sensor." becomes "sensor.ted", and "a.b"
    // keeps the suffix the user typed.
    dialogs.answers << dir + QStringLiteral("/sensor") << dir + QStringLiteral("/sensor.")
                    << dir + QStringLiteral("/a.b") << QString();
    const QString filter = QStringLiteral("TED Files (*.ted)");
    const QString key = QStringLiteral("TedSavePath");
    EXPECT_EQ(getSaveFileNameWithKey(key, QStringLiteral("Save TED"), filter, nullptr, QString()),
              dir + QStringLiteral("/sensor.ted"));
    EXPECT_EQ(getSaveFileNameWithKey(key, QStringLiteral("Save TED"), filter, nullptr, QString()),
              dir + QStringLiteral("/sensor.ted"));
    EXPECT_EQ(getSaveFileNameWithKey(key, QStringLiteral("Save TED"), filter, nullptr, QString()),
              dir + QStringLiteral("/a.b"));
    // A cancel must stay empty; with the suffix added, the caller would take ".ted" for a chosen
    // file.
    EXPECT_EQ(getSaveFileNameWithKey(key, QStringLiteral("Save TED"), filter, nullptr, QString()), QString());
    // The directory is remembered although none of the named files exists, and the final cancel
    // leaves it in place.
    EXPECT_EQ(stored(key), dir);
}

} // namespace
