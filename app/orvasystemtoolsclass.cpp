/*
 * Finds names that are not taken yet by counting up from 2, and asks the system for an error text
 * and a hardware address. The methods are static and share no state. The path search creates no
 * file, so its result is free only as of the moment the folder was read.
 */
#include "orvasystemtoolsclass.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>

QString OrvaSystemToolsClass::get_unique_file_path(const QString& filePath)
{
    const QFileInfo info(filePath);
    const QString dirPath = info.absolutePath();
    const QString fileName = info.fileName();
    QDir dir(dirPath);
    if (!dir.exists())
        return QString();

    // One lower-cased set of the folder's names, so each candidate costs one lookup.
    QSet<QString> taken;
    const QStringList entries = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& e : entries)
        taken.insert(e.toLower());

    // The last "." counts: "log.tar.gz" becomes "log.tar_nr_2.gz", while "log" becomes "nr_2_log".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    for (qint64 n = 2;; ++n) {
        const QString nr = QString::number(n);
        const QString candidate = dot >= 0
                                      ? QString(fileName.left(dot) + QStringLiteral("_nr_") + nr + fileName.mid(dot))
                                      : QString(QStringLiteral("nr_") + nr + QLatin1Char('_') + fileName);
        if (!taken.contains(candidate.toLower()))
            return dirPath + QLatin1Char('/') + candidate;
    }
}

QString OrvaSystemToolsClass::get_unique_name(const QStringList& names, const QString& name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        return name;
    QString base = name;
    int pos = base.size();
    // The first blank followed by digits in parentheses, wherever it stands in the name; static,
    // so the pattern is built once.
    static const QRegularExpression numbered(QStringLiteral("( [(]\\d+[)])"));
    const QRegularExpressionMatch m = numbered.match(base);
    if (m.hasMatch()) {
        // Remembering the position keeps the text behind the number in place: "Map (3) b" becomes
        // "Map_2 b".
        pos = m.capturedStart(1);
        base.remove(pos, m.capturedLength(1));
    }
    for (qint64 n = 2;; ++n) {
        QString candidate = base;
        candidate.insert(pos, QStringLiteral("_") + QString::number(n));
        if (!names.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

QString OrvaSystemToolsClass::get_last_error_text()
{
    // Copied first, because later calls may change errno.
    const int code = errno;
    if (code == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(code));
}

QString OrvaSystemToolsClass::get_mac_address()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        // The first match ends the search; whether the interface is up plays no part.
        if (!(iface.flags() & QNetworkInterface::IsLoopBack))
            return iface.hardwareAddress();
    }
    return QString();
}
