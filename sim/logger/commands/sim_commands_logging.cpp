// The logger's storage and log files, and the mounting orientation of its sensor unit.
//
// The log files are those the file service serves: the files of its folder, but not the hidden ones (a log
// still being recorded, sim_recorder.h). A file the program deletes leaves the list, but stays on disk: the
// folder may be one the user pointed the simulated logger at.
#include "sim_command_table.h"
#include "sim_recorder.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSet>

#include <array>

#include <sys/statvfs.h>

namespace {

struct LoggingState {
    QSet<QString> deleted;
    int orientation = 1;
    std::array<int, 9> invert{}; // accelerometer x, y, z, gyroscope x, y, z, magnetometer x, y, z
};

QFileInfoList servedFiles(SimCommandContext& c)
{
    if (c.files_dir.isEmpty())
        return {};
    const QSet<QString>& deleted = c.state.of<LoggingState>().deleted;
    QFileInfoList files;
    for (const QFileInfo& f : QDir(c.files_dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!deleted.contains(f.fileName()))
            files.append(f);
    }
    return files;
}

QByteArray logFiles(SimCommandContext& c)
{
    QByteArray reply = QByteArrayLiteral("logfiles=");
    const QFileInfoList files = servedFiles(c);
    for (const QFileInfo& f : files)
        reply += f.fileName().toUtf8() + ',' + QByteArray::number(f.size()) + "\r\n";
    if (files.isEmpty())
        reply += "\r\n";
    if (c.knobs.logging.logfiles_without_line_end)
        reply.chop(2);
    return reply;
}

QByteArray discSpace(SimCommandContext& c)
{
    // Asked of the file system itself: a lookup in the mount table finds nothing for a folder in a chroot.
    struct statvfs st {};
    const QByteArray path = c.files_dir.isEmpty() ? QByteArrayLiteral("/") : QFile::encodeName(c.files_dir);
    qint64 available = -1;
    qint64 total = -1;
    if (::statvfs(path.constData(), &st) == 0) {
        available = qint64(st.f_bavail) * qint64(st.f_frsize);
        total = qint64(st.f_blocks) * qint64(st.f_frsize);
    }
    const QByteArray free =
        c.knobs.logging.free_space.isEmpty() ? QByteArray::number(available) : c.knobs.logging.free_space;
    return "disc_space_info=" + free + ',' + QByteArray::number(total);
}

QByteArray deleteLogFile(SimCommandContext& c)
{
    const QString name = QString::fromLatin1(c.cmd.raw_args);
    if (!SimRecorder::isServedName(name))
        return SimCommandTable::badArguments();
    for (const QFileInfo& f : servedFiles(c)) {
        if (f.fileName() == name) {
            c.state.of<LoggingState>().deleted.insert(name);
            return SimCommandTable::ok();
        }
    }
    return QByteArrayLiteral("ERROR=-1105"); // file not found
}

QByteArray getOrientation(SimCommandContext& c)
{
    const LoggingState& s = c.state.of<LoggingState>();
    QByteArray reply = "orientation=" + QByteArray::number(s.orientation);
    for (int flag : s.invert)
        reply += ',' + QByteArray::number(flag);
    return reply;
}

QByteArray setOrientation(SimCommandContext& c)
{
    if (c.cmd.args.size() != 10)
        return SimCommandTable::badArguments();
    std::array<int, 10> values{};
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        values[size_t(i)] = c.cmd.args.at(i).toInt(&ok, 10);
        const int v = values[size_t(i)];
        const bool inRange = i == 0 ? v >= 1 && v <= 24 : v == 0 || v == 1;
        if (!ok || !inRange)
            return SimCommandTable::badArguments();
    }
    LoggingState& s = c.state.of<LoggingState>();
    s.orientation = values[0];
    for (int i = 0; i < 9; ++i)
        s.invert[size_t(i)] = values[size_t(i) + 1];
    return SimCommandTable::ok();
}

} // namespace

void sim_commands_logging(SimCommandTable& t)
{
    t.add(QStringLiteral("sys_get_logfiles"), QStringLiteral("sys_get_logfiles()"), logFiles);
    t.add(QStringLiteral("sys_get_disc_space_info"), QStringLiteral("sys_get_disc_space_info()"), discSpace);
    t.add(QStringLiteral("sys_delete_logfile"), QStringLiteral("sys_delete_logfile(name)"), deleteLogFile);
    t.add(QStringLiteral("get_orientation"), QStringLiteral("get_orientation()"), getOrientation);
    t.add(QStringLiteral("set_orientation"), QStringLiteral("set_orientation(o,ax,ay,az,gx,gy,gz,mx,my,mz)"),
          setOrientation);
}
