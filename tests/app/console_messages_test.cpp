// The console of the program: warnings and errors by default, everything with --verbose.
#include "console_messages.h"

#include <QDebug>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList g_consoleLines;

void recordConsole(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    static const char* const kinds[] = {"debug", "warning", "critical", "fatal", "info"};
    g_consoleLines << QString::fromLatin1(kinds[type]) + QLatin1Char(' ') + text;
}

// What reaches the handler behind the program's filter for one debug, info, warning and critical message.
QStringList consoleFor(bool verbose)
{
    g_consoleLines.clear();
    const QtMessageHandler outer = qInstallMessageHandler(recordConsole);
    const QtMessageHandler behind = consolemessages::install(verbose);
    EXPECT_EQ(behind, recordConsole);
    qDebug() << "RS485 frame";
    qInfo() << "state banner";
    qWarning() << "no reply";
    qCritical() << "socket closed";
    qInstallMessageHandler(outer);
    return g_consoleLines;
}

} // namespace

TEST(ConsoleMessages, WarningsAndErrorsOnlyUnlessVerbose)
{
    EXPECT_EQ(consoleFor(false), (QStringList{QStringLiteral("warning no reply"),
                                              QStringLiteral("critical socket closed")}));
    EXPECT_EQ(consoleFor(true),
              (QStringList{QStringLiteral("debug RS485 frame"), QStringLiteral("info state banner"),
                           QStringLiteral("warning no reply"), QStringLiteral("critical socket closed")}));
}

TEST(ConsoleMessages, VerboseIsAskedForByItsOwnArgument)
{
    struct Case {
        std::vector<const char*> args;
        bool verbose;
    };
    const Case cases[] = {
        {{"vkd"}, false},
        {{"vkd", "--verbose"}, true},
        {{"vkd", "-platform", "offscreen", "--verbose"}, true},
        {{"vkd", "--verbose=1"}, false},
        {{"vkd", "-verbose"}, false},
        {{"--verbose"}, false}, // the program's own name
    };
    for (const Case& c : cases)
        EXPECT_EQ(consolemessages::verboseRequested(int(c.args.size()), c.args.data()), c.verbose) << c.args.back();
}
