/*
 * Helpers for fuzz targets that run many times in one process. What they set up sits in
 * function-local statics, made on the first call and reused for later inputs. A file that cannot
 * be read or written aborts the process, so no target runs on the wrong bytes.
 */
#include "fuzz_target.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>

namespace vkdfuzz {

void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps a reference to argc and uses argv later, so both must live as long as
    // the static app.
    static int argc = 1;
    static char name[] = "vkd-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

static void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void quietMessages()
{
    static const bool installed = (qInstallMessageHandler(quietHandler), true);
    (void)installed;
}

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VKD_FIXTURES_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vkd-fuzz: cannot read the fixture %s\n", qPrintable(file.fileName()));
        std::abort();
    }
    return file.readAll();
}

QString scratchFile(const uint8_t* data, size_t size)
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open()) {
        std::fprintf(stderr, "vkd-fuzz: cannot create a scratch file\n");
        std::abort();
    }
    // Emptying the file first drops the tail of a longer previous input; flushing lets a reader
    // that opens the path see the bytes.
    if (!file.resize(0) || !file.seek(0)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !file.flush()) {
        std::fprintf(stderr, "vkd-fuzz: cannot write the scratch file\n");
        std::abort();
    }
    return file.fileName();
}

} // namespace vkdfuzz
