// Replays the seed corpus of one fuzz target: every file of the given folders (or the files themselves) is fed
// to the target once. A crash or sanitizer report fails the run; CTest runs one replay per target.
//   vkd_fuzz_replay --list
//   vkd_fuzz_replay [--repeat N] <target> <folder or file>...   (each input N times, as a fuzzing session
//                                                               feeds one process millions of inputs)
//   vkd_fuzz_replay --write-seeds <corpus root> [<target>...]   (re)writes the seeds that targets make
#include "fuzz_target.h"
#include "user_folders.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vkdfuzz {

static std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> targets;
    return targets;
}

static std::map<std::string, SeedMaker>& seedRegistry()
{
    static std::map<std::string, SeedMaker> makers;
    return makers;
}

Registrar::Registrar(const char* name, Entry entry)
{
    registry()[name] = entry;
}

SeedRegistrar::SeedRegistrar(const char* name, SeedMaker maker)
{
    seedRegistry()[name] = maker;
}

} // namespace vkdfuzz

static bool replayFile(vkdfuzz::Entry entry, const QString& path, long repeat)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    // A copy of exactly the file's size, so that a sanitizer sees a read one byte past the input.
    const QByteArray bytes = file.readAll();
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() > 0 ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    for (long i = 0; i < repeat; ++i)
        entry(exact.get(), static_cast<size_t>(bytes.size()));
    return true;
}

static int writeSeeds(const QString& root, const std::vector<std::string>& only)
{
    int written = 0;
    for (const auto& [name, maker] : vkdfuzz::seedRegistry()) {
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end())
            continue;
        const QString folder = root + QLatin1Char('/') + QString::fromStdString(name);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
            return 1;
        }
        for (const auto& [fileName, bytes] : maker()) {
            QFile file(folder + QLatin1Char('/') + fileName);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
            ++written;
        }
    }
    std::printf("wrote %d seed files below %s\n", written, qPrintable(root));
    return 0;
}

int main(int argc, char** argv)
{
    // A test process like every other: nothing it does may reach the settings of the user who runs it.
    if (!vkdtest::isolateUserFolders(argv[0]))
        return 1;
    if (argc >= 3 && std::string(argv[1]) == "--write-seeds")
        return writeSeeds(QString::fromLocal8Bit(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& [name, entry] : vkdfuzz::registry())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    long repeat = 1;
    if (argc >= 3 && std::string(argv[1]) == "--repeat") {
        repeat = std::max(1L, std::atol(argv[2]));
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s --list | [--repeat N] <target> <folder or file>... | --write-seeds <root> "
                     "[<target>...]\n",
                     argv[0]);
        return 2;
    }
    const auto found = vkdfuzz::registry().find(argv[1]);
    if (found == vkdfuzz::registry().end()) {
        std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
        return 2;
    }
    int replayed = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                ok = replayFile(found->second, it.next(), repeat) && ok;
                ++replayed;
            }
        } else {
            ok = replayFile(found->second, path, repeat) && ok;
            ++replayed;
        }
    }
    std::printf("%s: replayed %d inputs\n", argv[1], replayed);
    if (replayed == 0) {
        std::fprintf(stderr, "%s: the corpus is empty\n", argv[1]);
        return 1;
    }
    return ok ? 0 : 1;
}
