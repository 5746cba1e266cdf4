#pragma once
// Shared by the download and conversion front-end tests: raw log files to convert, and the plain text of a
// status log.
#include "synthetic_logs.h"
#include "test_output.h"
#include "ui_widgetconverter.h"
#include "widgetconverterbase.h"

#include "wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

namespace dltest {

// A small raw log that converts without an error: the first synthetic log, copied to `folder`.
inline QString cleanRawLog(const QString& folder, const QString& name = QStringLiteral("clean.rld"))
{
    const QString generated = folder + QStringLiteral("/generated");
    QDir().mkpath(generated);
    generateSyntheticLogs(generated);
    const QString path = folder + QLatin1Char('/') + name;
    QFile::remove(path);
    QFile::copy(generated + QStringLiteral("/SyntheticLog_Simulation_1.rld"), path);
    QDir(generated).removeRecursively();
    return path;
}

// A raw log whose conversion completes with error lines: junk between two entries.
inline QString rawLogWithJunk(const QString& folder)
{
    const QString path = cleanRawLog(folder, QStringLiteral("junk.rld"));
    QFile out(path);
    out.open(QIODevice::Append);
    out.write(QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7));
    out.write(buildCanLogEntry(0x1000, 0, 0x123, QByteArray(8, '\x05')));
    return path;
}

// Waits until `object` is gone; deleteLater takes effect only when deferred deletions are delivered.
template <class T>
bool waitDeleted(const QPointer<T>& object)
{
    return vkdtest::wait_until([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return object.isNull();
    });
}

// A served folder holding one file of `size` bytes whose content is its positions, so that a byte out of place
// shows, behind the head a raw log starts with (the length of its configuration block, then the block's own
// length) where the size leaves room for one; the bytes.
inline QByteArray servedFile(const QString& dir, const QString& name, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 256);
    if (size >= 8) {
        const quint32 block = quint32(qMin(size - 4, 4096));
        for (int i = 0; i < 4; ++i) {
            bytes[i] = char(block >> (8 * i));
            bytes[4 + i] = char((block - 4) >> (8 * (3 - i)));
        }
    }
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return bytes;
}

// The whole content of a file; empty when it cannot be read.
inline QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString statusText(WidgetConverterBase& w)
{
    return w.getForm()->plainTextEditStatus->toPlainText();
}

} // namespace dltest
