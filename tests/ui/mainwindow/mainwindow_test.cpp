/*
 * Drives the main window from the outside and compares what it shows with literal expectations.
 * Each test builds its own Window, some from settings text handed to the constructor, finds
 * widgets by object name and feeds them clicks, key events, tree selections or menu actions. File
 * dialogs and message boxes don't wait for a user: w.files and w.prompts record each request, and
 * w.files also holds answers queued beforehand. A test therefore queues its answer first, triggers
 * the action, then reads the recorded calls. Object names, captions and page order are part of
 * what is checked, so changing one in the window means changing it here.
 */
#include "mainwindow_support.h"

#include "aimmsgmeta.h"
#include "dialogaimmodules.h"
#include "dialogcan_cfg.h"
#include "dialogcmdwindow.h"
#include "logger_can_view.h"
#include "terminalstruct.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace mwtest;

namespace {
// Reads the entries in index order, so a comparison with the result checks their order too, and an
// expected current index can be read against the same list.
QStringList comboEntries(QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}
} // namespace

TEST(MainWindow, AddressBoxFollowsTheSettingsFile)
{
    struct Case {
        const char* file; // nullptr: no file
        QStringList entries;
        int current;
    };
    const QString a = QStringLiteral("192.168.1.111"), b = QStringLiteral("192.168.200.1");
    const Case cases[] = {
        {nullptr, {a, b, QStringLiteral("192.168.2.1")}, 2},
        {"[general]\r\nip_address=192.168.200.1\r\n", {a, b}, 1},
        {"[general]\nip_address=10.0.0.5\n", {a, b, QStringLiteral("10.0.0.5")}, 2},
    };
    for (const Case& c : cases) {
        // The checks below are the same lines for each case; the trace tells which settings text a
        // failure belongs to.
        SCOPED_TRACE(c.file ? c.file : "no file");
        Window w(c.file);
        EXPECT_EQ(comboEntries(w.address()), c.entries);
        EXPECT_EQ(w.address()->currentIndex(), c.current);
        EXPECT_TRUE(w.address()->isEditable());
    }
}

TEST(MainWindow, MissingSettingsFileIsCreatedAtExit)
{
    const QString path = vkdtest::outputPath(QStringLiteral("usr_settings.ini"));
    {
        // The inner block ends the window's life before the file is looked at. The file must not
        // exist while the window lives, and must exist once its destruction is over.
        Window w;
        EXPECT_FALSE(QFile::exists(path));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray()); // nothing was set during the run
}

TEST(MainWindow, StartsWithEveryComponentRegisteredAndNothingShown)
{
    Window w;
    const QStringList listing = w.controller.registeredComponentsListing();
    QStringList names;
    for (const QString& line : listing) {
        // An entry of the listing has exactly three columns separated by '|', with the name in the
        // middle one. Lines with another number of columns are skipped, so they don't count as
        // components.
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() == 3)
            names << parts[1].trimmed();
    }
    // Registration order is notification order: the facade hears first, the pages next, then the console,
    // and the window last.
    QStringList expected{QStringLiteral("StateRecorder"),         QStringLiteral("Logger_Data_Handler_Class"),
                         QStringLiteral("Logger_Main_View"),      QStringLiteral("Logger_Settings_View"),
                         QStringLiteral("Logger_Gps_View"),       QStringLiteral("Logger_Agm_View"),
                         QStringLiteral("Logger_LTE_View"),       QStringLiteral("Logger_EtherCAT_View"),
                         QStringLiteral("Module_AIM_Messreaeder")};
    // Nine names stand before this loop, so the CAN pages take positions 9 to 20 and the RS485
    // pages 21 to 30. The mid() call further down depends on these positions.
    for (int n = 0; n < 12; ++n)
        expected << QStringLiteral("Logger_CAN_View_%1").arg(n);
    for (int n = 0; n < 10; ++n)
        expected << QStringLiteral("Logger_RS485_View_%1").arg(n);
    expected << QStringLiteral("Logger_Ethernet_View_0") << QStringLiteral("DialogCmdWindow")
             << QStringLiteral("MainWindow");
    EXPECT_EQ(names, expected);

    // Every page shares the one cell of the page frame, stacked in this order, and none shows.
    QStringList stacked{QStringLiteral("Logger_Main_View"), QStringLiteral("Logger_Settings_View"),
                        QStringLiteral("Logger_Gps_View"), QStringLiteral("Logger_Agm_View"),
                        QStringLiteral("Logger_LTE_View")};
    // mid(9, 22) copies the 12 CAN and 10 RS485 names out of the registration list. A name added
    // or removed ahead of them there shifts this slice. The AIM and EtherCAT pages are registered
    // before the CAN pages but stacked after the Ethernet page, so the two orders can't share one
    // list.
    stacked << expected.mid(9, 22) << QStringLiteral("Logger_Ethernet_View_0")
            << QStringLiteral("Module_AIM_Messreaeder") << QStringLiteral("Logger_EtherCAT_View");
    auto* grid = qobject_cast<QGridLayout*>(w.child<QWidget>(QStringLiteral("frame_main_view"))->layout());
    ASSERT_NE(grid, nullptr);
    QStringList inGrid;
    for (int i = 0; i < grid->count(); ++i) {
        // Row and column start at -1 so that they can't pass for cell 0, 0 unless
        // getItemPosition() has filled them in.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(column, 0);
        // The cast goes from the widget across to its component base, which holds the name. It
        // relies on the frame's layout containing nothing but component pages.
        inGrid << dynamic_cast<AppComponentBaseClass*>(grid->itemAt(i)->widget())->getName();
    }
    EXPECT_EQ(inGrid, stacked);
    EXPECT_TRUE(w.visiblePages().isEmpty());
    EXPECT_FALSE(w.window->findChild<DialogCmdWindow*>()->isVisible());
    // isVisible() is also false for a child whose window isn't shown. isVisibleTo() asks whether
    // the widget would appear together with the window, so these checks prove that the widgets
    // themselves are hidden.
    EXPECT_FALSE(w.child<QWidget>(QStringLiteral("transpmodeSwitch"))->isVisibleTo(w.window.get()));
    EXPECT_FALSE(w.child<QWidget>(QStringLiteral("labelTranspMode"))->isVisibleTo(w.window.get()));
    EXPECT_FALSE(w.child<QWidget>(QStringLiteral("pushButton_test_mdf_creation"))->isVisibleTo(w.window.get()));
    EXPECT_FALSE(w.child<QWidget>(QStringLiteral("pushButton_test_TEDitor"))->isVisibleTo(w.window.get()));
    // The title starts with " - " because the configuration name in front of it is still empty.
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral(" - Talvo-VKD V2.19 Disconnected"));
    // The hidden item still exists in the tree and is found by its text; only its display is off,
    // unlike the other AIM item, which stays visible.
    EXPECT_TRUE(w.treeItem(QStringLiteral("AIM(8/16-DMS)"))->isHidden());
    EXPECT_FALSE(w.treeItem(QStringLiteral("AIM(Wheel-Sensor)"))->isHidden());
}

TEST(MainWindow, LayoutFollowsTheForm)
{
    Window w;
    EXPECT_EQ(w.window->size(), QSize(1600, 1024));
    EXPECT_LE(w.window->minimumWidth(), 1280); // fits a small screen
    auto* tree = w.child<QTreeWidget>(QStringLiteral("treeWidget"));
    EXPECT_TRUE(tree->isHeaderHidden());
    // Stops the test here if the count differs, because the root item taken next is dereferenced
    // without a further check.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QStringList level1;
    for (int i = 0; i < root->childCount(); ++i)
        level1 << root->child(i)->text(0);
    // The parentheses around the braced list are needed: the preprocessor would otherwise take its
    // commas as separators between macro arguments.
    EXPECT_EQ(level1, (QStringList{QStringLiteral("Settings"), QStringLiteral("GPS"), QStringLiteral("Accel/Gyro/Mag"),
                                   QStringLiteral("LTE"), QStringLiteral("Interfaces"), QStringLiteral("Modules")}));
    QTreeWidgetItem* can = w.treeItem(QStringLiteral("CAN"));
    ASSERT_EQ(can->childCount(), 12);
    // Labels count from zero, so the last of the 12 channels is CAN-11.
    EXPECT_EQ(can->child(11)->text(0), QStringLiteral("CAN-11"));
    EXPECT_EQ(w.treeItem(QStringLiteral("RS485"))->childCount(), 10);
    // The flags are compared as a whole, not bit by bit: a group is enabled and nothing else,
    // while a page item such as LTE is selectable as well. Any further flag, for example one for
    // dragging or editing, fails the test.
    EXPECT_EQ(w.treeItem(QStringLiteral("Interfaces"))->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(w.treeItem(QStringLiteral("LTE"))->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    const QStringList buttons{QStringLiteral("pushButton_new_empty_configuration"),
                              QStringLiteral("pushButton_open_configuration"),
                              QStringLiteral("pushButton_save_configuration"),
                              QStringLiteral("pushButton_save_as_configuration"),
                              QStringLiteral("pushButton_settings"),
                              QStringLiteral("pushButton_show_cmd_debug"),
                              QStringLiteral("pushButton_connect_disconnect"),
                              QStringLiteral("pushButton_ip_nfo"),
                              QStringLiteral("pushButton_info")};
    for (const QString& b : buttons)
        EXPECT_NE(w.child<QPushButton>(b), nullptr) << b.toStdString();
    EXPECT_EQ(w.child<QPushButton>(QStringLiteral("pushButton_connect_disconnect"))->text(),
              QStringLiteral("Connect/Disconnect"));
}

TEST(MainWindow, TreeSelectionShowsExactlyTheNamedPage)
{
    Window w;
    auto* tree = w.child<QTreeWidget>(QStringLiteral("treeWidget"));
    struct Case {
        const char* item;
        QStringList shown;
    };
    // The rows run in this order on one window, and each starts from the page the row before it
    // left. The "Ethernet" row expects the CAN-11 page only because CAN-11 was selected just
    // before, so moving either row changes the result.
    const Case cases[] = {
        {"CAN-11", {QStringLiteral("Logger_CAN_View_11")}},
        {"Ethernet", {QStringLiteral("Logger_CAN_View_11")}}, // a group keeps the page shown
        {"Datalogger", {QStringLiteral("Logger_Main_View")}},
        {"RS485-9", {QStringLiteral("Logger_RS485_View_9")}},
        {"Ethernet-0", {QStringLiteral("Logger_Ethernet_View_0")}},
        {"Settings", {QStringLiteral("Logger_Settings_View")}},
        {"GPS", {QStringLiteral("Logger_Gps_View")}},
        {"Accel/Gyro/Mag", {QStringLiteral("Logger_Agm_View")}},
        {"LTE", {QStringLiteral("Logger_LTE_View")}},
        {"EtherCAT", {QStringLiteral("Logger_EtherCAT_View")}},
        {"AIM(Wheel-Sensor)", {QStringLiteral("Module_AIM_Messreaeder")}},
        {"CAN-0", {QStringLiteral("Logger_CAN_View_0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        tree->setCurrentItem(w.treeItem(QString::fromLatin1(c.item)));
        // The whole list of visible pages is compared, so a previous page that was not hidden
        // fails the check just as a wrong page does.
        EXPECT_EQ(w.visiblePages(), c.shown);
    }
    // Group items cannot be selected.
    for (const char* group : {"Interfaces", "Modules", "CAN", "RS485"})
        EXPECT_FALSE(w.treeItem(QString::fromLatin1(group))->flags() & Qt::ItemIsSelectable) << group;
}

TEST(MainWindow, ConversionMenuAsksForFilesThenForTheOutputFolder)
{
    Window w;
    auto* button = w.child<QToolButton>(QStringLiteral("toolButton_conversion"));
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    const QList<QAction*> actions = button->menu()->actions();
    // The actions are used by index from here on, so their order in the menu matters as well as
    // their number.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("to BLF"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("to compressed ASC"));

    QFile raw(vkdtest::outputPath(QStringLiteral("a.rld")));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.close();
    // Only the file choice gets an answer. The folder request that follows finds none queued,
    // which counts as a cancelled dialog.
    w.files.lists << QStringList{raw.fileName()};
    actions[3]->trigger(); // the folder dialog is cancelled: nothing starts
    ASSERT_EQ(w.files.calls.size(), 2);
    EXPECT_EQ(w.files.calls[0].caption, QStringLiteral("Load raw-logfile(s) for ASC_ZIP conversion."));
    EXPECT_EQ(w.files.calls[0].filter, QStringLiteral("raw-logfile (*.rld)"));
    EXPECT_EQ(w.files.calls[1].caption, QStringLiteral("Choose ASC_ZIP-Output Folder"));
    EXPECT_EQ(w.files.calls[1].kind, QStringLiteral("dir"));

    // The one queued file list was used up by the first action, so this request comes back empty.
    // The total rises from 2 to 3, not to 4, which shows that no folder was asked for.
    actions[0]->trigger(); // no file chosen: no folder dialog
    ASSERT_EQ(w.files.calls.size(), 3);
    EXPECT_EQ(w.files.calls[2].caption, QStringLiteral("Load raw-logfile(s) for BLF conversion."));
}

// Nothing remembered yet: the conversion menu's file dialog opens where downloads put the raw logs, the
// raw_log_data folder of the event folder the Datalogger page shows; once a choice is remembered, there.
TEST(MainWindow, ConversionMenuStartsInTheEventFoldersRawLogs)
{
    const QString event = vkdtest::outputPath(QStringLiteral("Event"));
    // Clears what an earlier run may have left, so that the folder holds just the raw_log_data
    // directory made next.
    QDir(event).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(event + QStringLiteral("/raw_log_data")));
    // One arg() call replaces both %1 markers, so the listed folder and the last used one are the
    // same path.
    const QString settings = QStringLiteral("[download]\r\nevent_folder_0=%1\r\nlast_event_folder=%1\r\n").arg(event);
    // The converted bytes live only until the end of this declaration, so the pointer must not be
    // used once the constructor has returned.
    Window w(settings.toUtf8().constData());
    w.child<QTreeWidget>(QStringLiteral("treeWidget"))->setCurrentItem(w.treeItem(QStringLiteral("Datalogger")));
    QAction* toMdf4 = w.child<QToolButton>(QStringLiteral("toolButton_conversion"))->menu()->actions()[1];
    toMdf4->trigger();
    ASSERT_EQ(w.files.calls.size(), 1);
    EXPECT_EQ(w.files.calls[0].dir, event + QStringLiteral("/raw_log_data"));

    const QString elsewhere = vkdtest::outputPath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    QFile raw(elsewhere + QStringLiteral("/b.rld"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.close();
    // Queues one file choice for two triggers. The first of them takes it and goes on to the
    // folder dialog, making calls 2 and 3; the second makes call 4, whose start directory is
    // checked as calls[3]. The choice is thus remembered even though the folder dialog was
    // cancelled.
    w.files.lists << QStringList{raw.fileName()};
    toMdf4->trigger();
    toMdf4->trigger();
    ASSERT_EQ(w.files.calls.size(), 4);
    EXPECT_EQ(w.files.calls[3].dir, elsewhere);
}

// The cog says what it is for, and shows the logger's settings page as the tree's "Settings" does.
TEST(MainWindow, TheCogShowsTheLoggerSettings)
{
    Window w;
    auto* cog = w.child<QPushButton>(QStringLiteral("pushButton_settings"));
    EXPECT_EQ(cog->toolTip(), QStringLiteral("Logger Settings"));
    cog->click();
    EXPECT_EQ(w.visiblePages(), QStringList{QStringLiteral("Logger_Settings_View")});
    // The tree's current item has to move along with the page; otherwise the tree would still mark
    // the old place while the settings are shown.
    EXPECT_EQ(w.child<QTreeWidget>(QStringLiteral("treeWidget"))->currentItem(),
              w.treeItem(QStringLiteral("Settings")));
}

TEST(MainWindow, InfoButtonsOpenTheAboutBoxAndTheAddressInfo)
{
    Window w;
    w.click("pushButton_info");
    // The click returns while the box is still open, so the box must not block. It is a dialog of
    // its own and leaves no entry in w.prompts, which is why exactly one prompt is expected after
    // the second button.
    auto* about = w.window->findChild<QDialog*>(QStringLiteral("Dialog_Info"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());

    w.click("pushButton_ip_nfo");
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("IP Info"));
    EXPECT_EQ(w.prompts.seen[0].text, QStringLiteral("<b>Used Standard IP Addresses of Logger:</b><br>"));
    EXPECT_TRUE(w.prompts.seen[0].informativeText.startsWith(QStringLiteral("SW Version <b>V1.58 or higher</b>")));
}

TEST(MainWindow, ConsoleButtonOpensTheCommandConsole)
{
    Window w;
    auto* console = w.window->findChild<DialogCmdWindow*>();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->getName(), QStringLiteral("DialogCmdWindow"));
    EXPECT_FALSE(console->isVisible());
    w.click("pushButton_show_cmd_debug");
    EXPECT_TRUE(console->isVisible());
    // Hiding keeps the console object, so the same pointer is valid for the second opening.
    console->hide();
    w.click("pushButton_show_cmd_debug"); // opens again after being closed
    EXPECT_TRUE(console->isVisible());
}

TEST(MainWindow, TypingAnAddressNeverChangesThePresets)
{
    const QString a = QStringLiteral("192.168.1.111"), b = QStringLiteral("192.168.200.1");
    struct Case {
        const char* file;
        const char* typed;
        QStringList entries; // afterwards
        int current;
    };
    const Case cases[] = {
        // The user's own entry, from the settings file, takes what is typed.
        {nullptr, "127.0.0.1", {a, b, QStringLiteral("127.0.0.1")}, 2},
        // A preset was current: the typed address is appended as the user's entry.
        {"[general]\nip_address=192.168.200.1\n", "127.0.0.1", {a, b, QStringLiteral("127.0.0.1")}, 2},
        // Typing a preset in full selects it; the user's entry keeps what was typed on the way.
        {"[general]\nip_address=10.0.0.5\n", "192.168.200.1", {a, b, QStringLiteral("192.168.200.")}, 1},
        {nullptr, "1", {a, b, QStringLiteral("1")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Window w(c.file);
        QLineEdit* edit = w.address()->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(comboEntries(w.address()), c.entries);
        EXPECT_EQ(w.address()->currentIndex(), c.current);
        EXPECT_EQ(w.address()->currentText(), QString::fromLatin1(c.typed));
    }
}

TEST(MainWindow, EditingInsideTheAddressKeepsTheCursorAndThePresets)
{
    Window w("[general]\nip_address=10.0.0.5\n");
    QLineEdit* edit = w.address()->lineEdit();
    edit->setCursorPosition(2); // after "10"
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("27"));
    EXPECT_EQ(w.address()->currentText(), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(comboEntries(w.address()), (QStringList{QStringLiteral("192.168.1.111"), QStringLiteral("192.168.200.1"),
                                                      QStringLiteral("127.0.0.5")}));
    // Emptied and typed again: still only the user's entry changes.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // This address differs from the first preset only in its last digit, so the typing comes as
    // close to a preset as it can without selecting it.
    QTest::keyClicks(edit, QStringLiteral("192.168.1.112"));
    EXPECT_EQ(comboEntries(w.address()), (QStringList{QStringLiteral("192.168.1.111"), QStringLiteral("192.168.200.1"),
                                                      QStringLiteral("192.168.1.112")}));
    EXPECT_EQ(w.address()->currentIndex(), 2);
}

TEST(MainWindow, CanConfigurationOpensTheChannelsAimModuleList)
{
    Window w;
    // Puts one module straight into the record of channel 1, with no logger involved. This happens
    // before the dialogs open, and both the count on the button and the row in the table come from
    // it.
    w.window->facade()->terminal_struct->cfg_can[1].get_aim_modules()->append(AimMsgMeta());
    Logger_CAN_View* page = nullptr;
    // Picks the page by its channel number, so the test doesn't depend on the order in which
    // findChildren() returns the pages.
    for (Logger_CAN_View* p : w.window->findChildren<Logger_CAN_View*>())
        if (p->get_can_nr() == 1)
            page = p;
    ASSERT_NE(page, nullptr);
    auto* open = page->findChild<QPushButton*>(QStringLiteral("pushButton_can_configuration"));
    ASSERT_NE(open, nullptr);
    open->click();
    auto* config = page->findChild<DialogCAN_Cfg*>();
    ASSERT_NE(config, nullptr);
    auto* modules = config->findChild<QPushButton*>(QStringLiteral("pushButton_aimModules"));
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(modules->text(), QStringLiteral("AIM Modules (1)"));
    modules->click();
    auto* list = page->findChild<DialogAimModules*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("AIM Modules Configuration CAN-1"));
    auto* table = list->findChild<QTableView*>(QStringLiteral("tableView_modules"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), 1);
    // Closes the dialogs in the reverse of the order they were opened, and by rejecting them, so
    // neither is accepted.
    list->reject();
    config->reject();
}
