#include "console_messages.h"

#include <QString>

#include <atomic>
#include <cstring>

namespace consolemessages {

namespace {

std::atomic<QtMessageHandler> next{nullptr};
std::atomic<bool> everything{false};

// Runs on whichever thread wrote the message.
void filter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!everything.load(std::memory_order_relaxed) && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    if (const QtMessageHandler handler = next.load())
        handler(type, context, text);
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
    everything = verbose;
    // Qt hands back its own handler when none was installed, so there is always one to pass messages to.
    const QtMessageHandler previous = qInstallMessageHandler(filter);
    if (previous != filter)
        next = previous;
    return next.load();
}

} // namespace consolemessages
