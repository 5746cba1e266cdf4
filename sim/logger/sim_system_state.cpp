/*
 * Keeps the simulated logger's clock as a set time plus the PC time that has passed since, builds
 * the scripted replies of its two default processes, and passes settings between threads as whole
 * copies under a mutex. Reading settings(), editing the copy and calling set_settings() loses what
 * another thread changed in between; change() avoids that.
 */
#include "sim_system_state.h"

SimSystemSettings::SimSystemSettings()
{
    SimProcessRun cleanup;
    cleanup.script = {proc_status(0, 0, {}, {}, "Checking the file system "),
                      proc_status(0, 50, {}, {}, "Clearing orphaned inodes "), proc_status(1, 100, "Done")};
    processes.insert(0, cleanup);
    SimProcessRun ping;
    ping.script = {proc_status(0, 0, {}, {}, "Reply 1: time=1.9 ms "),
                   proc_status(0, 33, {}, {}, "Reply 2: time=2.1 ms "),
                   proc_status(0, 66, {}, {}, "Reply 3: time=1.7 ms "),
                   proc_status(1, 100, "Ping finished: 3 replies, average 1.9 ms")};
    processes.insert(1, ping);
}

QDateTime SimSystemSettings::clock_now() const
{
    if (!clock_running)
        return clock_value;
    // A clock that was set to 12:00:00 on the PC's clock 1500 ms ago reads 12:00:01.500.
    return clock_value.addMSecs(QDateTime::currentMSecsSinceEpoch() - clock_set_ms);
}

void SimSystemSettings::set_clock(const QDateTime& value)
{
    clock_value = value;
    clock_set_ms = QDateTime::currentMSecsSinceEpoch();
}

QByteArray SimSystemSettings::proc_status(int state, int progress, const QByteArray& green, const QByteArray& red,
                                          const QByteArray& black)
{
    return QByteArray::number(state) + "^]" + QByteArray::number(progress) + "^]" + green + "^]" + red + "^]" + black;
}

SimSystemSettings SimSystemState::settings() const
{
    QMutexLocker lock(&mutex);
    return current;
}

void SimSystemState::set_settings(const SimSystemSettings& s)
{
    QMutexLocker lock(&mutex);
    current = s;
}
