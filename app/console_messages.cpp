/*
 * Stands in front of Qt's message handler and decides what reaches it. Debug and info messages are
 * dropped unless everything is set; warnings and critical messages go through a shared
 * RepeatFilter, which thins out repeats by their text. The filter keeps one record per text under
 * a mutex, since messages may come from different threads.
 */
#include "console_messages.h"

#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <cstring>

namespace consolemessages {

namespace {

std::atomic<QtMessageHandler> next{nullptr};
std::atomic<bool> everything{false};

// The texts remembered at most: a flood of ever new texts must not grow the table without end.
constexpr int kMaxTexts = 256;

RepeatFilter& repeats()
{
    static RepeatFilter filter;
    return filter;
}

// Runs on whichever thread wrote the message.
void filter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!everything.load(std::memory_order_relaxed) && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    // Null until install has stored the previous handler; a message arriving before that is
    // dropped.
    const QtMessageHandler handler = next.load();
    if (!handler)
        return;
    // Fatal messages skip the repeat filter and so are not held back, as do debug and info
    // messages in verbose mode.
    if (type != QtWarningMsg && type != QtCriticalMsg) {
        handler(type, context, text);
        return;
    }
    const QString shown = repeats().pass(text);
    if (!shown.isEmpty())
        handler(type, context, shown);
}

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool verboseRequested(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--verbose") == 0)
            return true;
    }
    return false;
}

QtMessageHandler install(bool verbose)
{
    // Set before the handler goes in, so that the first message is already judged by the right
    // mode.
    everything = verbose;
    // Qt hands back its own handler when none was installed, so there is always one to pass messages to.
    const QtMessageHandler previous = qInstallMessageHandler(filter);
    // On a second call Qt hands back filter itself; storing that would make filter call itself
    // without end.
    if (previous != filter)
        next = previous;
    return next.load();
}

RepeatFilter::RepeatFilter(std::function<qint64()> clockMs)
    : m_clockMs(clockMs ? std::move(clockMs) : std::function<qint64()>(steadyMs))
{
}

QString RepeatFilter::pass(const QString& text)
{
    const qint64 now = m_clockMs();
    QMutexLocker lock(&m_mutex);
    auto it = m_seen.find(text);
    if (it == m_seen.end() || now - it->lastMs >= kPeriodMs) {
        if (it == m_seen.end() && m_seen.size() >= kMaxTexts) {
            // Texts silent for a full period would count afresh anyway, so forgetting them changes
            // nothing. If the table is still full, it is emptied and the remaining texts lose
            // their counts.
            for (auto old = m_seen.begin(); old != m_seen.end();) {
                if (now - old->lastMs >= kPeriodMs)
                    old = m_seen.erase(old);
                else
                    ++old;
            }
            if (m_seen.size() >= kMaxTexts)
                m_seen.clear();
        }
        Seen& seen = m_seen[text];
        seen = Seen{now, now, 1, 0};
        return text;
    }
    it->lastMs = now;
    if (it->shown < kShownRepeats) {
        ++it->shown;
        it->countedFromMs = now;
        return text;
    }
    ++it->held;
    // With one message a second from 0 s, those at 0, 1 and 2 s are shown and counting starts at 2
    // s. The repeats from 3 to 11 s return nothing; the one at 12 s gives a line reporting 10
    // repeats in 10 s.
    if (now - it->countedFromMs < kPeriodMs)
        return QString();
    const QString line = QStringLiteral("%1 (repeated %2 times in the last %3 s)")
                             .arg(text)
                             .arg(it->held)
                             .arg((now - it->countedFromMs + 500) / 1000);
    it->held = 0;
    it->countedFromMs = now;
    return line;
}

} // namespace consolemessages
