// Clicks while the window waits for the logger, put into the window system's queue as a real click is: the
// window as the program builds it (shown, no time-out set) connects to a simulated logger whose replies take
// 0.6 s, so that every step of the connect waits longer than the wait window's delay. A click during a wait is
// dropped, in the first wait of the process as in every later one; Cancel in the wait window is the way out,
// and a connect that the user ended says nothing that blames the logger.
#include "mainwindow_support.h"

#include "system_input.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace mwtest;

namespace {

QPushButton* connectButton(const Window& w)
{
    return w.child<QPushButton>(QStringLiteral("pushButton_connect_disconnect"));
}

// Clicks Connect; `afterMs` after the press the user presses the same button again (a Disconnect by then, or the
// second click of a double click), while the connect waits for the logger.
void connectPressingAgainAfter(SlowLink& link, int afterMs)
{
    QPushButton* button = connectButton(link.w);
    QTimer::singleShot(afterMs, [button] { vkdtest::queueClick(button); });
    vkdtest::systemClick(button);
}

void expectReadyWithoutABox(SlowLink& link)
{
    const Window& w = link.w;
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    EXPECT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    EXPECT_TRUE(boxesBesidesTheQuestion(w).isEmpty())
        << boxesBesidesTheQuestion(w).join(QLatin1Char('|')).toStdString();
}

} // namespace

struct Press {
    int afterMs; // after the press on Connect
    int n;       // the logger's address; the proxy's is the next
};

class PressDuringTheFirstWait : public ::testing::TestWithParam<Press> {};

// Pressed within the first 400 ms of the first wait (before the wait window shows; a double click is 150 ms
// apart) or after the window has shown: the press is dropped, and the connect ends ready.
TEST_P(PressDuringTheFirstWait, IsDropped)
{
    SlowLink link(GetParam().n, 300);
    link.showWithAddress();
    connectPressingAgainAfter(link, GetParam().afterMs);
    expectReadyWithoutABox(link);
}

// One process each (CTest runs an instantiation in a process of its own): each press is in the first wait of its
// process.
INSTANTIATE_TEST_SUITE_P(DoubleClick, PressDuringTheFirstWait, ::testing::Values(Press{150, 226}));
INSTANTIATE_TEST_SUITE_P(BeforeTheWaitWindow, PressDuringTheFirstWait, ::testing::Values(Press{350, 228}));
INSTANTIATE_TEST_SUITE_P(AfterTheWaitWindow, PressDuringTheFirstWait, ::testing::Values(Press{900, 230}));

// The second connect of the process, after a wait window has shown in the first: a press is dropped all the same.
TEST(PressDuringAWait, IsDroppedInALaterConnectToo)
{
    SlowLink link(232, 300);
    link.showWithAddress();
    vkdtest::systemClick(connectButton(link.w));
    ASSERT_EQ(link.w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    vkdtest::systemClick(connectButton(link.w));
    ASSERT_EQ(link.w.controller.getState(), APP_STA_DISCONN);
    link.w.prompts.answers << QMessageBox::Yes;
    connectPressingAgainAfter(link, 150);
    expectReadyWithoutABox(link);
}

// Cancel in the wait window, clicked as the user clicks it: the connect ends at once, disconnected, and nothing
// is said (the user ended it).
TEST(PressDuringAWait, CancelInTheWaitWindowEndsTheConnectQuietly)
{
    SlowLink link(234, 300);
    link.showWithAddress();
    QDialog* wait = waitWindow(link.w);
    ASSERT_NE(wait, nullptr);
    bool clicked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clicked || !wait->isVisible())
            return;
        clicked = true;
        vkdtest::queueClick(wait->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    });
    watch.start(20);
    QElapsedTimer clock;
    clock.start();
    vkdtest::systemClick(connectButton(link.w));
    watch.stop();
    ASSERT_TRUE(clicked) << "the wait window did not show";
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(link.w.controller.getState(), APP_STA_DISCONN);
    letTheLinkSettle();
    EXPECT_TRUE(link.w.prompts.seen.isEmpty()) << link.w.prompts.titles().join(QLatin1Char(',')).toStdString();
}
