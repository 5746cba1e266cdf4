#pragma once
// The figures the download window shows once a second: percent of the current file, transfer rate and the
// estimate of the time remaining. Widget-free so that the arithmetic is tested on its own.
#include <QList>
#include <QString>
#include <QtGlobal>

class DownloadProgress {
public:
    struct Figures {
        qint64 percent = 0;   // of the current file
        qint64 received = 0;  // bytes of the current file
        qint64 rate = 0;      // bytes per second, never negative
        qint64 remaining = 0; // bytes still to fetch, the files not started included
        bool stalled = false; // no byte arrived since the update before (or this is the first one)
    };

    // One update. `nextIndex` counts the files started, the current one included; every update stands for
    // one second. The rate is the bytes fetched since the current window of five updates began, divided by
    // the updates of the window so far. Sums of sizes stop at the largest 64-bit value instead of overflowing.
    Figures update(const QList<qint64>& fileSizes, int nextIndex, qint64 bytesExpected, qint64 bytesReceived);

    // "12.500Mbit/s" above 1,000,000 bytes per second, else "8000.000Kbit/s".
    static QString speedText(qint64 bytesPerSecond);
    // "about 5 seconds" ... "very long... aprox. 11 hours".
    static QString remainingTimeText(qint64 seconds);

private:
    int progressTicks = 0;
    qint64 windowStartRemaining = 0;
    qint64 previousRemaining = 0;
};
