/*
 * Works out where a test writes its files and where it reads shared ones. Output paths are derived
 * from the test that GoogleTest reports as running, so the same call gives a different folder in
 * each test. Fixture and README paths hang off a directory fixed at build time.
 */
#include "test_output.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unistd.h>

namespace vkdtest {

QString outputDir()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name =
        info ? QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name())
             : QStringLiteral("no-test");
    // Parameterized tests have slashes in their names, as in Suite/Name/0; left in, they would
    // make nested folders.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString dir = QStringLiteral(VKD_TEST_OUTPUT_ROOT) + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    return dir;
}

QString outputPath(const QString& fileName)
{
    return outputDir() + QLatin1Char('/') + fileName;
}

QString fixturePath(const QString& fileName)
{
    return QStringLiteral(VKD_FIXTURES_DIR) + QLatin1Char('/') + fileName;
}

QString repositoryPath(const QString& path)
{
    return QStringLiteral(VKD_FIXTURES_DIR "/../../") + path;
}

QStringList readmeExamples(const QString& suffix)
{
    QFile readme(repositoryPath(QStringLiteral("README.md")));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    // The suffix is escaped so that its characters match literally, and the capture leaves out the
    // backquotes.
    const QRegularExpression example(
        QStringLiteral("`(tests/fixtures/[^`]+\\.%1)`").arg(QRegularExpression::escape(suffix)));
    QRegularExpressionMatchIterator found = example.globalMatch(QString::fromUtf8(readme.readAll()));
    QStringList paths;
    while (found.hasNext())
        paths << repositoryPath(found.next().captured(1));
    return paths;
}

UnmakableFolders::UnmakableFolders() : locked(outputPath(QStringLiteral("locked")))
{
    const QString blocked = outputPath(QStringLiteral("not_a_folder"));
    // Opening for writing creates the empty file, which then stands where a parent folder would be
    // needed.
    QFile(blocked).open(QIODevice::WriteOnly);
    cases.append({"a file in the way", blocked + QStringLiteral("/tmp_1"), QStringLiteral("Not a directory")});
    QDir().mkpath(locked);
    // Read and execute without write: the folder can still be entered, but nothing can be created
    // in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {
        cases.append({"a folder the user cannot write", locked + QStringLiteral("/tmp_1"),
                      QStringLiteral("Permission denied")});
    }
}

UnmakableFolders::~UnmakableFolders()
{
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace vkdtest
