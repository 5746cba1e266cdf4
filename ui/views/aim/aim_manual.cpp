/*
 * Brings the manual from the resources to a viewer by way of a file in the cache folder.
 * open_manual() has place_manual() make or reuse that copy, then passes its URL to the opener set
 * by set_url_opener() or, without one, to the desktop. Failures come back as an empty path or
 * false.
 */
#include "aim_manual.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initAimQrc()
{
    Q_INIT_RESOURCE(aim);
}

namespace aim {

void init_resources()
{
    static const bool done = (initAimQrc(), true);
    (void)done;
}

const char* const ManualResource = ":/ressources/AIM_DAS_Module_Manual.pdf";

namespace {

// Returns a reference to the one shared opener, so set_url_opener() can assign through it.
std::function<bool(const QUrl&)>& url_opener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString place_manual()
{
    // Must precede the read, which finds nothing until the resources are registered.
    init_resources();
    const QString source = QString::fromLatin1(ManualResource);
    const QByteArray manual = read_all(source);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (manual.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder)) {
        qWarning() << "AIM manual: no cache folder or no manual in the resources";
        return QString();
    }
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    // An identical copy is left untouched. One that cannot be read compares as empty, so it counts
    // as different and is written again.
    if (QFileInfo::exists(target) && read_all(target) == manual)
        return target;
    // Written aside and renamed, so a viewer never opens half a manual.
    QSaveFile out(target);
    // A failed open or short write skips commit(), which leaves an existing copy as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(manual) != manual.size() || !out.commit()) {
        qWarning() << "AIM manual: cannot write" << target << out.errorString();
        return QString();
    }
    return target;
}

bool open_manual()
{
    const QString path = place_manual();
    if (path.isEmpty())
        return false;
    const QUrl url = QUrl::fromLocalFile(path);
    if (url_opener())
        return url_opener()(url);
    return QDesktopServices::openUrl(url);
}

void set_url_opener(std::function<bool(const QUrl&)> opener)
{
    url_opener() = std::move(opener);
}

} // namespace aim
