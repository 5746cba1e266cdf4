/*
 * Drives the command dialog against a facade and, where a command is sent, a simulated logger on
 * loopback, and checks the transcript, the input line and the buttons. Console builds controller,
 * facade and dialog and registers the dialog, which then follows the controller's state. A test
 * that sends a command first connects the facade and then moves the controller out of the
 * disconnected state, which enables the send button.
 */
#include "appcontroller.h"
#include "dialogcmdwindow.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "sim_logger_harness.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the dialog goes before the facade and the controller
// it was given pointers to.
struct Console {
    AppController controller;
    Logger_Data_Handler_Class facade{nullptr, &controller, QStringLiteral("Logger_Data_Handler_Class")};
    DialogCmdWindow dialog{nullptr, &facade, &controller, QStringLiteral("DialogCmdWindow")};

    Console() { dialog.registerAtController(); }
    // The widgets are found by object name. findChild gives null for an unknown one, so a rename
    // in the form must be repeated in these strings.
    QLineEdit* line() { return dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_cmd")); }
    QPushButton* send() { return dialog.findChild<QPushButton*>(QStringLiteral("pushButton_send")); }
    QPlainTextEdit* transcript() { return dialog.findChild<QPlainTextEdit*>(QStringLiteral("plainTextEdit_cmdlist")); }
};

TEST(DialogCmdWindow, FormAndDisconnectedState)
{
    Console c;
    EXPECT_EQ(c.dialog.objectName(), QStringLiteral("DialogCmdWindow"));
    EXPECT_EQ(c.dialog.windowTitle(), QStringLiteral("Debug"));
    EXPECT_TRUE(c.transcript()->isReadOnly());
    auto* clear = c.dialog.findChild<QPushButton*>(QStringLiteral("pushButton_clear"));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->text(), QStringLiteral("clear"));
    EXPECT_EQ(clear->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(c.send()->text(), QStringLiteral("send"));
    EXPECT_FALSE(c.send()->isEnabled()); // told the state at registration: no logger

    // Up before any send empties the line; an empty line sends nothing.
    c.line()->setText(QStringLiteral("typed"));
    c.dialog.on_upArrowPressed();
    EXPECT_TRUE(c.line()->text().isEmpty());
    c.dialog.on_pushButton_send_clicked();
    EXPECT_TRUE(c.transcript()->toPlainText().isEmpty());
}

TEST(DialogCmdWindow, SendsTrimmedCommandShowsReplyAndEscapesMarkup)
{
    const QHostAddress address = vkdtest::loopback(vkdtest::LoopbackBlock::LinkLive, 202);
    vkdtest::SimulatedLogger sim(address);
    ASSERT_TRUE(sim.started());
    Console c;
    ASSERT_TRUE(c.facade.connectLogger(address));
    c.controller.slotSetAppState(APP_STA_CONN_INIT);
    EXPECT_TRUE(c.send()->isEnabled());

    c.dialog.show();
    c.line()->setFocus();
    // The outer spaces are cut off in the transcript, which starts with the bare command, but the
    // history keeps the text as typed.
    QTest::keyClicks(c.line(), QStringLiteral("  sys_get_software_version()  "));
    QTest::keyClick(c.line(), Qt::Key_Return); // send is the default button
    // Nothing waits between the key press and this read, so the reply must be in the transcript
    // when the send returns.
    const QString text = c.transcript()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("sys_get_software_version()\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("software_version="))) << text.toStdString();
    EXPECT_TRUE(c.line()->text().isEmpty());
    c.dialog.on_upArrowPressed();
    EXPECT_EQ(c.line()->text(), QStringLiteral("  sys_get_software_version()  "));

    // Markup typed into the command shows as typed.
    c.line()->setText(QStringLiteral("<b>x</b> & y"));
    c.dialog.on_pushButton_send_clicked();
    EXPECT_TRUE(c.transcript()->toPlainText().contains(QStringLiteral("<b>x</b> & y")));

    // The clear button empties the transcript only.
    c.line()->setText(QStringLiteral("kept"));
    QTest::mouseClick(c.dialog.findChild<QPushButton*>(QStringLiteral("pushButton_clear")), Qt::LeftButton);
    EXPECT_TRUE(c.transcript()->toPlainText().isEmpty());
    EXPECT_EQ(c.line()->text(), QStringLiteral("kept"));
}

TEST(DialogCmdWindow, NoReplyShowsTheErrorLine)
{
    // Another number than the 202 above, so the two simulated loggers do not meet on one address
    // when tests run side by side.
    const QHostAddress address = vkdtest::loopback(vkdtest::LoopbackBlock::LinkLive, 203);
    vkdtest::SimulatedLogger sim(address, [](SimKnobs& k) { k.no_text_reply = true; });
    ASSERT_TRUE(sim.started());
    Console c;
    ASSERT_TRUE(c.facade.connectLogger(address));
    c.controller.slotSetAppState(APP_STA_CONN_INIT);
    c.line()->setText(QStringLiteral("sys_get_software_version()"));
    c.dialog.on_pushButton_send_clicked();
    // Only the end is compared, which leaves open what the dialog writes before the error line.
    EXPECT_TRUE(c.transcript()->toPlainText().endsWith(QStringLiteral("Error: No response received!")));
}

} // namespace
