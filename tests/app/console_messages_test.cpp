// The console of the program: warnings and errors by default, everything with --verbose.
#include "console_messages.h"

#include <QDebug>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A Qt message handler is a plain function without a context pointer, so what it records has to be
// global.
QStringList g_consoleLines;

void recordConsole(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Indexed by QtMsgType, whose values put info last, after fatal.
    static const char* const kinds[] = {"debug", "warning", "critical", "fatal", "info"};
    g_consoleLines << QString::fromLatin1(kinds[type]) + QLatin1Char(' ') + text;
}

// What reaches the handler behind the program's filter for one debug, info, warning and critical message.
QStringList consoleFor(bool verbose)
{
    g_consoleLines.clear();
    // The recorder must be installed before the program's filter, which passes messages on to the
    // handler it finds in place. The returned handler confirms that.
    const QtMessageHandler outer = qInstallMessageHandler(recordConsole);
    const QtMessageHandler behind = consolemessages::install(verbose);
    EXPECT_EQ(behind, recordConsole);
    qDebug() << "RS485 frame";
    qInfo() << "state banner";
    qWarning() << "no reply";
    qCritical() << "socket closed";
    // Puts back the handler from before, so later tests do not run behind the filter.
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
    // Only an exact "--verbose" counts, at any place after the first argument. A value behind it
    // or a single dash does not match.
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

TEST(ConsoleMessages, ARepeatedWarningIsShownAFewTimesThenCountedEveryTenSeconds)
{
    // The filter reads its time through the lambda, so the steps below move the clock without
    // waiting.
    qint64 now = 0;
    consolemessages::RepeatFilter filter([&now] { return now; });
    const QString overload = QStringLiteral("XCP -> Overload Condition detected, PID: 0");
    const QString other = QStringLiteral("Data Arrived - but noone expected it..");
    struct Step {
        qint64 atMs;
        QString text;
        QString shown;
    };
    const QString none;
    // Three are shown, at 0, 10 and 20. The next report is due ten seconds after the last one
    // shown, at 10020, and counts 30, 5000, 10019 and itself: 4. The report at 20020 counts 15000
    // and itself: 2. At 30020 the text has been absent for a full ten seconds, so it starts
    // afresh.
    const Step steps[] = {
        {0, overload, overload},
        {10, overload, overload},
        {20, overload, overload},
        {30, overload, none},
        {40, other, other}, // other texts go their own way
        {5000, overload, none},
        {10019, overload, none},
        {10020, overload, overload + QStringLiteral(" (repeated 4 times in the last 10 s)")},
        {15000, overload, none},
        {20020, overload, overload + QStringLiteral(" (repeated 2 times in the last 10 s)")},
        // Away for ten seconds: shown again, as a new message.
        {30020, overload, overload},
        {30021, other, other},
    };
    for (const Step& s : steps) {
        now = s.atMs;
        EXPECT_EQ(filter.pass(s.text), s.shown) << s.atMs;
    }
}

TEST(ConsoleMessages, TheConsoleTakesRepeatsThroughTheFilter)
{
    g_consoleLines.clear();
    const QtMessageHandler outer = qInstallMessageHandler(recordConsole);
    consolemessages::install(false);
    // Two texts alternate and each has its own count. The loop is over long before ten seconds
    // have passed, so only the first few of each reach the recorder.
    for (int i = 0; i < 50; ++i) {
        qWarning() << "same warning";
        qCritical() << "same error";
    }
    qInstallMessageHandler(outer);
    EXPECT_EQ(g_consoleLines.count(QStringLiteral("warning same warning")), consolemessages::RepeatFilter::kShownRepeats);
    EXPECT_EQ(g_consoleLines.count(QStringLiteral("critical same error")), consolemessages::RepeatFilter::kShownRepeats);
}
