// What the main window shows of the logger's state: the logging indicator of the logging page follows the
// logger while it is connected and says "unknown" when it is not.
#include "mainwindow_support.h"

#include "wait_until.h"

#include <QLabel>

using namespace mwtest;

namespace {

QLabel* logStatus(const Window& w)
{
    return w.child<QLabel>(QStringLiteral("label_logging_status"));
}

// A status record the live-data thread had handed over before the connection went.
void lateStatusRecord(const Window& w)
{
    QWidget* page = w.child<QWidget>(QStringLiteral("Logger_Main_View"));
    ASSERT_NE(page, nullptr);
    QMetaObject::invokeMethod(page, "slot_update_gui_system_infos");
}

} // namespace

TEST(LoggerStatus, LogStatusFollowsTheLoggerAndIsUnknownWhenNotConnected)
{
    Logger logger(200);
    Window w;
    // Stopped on the question: the logger's own records say so.
    w.prompts.answers << QMessageBox::Yes;
    w.connectTo(address(200));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    ASSERT_TRUE(vkdtest::wait_until([&] { return logStatus(w)->text() == QLatin1String("stopped"); }))
        << qPrintable(logStatus(w)->text());

    w.click("pushButton_connect_disconnect");
    ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
    lateStatusRecord(w);
    EXPECT_EQ(logStatus(w)->text(), QStringLiteral("unknown"));
    EXPECT_FALSE(logStatus(w)->isEnabled());
    const QString aux = w.child<QLabel>(QStringLiteral("label_aux_supply_status"))->text();
    EXPECT_EQ(aux, QStringLiteral("unknown"));

    // Disconnected, the logger records again; kept recording on the question, it says so.
    ASSERT_TRUE(vkdtest::wait_until([&] { return logger.connectionCount() == 0; }));
    w.connectTo(address(200));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    ASSERT_TRUE(vkdtest::wait_until([&] { return logStatus(w)->text() == QLatin1String("recording"); }))
        << qPrintable(logStatus(w)->text());

    // The logger is lost.
    logger.closeConnections();
    ASSERT_TRUE(vkdtest::wait_until([&] { return w.controller.getState() == APP_STA_DISCONN; }));
    lateStatusRecord(w);
    EXPECT_EQ(logStatus(w)->text(), QStringLiteral("unknown"));
    EXPECT_FALSE(logStatus(w)->isEnabled());
}

// While the logger records, the pages are locked; a line of the window says why and how to edit, in every
// other state it is gone.
TEST(LoggerStatus, ALineSaysWhyThePagesAreLockedWhileTheLoggerRecords)
{
    Logger logger(201);
    Window w;
    w.window->show();
    auto* line = w.child<QLabel>(QStringLiteral("label_locked_while_recording"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());

    w.connectTo(address(201)); // "Stop/Disable logging?" answered No
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("The logger records: its configuration cannot be edited. To edit it, "
                                           "disconnect and connect again, answering \"Stop/Disable logging?\" "
                                           "with Yes."));
    w.click("pushButton_connect_disconnect");
    ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
    EXPECT_FALSE(line->isVisible());

    w.prompts.answers << QMessageBox::Yes;
    w.connectTo(address(201));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    EXPECT_FALSE(line->isVisible());
}
