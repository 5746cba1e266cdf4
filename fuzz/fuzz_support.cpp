#include "fuzz_target.h"

#include <QCoreApplication>

#include <cstdio>

namespace vkdfuzz {

void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "vkd-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

static void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void quietMessages()
{
    static const bool installed = (qInstallMessageHandler(quietHandler), true);
    (void)installed;
}

} // namespace vkdfuzz
