// The whole link stalls, the window and its link as the program builds them (shown, no time-out set, the
// program's own clock), clicks through the window system's queue: one stall is one fault, told once, naming
// the logger's address, and never as a logger that is not there.
#include "mainwindow_support.h"

#include "system_input.h"

#include <QElapsedTimer>
#include <QTest>

using namespace mwtest;

namespace {

void clickButton(const Window& w, QWidget* page, const char* name)
{
    QWidget* button =
        page ? page->findChild<QPushButton*>(QLatin1String(name)) : w.child<QPushButton>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    vkdtest::systemClick(button);
}

QString stoppedAnswering(const SlowLink& link)
{
    return QStringLiteral("The logger at %1 stopped answering.").arg(link.at.toString());
}

} // namespace

// Every port silent for 44 s from the version request on: the logger answered both connections, so the connect
// ends when its silence reaches the bound of three keep-alive periods (15 s), saying that the logger at the
// address stopped answering, not that no logger is there.
TEST(WholeLinkStall, FromTheVersionStepTheConnectSaysTheLoggerStoppedAnswering)
{
    SlowLink link(236, 0);
    link.proxy.stall_ms = 44000;
    link.proxy.stall_at_command = 1;
    link.showWithAddress();
    QElapsedTimer clock;
    clock.start();
    clickButton(link.w, nullptr, "pushButton_connect_disconnect");
    ASSERT_TRUE(vkdtest::wait_until([&] { return link.w.controller.getState() == APP_STA_DISCONN; }, 30000));
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 14500);
    EXPECT_LT(took, 16500);
    letTheLinkSettle();
    EXPECT_EQ(boxesBesidesTheQuestion(link.w),
              QStringList{QStringLiteral("Connection-Error: ") + stoppedAnswering(link)});
}

struct UsersCommand {
    const char* item;   // the page
    const char* button; // the user's command
    int n;              // the logger's address; the proxy's is the next
};

class StallWhileTheUsersCommandIsOut : public ::testing::TestWithParam<UsersCommand> {};

// Ready, the link stalls, and the user's own command is out: a GPS toggle (a record) or a storage refresh (a text
// command). The command does not time out on its own while nothing comes from the logger: one box, when the
// silence reaches its bound, naming the address.
TEST_P(StallWhileTheUsersCommandIsOut, IsOneBoxNamingTheAddress)
{
    const UsersCommand c = GetParam();
    SlowLink link(c.n, 0);
    link.showWithAddress();
    clickButton(link.w, nullptr, "pushButton_connect_disconnect");
    ASSERT_EQ(link.w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    QTreeWidgetItem* item = link.w.treeItem(QLatin1String(c.item));
    ASSERT_NE(item, nullptr);
    link.w.child<QTreeWidget>(QStringLiteral("treeWidget"))->setCurrentItem(item);
    const QStringList shown = link.w.visiblePages();
    ASSERT_EQ(shown.size(), 1);
    link.proxy.stall_for(30000);
    clickButton(link.w, link.w.page(shown.first()), c.button);
    ASSERT_TRUE(vkdtest::wait_until([&] { return link.w.controller.getState() == APP_STA_DISCONN; }, 30000));
    letTheLinkSettle(3000);
    EXPECT_EQ(boxesBesidesTheQuestion(link.w),
              QStringList{QStringLiteral("Connection-Error: ") + stoppedAnswering(link)});
}

INSTANTIATE_TEST_SUITE_P(Commands, StallWhileTheUsersCommandIsOut,
                         ::testing::Values(UsersCommand{"GPS", "pushButton_gps_enable", 244},
                                           UsersCommand{"Datalogger", "pushButton_refresh_storage", 246}));
