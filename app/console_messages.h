#pragma once
#include <QHash>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <functional>

// What the program's console shows. Connected, the live-data and module code write hundreds of debug lines
// a second; by default the console gets warnings, critical and fatal messages only, and with --verbose
// every message, as Qt's own handler writes them. A warning or error that repeats is shown a few times,
// then once every ten seconds with a count, so that a logger that keeps sending what the program cannot
// use does not bury the rest.
namespace consolemessages {

// True when the program's arguments hold "--verbose".
bool verboseRequested(int argc, const char* const* argv);

// Installs the program's message handler in front of the one in place (Qt's own when there is none) and
// returns that one, so that a test can put it back. Call it once, on the main thread, before Qt starts.
QtMessageHandler install(bool verbose);

// Which repeats of a message text reach the console. Safe to call from any thread.
class RepeatFilter {
public:
    static constexpr int kShownRepeats = 3;       // a text is shown this often in a row
    static constexpr qint64 kPeriodMs = 10 * 1000; // then one count line per period while it repeats
    // A monotonic clock in milliseconds; the steady clock when none is given.
    explicit RepeatFilter(std::function<qint64()> clockMs = {});

    // What the console writes for text now: text itself, a line that counts its repeats held back, or
    // nothing (an empty string). A text that stayed away for a period counts afresh.
    QString pass(const QString& text);

private:
    struct Seen {
        qint64 lastMs = 0;
        qint64 countedFromMs = 0; // start of the period whose repeats are being counted
        int shown = 0;
        int held = 0; // repeats held back since countedFromMs
    };
    std::function<qint64()> m_clockMs;
    QMutex m_mutex;
    QHash<QString, Seen> m_seen;
};

} // namespace consolemessages
