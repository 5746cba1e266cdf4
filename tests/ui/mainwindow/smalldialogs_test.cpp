/*
 * Checks two small dialogs and the prompt functions without a user or real waiting time. The
 * widgets are found by their object names, the button is clicked in code and the countdown is
 * stepped by calling its tick directly. The prompts go to a fake that hands out prepared answers
 * in order and records each request.
 */
#include "dialog_info.h"
#include "dialogdelaydialog.h"
#include "fakes.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(DialogInfo, FixedSizeModalAndOkCloses)
{
    Dialog_Info dlg;
    EXPECT_EQ(dlg.objectName(), QStringLiteral("Dialog_Info"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Info"));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    EXPECT_EQ(dlg.minimumSize(), QSize(570, 470));
    EXPECT_EQ(dlg.maximumSize(), QSize(570, 470));
    EXPECT_TRUE(dlg.isModal());
    auto* banner = dlg.findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->pixmap(Qt::ReturnByValue).isNull());

    QSignalSpy rejected(&dlg, &QDialog::rejected);
    dlg.show();
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("pushButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    ok->click();
    // OK ends the dialog through reject, so code that waits for accepted would hear nothing.
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(DialogDelayDialog, CountsDownToOneAndThenExpires)
{
    DialogDelayDialog dlg(nullptr, 3, QStringLiteral("Software-Update"),
                          QStringLiteral("Update sent, reconnecting in "));
    EXPECT_EQ(dlg.objectName(), QStringLiteral("DialogDelayDialog"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_TRUE(dlg.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    auto* title = dlg.findChild<QLabel*>(QStringLiteral("label_title"));
    auto* msg = dlg.findChild<QLabel*>(QStringLiteral("label_msg"));
    ASSERT_TRUE(title && msg);
    EXPECT_EQ(title->text(), QStringLiteral("Software-Update"));
    // The text passed in ends in one space; the second space before the 3 comes from the dialog.
    EXPECT_EQ(msg->text(), QStringLiteral("Update sent, reconnecting in  3."));

    QSignalSpy expired(&dlg, &DialogDelayDialog::signal_delay_expired);
    // Ticks driven by hand, so the test needs no real seconds.
    dlg.timer_delay();
    EXPECT_EQ(msg->text(), QStringLiteral("Update sent, reconnecting in  2."));
    dlg.timer_delay();
    EXPECT_EQ(msg->text(), QStringLiteral("Update sent, reconnecting in  1."));
    // A start value of 3 takes three ticks: 3 to 2, 2 to 1, then the signal with the text left at
    // 1, so 0 is never shown.
    EXPECT_EQ(expired.count(), 0);
    dlg.timer_delay();
    EXPECT_EQ(expired.count(), 1);
    EXPECT_EQ(msg->text(), QStringLiteral("Update sent, reconnecting in  1."));
}

TEST(Prompter, QuestionsAreYesOnlyOnYes)
{
    FakePrompter fake;
    fake.answers << QMessageBox::Yes << QMessageBox::No << QMessageBox::Cancel;
    // The fake is not passed in; constructing it is what routes the prompts to it. The three
    // questions use up the answers in the order queued.
    EXPECT_TRUE(prompt::question(nullptr, QStringLiteral("t"), QStringLiteral("q")));
    EXPECT_FALSE(prompt::question(nullptr, QStringLiteral("t"), QStringLiteral("q")));
    EXPECT_FALSE(prompt::question(nullptr, QStringLiteral("t"), QStringLiteral("q")));
    prompt::warning(nullptr, QStringLiteral("Warning"), QStringLiteral("w"));
    ASSERT_EQ(fake.seen.size(), 4);
    EXPECT_EQ(fake.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(fake.seen[0].defaultButton, QMessageBox::NoButton);
    EXPECT_EQ(fake.seen[3].kind, PromptRequest::Warning);
    EXPECT_EQ(fake.seen[3].buttons, QMessageBox::Ok);
}
