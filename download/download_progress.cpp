/*
 * Turns the byte counts of a running download into percent, rate and remaining bytes, and formats
 * speeds and times as text. The update method carries state from call to call: a tick count and
 * two earlier values of the remaining bytes. Its calls must therefore come in order, on one object
 * for the whole list of files; the text functions use no state.
 */
#include "download_progress.h"

#include <limits>

namespace {
constexpr qint64 kMaxSum = std::numeric_limits<qint64>::max();

// a + b for sizes that are never negative, kept at kMaxSum instead of overflowing.
qint64 addSizes(qint64 a, qint64 b)
{
    a = qMax<qint64>(a, 0);
    b = qMax<qint64>(b, 0);
    // Compares before adding, because the sum itself could overflow.
    return a > kMaxSum - b ? kMaxSum : a + b;
}
} // namespace

DownloadProgress::Figures DownloadProgress::update(const QList<qint64>& fileSizes, int nextIndex, qint64 bytesExpected,
                                                   qint64 bytesReceived)
{
    qint64 total = 0;
    qint64 notStarted = 0;
    for (int i = 0; i < fileSizes.size(); ++i) {
        total = addSizes(total, fileSizes[i]);
        if (i >= nextIndex)
            notStarted = addSizes(notStarted, fileSizes[i]);
    }
    // The first rate is measured from the full size of all files.
    if (progressTicks == 0) {
        windowStartRemaining = total;
        previousRemaining = total;
    }
    const qint64 t = ++progressTicks;
    const qint64 expected = bytesExpected <= 0 ? 1 : bytesExpected;
    const qint64 received = qBound<qint64>(0, bytesReceived, expected);

    Figures f;
    f.received = bytesReceived;
    // Dividing first keeps received * 100 from overflowing for huge sizes.
    f.percent = expected > kMaxSum / 100 ? received / (expected / 100) : received * 100 / expected;
    f.remaining = addSizes(expected - received, notStarted);
    f.stalled = f.remaining >= previousRemaining;
    previousRemaining = f.remaining;
    const qint64 delta = windowStartRemaining - f.remaining;
    // At a steady 100 bytes per update, update 5 gives 500 / 5 and opens a new window, so update 7
    // gives 200 / 2.
    if (t % 5 == 0) {
        f.rate = delta / 5;
        windowStartRemaining = f.remaining;
    } else {
        f.rate = delta / (t % 5);
    }
    if (f.rate < 0)
        f.rate = 0;
    return f;
}

QString DownloadProgress::speedText(qint64 bytesPerSecond)
{
    if (bytesPerSecond > 1000000)
        return QString::number(double(bytesPerSecond) / 125000.0, 'f', 3) + QStringLiteral("Mbit/s");
    return QString::number(double(bytesPerSecond) / 125.0, 'f', 3) + QStringLiteral("Kbit/s");
}

QString DownloadProgress::remainingTimeText(qint64 seconds)
{
    if (seconds <= 59)
        return QStringLiteral("about %1 seconds").arg(qMax<qint64>(seconds, 5));
    const qint64 h = seconds / 3600;
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds.
    const qint64 m = (seconds - 3600 * h) / 60;
    const qint64 s = seconds - 3600 * h - 60 * m;
    if (h == 0)
        return QStringLiteral("about %1 minutes %2 seconds").arg(m).arg(s);
    if (h <= 10)
        return QStringLiteral("about %1 hours %2 minutes %3 seconds").arg(h).arg(m).arg(s);
    return QStringLiteral("very long... aprox. %1 hours").arg(h);
}
