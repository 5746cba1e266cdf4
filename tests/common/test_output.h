#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace vkdtest {

// The folder of the running test below the build tree's test-output/, created on first use. Files written there
// stay after the run for inspection, and so are still there when the test runs again: a test that needs a file
// not to exist removes it first.
QString outputDir();

// A path inside outputDir().
QString outputPath(const QString& fileName);

// A file of the repository's tests/fixtures/ folder (small golden files that several tests share).
QString fixturePath(const QString& fileName);

// A file of the repository, by its path from the repository's top (README.md, tests/fixtures/...).
QString repositoryPath(const QString& path);

// The example files of the README (paths in backquotes below tests/fixtures/ ending in "." and `suffix`), in the
// order it names them, as paths of the repository; none when the README cannot be read.
QStringList readmeExamples(const QString& suffix);

// Folders that cannot be made, in the test's output folder, with the system's reason: one below a file, and one
// below a folder the user cannot write (not for the superuser, who writes any folder). The unwritable folder
// becomes writable again when this goes, so that the next run can clear it.
class UnmakableFolders {
public:
    struct Case {
        const char* what;
        QString path;
        QString reason;
    };
    UnmakableFolders();
    ~UnmakableFolders();
    UnmakableFolders(const UnmakableFolders&) = delete;
    UnmakableFolders& operator=(const UnmakableFolders&) = delete;

    QList<Case> cases;

private:
    QString locked;
};

} // namespace vkdtest
