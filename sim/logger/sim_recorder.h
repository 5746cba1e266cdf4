#pragma once
// The simulated logger's recording. While its status word says it records, it writes a raw log (.rld) into its
// folder: the configuration in force when the log began as the head, the logger's clock as the start time, then
// the CAN frames it puts on the buses of the channels that configuration enables and, while it runs XCP on
// Ethernet, the transfers of its DAQ lists, stamped with the microseconds since the logger started.
//
// A log in progress is a hidden file (".VKD_LOG_<n>.rld"), which neither the log-file list nor the file service
// offers. It gets its name "VKD_LOG_<n>.rld" when the recording stops, and only then is listed; a log still in
// progress when the logger ends is dropped, so no half-written log is ever served. The number is one above the
// highest in the folder, so no file is ever overwritten.
//
// Threads: lives in the simulated logger's thread; frames() may be called from any thread.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <atomic>
#include <bitset>
#include <cstdint>

class SimConfigStore;
class SimSystemState;

class SimRecorder {
public:
    // `folder` empty: the logger has no storage and records nothing.
    SimRecorder(const QString& folder, const SimConfigStore& config, SimSystemState& system);
    ~SimRecorder();
    SimRecorder(const SimRecorder&) = delete;
    SimRecorder& operator=(const SimRecorder&) = delete;

    // Begins a log when the status word has begun to say "recording", closes it when it has stopped saying so.
    void follow();
    bool recording() const { return file.isOpen(); }
    // Live-data frames the logger put out at one moment: its CAN frames of the enabled channels are recorded.
    void record(const QByteArray& frames);
    // The CAN frames in the log in progress; 0 when none is. Any thread.
    int frames() const { return recorded; }

    // Whether the logger lists and serves a file of this name: a plain name of its folder, not a hidden one (a
    // log in progress).
    static bool isServedName(const QString& name);

private:
    void begin();
    void finish();
    void drop(const QString& why);
    bool write(const QByteArray& bytes);
    int nextNumber() const;

    QString folder;
    const SimConfigStore& config;
    SimSystemState& system;
    QElapsedTimer clock; // the logger's microsecond counter
    bool was_recording = false;
    QFile file;                  // the log in progress, hidden
    QString name;                // the name it gets when closed
    std::bitset<12> can_enabled; // by the log's head
    bool eth_xcp = false;        // the head selects and enables XCP on Ethernet
    std::atomic<int> recorded{0};
};
