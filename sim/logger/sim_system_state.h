#pragma once
#include "sim_aim_bus.h"
#include "sim_rs485_bus.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// A numbered process the logger runs on request (0: file-system clean-up, 1: ping of the PC). Each status
// poll after a start answers the next step of the script; the last step repeats, so a script that ends with a
// running step never finishes. A step is the whole reply text, so a test may give one of fewer fields.
struct SimProcessRun {
    QList<QByteArray> script;
    int polls = 0; // status polls answered since the last start
    int starts = 0;
    int kills = 0;
    bool started = false;   // between a start and a kill
    QStringList start_args; // the arguments of the last start after the number (the ping's PC address)
};

// The logger's own settings and status, as the settings commands read and change them and its status records
// report them.
struct SimSystemSettings {
    // The clock: `clock_value` was its time at `clock_set_ms` (ms since the epoch on the PC's clock); it runs
    // on from there unless stopped. `rtc_state` is "VALID", "STOPPED" or "COM_ERROR".
    QDateTime clock_value = QDateTime::currentDateTime();
    qint64 clock_set_ms = QDateTime::currentMSecsSinceEpoch();
    bool clock_running = true;
    QString rtc_state = QStringLiteral("VALID");

    QString lan_ip = QStringLiteral("192.168.1.111");
    QString lan_netmask = QStringLiteral("255.255.255.0");
    QString ssid_current = QStringLiteral("VKD_Logger");
    QString ssid_default = QStringLiteral("VKD_Logger");
    int debug_levels[3] = {1, 2, 3}; // Event, Debug, Eth0

    // The system status record: voltages in hundredths of a volt and the status word.
    uint16_t battery_centivolt = 1250;
    uint16_t ignition_centivolt = 1380;
    uint32_t status_bits = 0x1A01;

    QMap<int, SimProcessRun> processes; // by process number; the two the logger knows by default

    static constexpr uint32_t SupplyOutputError = 0x100; // bit 8: the supply output tripped
    // bit 11: the logger records. Stopped on the program's request; the logger records again once no
    // program is connected to it.
    static constexpr uint32_t Recording = 0x800;

    SimSystemSettings();
    // The clock's time now.
    QDateTime clock_now() const;
    void set_clock(const QDateTime& value);
    // One status reply: "<state>^]<progress>^]<green>^]<red>^]<black>".
    static QByteArray proc_status(int state, int progress, const QByteArray& green = QByteArray(),
                                  const QByteArray& red = QByteArray(), const QByteArray& black = QByteArray());
};

// The simulated logger's settings and status, shared by its command service and its live-data service.
// Every member may be called from any thread.
class SimSystemState {
public:
    SimSystemSettings settings() const;
    void set_settings(const SimSystemSettings& s);
    // Changes the settings under the lock; returns what `change` returns.
    template <typename F>
    auto change(F&& change) -> decltype(change(std::declval<SimSystemSettings&>()))
    {
        QMutexLocker lock(&mutex);
        return change(current);
    }

    // The RS485 ports with their N5TAP modules (its own lock).
    SimRs485Bus& rs485() { return rs485_bus; }
    // The AIM modules on the CAN buses (its own lock).
    SimAimBus& aim() { return aim_bus; }

private:
    mutable QMutex mutex;
    SimSystemSettings current;
    SimRs485Bus rs485_bus;
    SimAimBus aim_bus;
};
