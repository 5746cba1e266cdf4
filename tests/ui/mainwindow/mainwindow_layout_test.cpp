// The main window on a small screen: its minimum size, the top row of buttons, the pages' scrolling and
// where the banner is painted.
#include "mainwindow_support.h"

#include "pageframe.h"
#include "screenfit.h"
#include "terminalstruct.h"
#include "tooltips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace mwtest;

namespace {

// Every tree entry that shows a page, in tree order.
QList<QTreeWidgetItem*> pageItems(const Window& w)
{
    QList<QTreeWidgetItem*> items;
    QTreeWidgetItemIterator it(w.child<QTreeWidget>(QStringLiteral("treeWidget")));
    for (; *it; ++it) {
        const QString text = (*it)->text(0);
        if (!(*it)->isHidden() && (*it)->flags() & Qt::ItemIsSelectable && text != QLatin1String("Ethernet"))
            items << *it;
    }
    return items;
}

void select(const Window& w, QTreeWidgetItem* item)
{
    w.child<QTreeWidget>(QStringLiteral("treeWidget"))->setCurrentItem(item);
    QCoreApplication::processEvents();
}

// The visible widgets of the top row, with their geometry in the window.
QList<QWidget*> topRow(const Window& w)
{
    QList<QWidget*> widgets;
    QLayout* row = w.window->findChild<QLayout*>(QStringLiteral("horizontalLayout_4"));
    for (int i = 0; i < row->count(); ++i) {
        QWidget* widget = row->itemAt(i)->widget();
        if (widget && widget->isVisible())
            widgets << widget;
    }
    return widgets;
}

// Makes the tabs that hold widget current, so that it is laid out and shown.
void reveal(QWidget* widget)
{
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(w);
    }
    QCoreApplication::processEvents();
}

} // namespace

TEST(MainWindowLayout, FitsA1280x720ScreenWithEveryPage)
{
    Window w;
    w.window->show();
    w.window->resize(1280, 720);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.window->size(), QSize(1280, 720));
    // The configuration buttons show their icons only; every button of the row lies within the window.
    EXPECT_TRUE(w.window->buttonRowCompact());
    for (QWidget* widget : topRow(w)) {
        const QRect r(widget->mapTo(w.window.get(), QPoint(0, 0)), widget->size());
        EXPECT_LE(r.right(), 1280 - 1) << widget->objectName().toStdString();
        EXPECT_GE(r.width(), widget->minimumSizeHint().width() > 0 ? 16 : 0) << widget->objectName().toStdString();
    }
    auto* info = w.child<QPushButton>(QStringLiteral("pushButton_info"));
    EXPECT_EQ(info->text(), QStringLiteral("Info"));
    EXPECT_EQ(w.child<QPushButton>(QStringLiteral("pushButton_new_empty_configuration"))->toolTip(),
              QStringLiteral("New Empty Configuration"));

    auto* area = w.child<QScrollArea>(QStringLiteral("scrollArea_main_view"));
    for (QTreeWidgetItem* item : pageItems(w)) {
        SCOPED_TRACE(item->text(0).toStdString());
        select(w, item);
        const QSize least = w.window->minimumSizeHint().expandedTo(w.window->minimumSize());
        EXPECT_LE(least.width(), 1280);
        EXPECT_LE(least.height(), 720);
        // A page larger than its area scrolls there.
        QWidget* frame = area->widget();
        const QSize page = frame->minimumSizeHint();
        if (page.height() > area->viewport()->height()) {
            EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        }
        if (page.width() > area->viewport()->width()) {
            EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
        }
    }

    // Wide again: the texts come back.
    w.window->resize(1920, 1080);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.window->buttonRowCompact());
    EXPECT_EQ(w.child<QPushButton>(QStringLiteral("pushButton_new_empty_configuration"))->text(),
              QStringLiteral("New Empty Configuration"));
}

TEST(MainWindowLayout, TheBannerCoversNoControlOfThePageShown)
{
    Window w;
    w.window->show();
    w.window->resize(1366, 768);
    QCoreApplication::processEvents();
    auto* frame = w.child<PageFrame>(QStringLiteral("frame_main_view"));
    ASSERT_NE(frame, nullptr);
    // No page: the banner at the top right, as at start.
    const QRect empty = frame->bannerRect();
    EXPECT_FALSE(empty.isEmpty());
    EXPECT_EQ(empty.top(), frame->contentsRect().top());
    EXPECT_EQ(empty.right(), frame->contentsRect().right());

    for (QTreeWidgetItem* item : pageItems(w)) {
        SCOPED_TRACE(item->text(0).toStdString());
        select(w, item);
        const QRect banner = frame->bannerRect();
        if (banner.isEmpty())
            continue;
        for (QWidget* control : frame->findChildren<QWidget*>()) {
            if (!control->isVisible() || control->children().size() > 0 || control->isWindow())
                continue;
            const QRect r(control->mapTo(frame, QPoint(0, 0)), control->size());
            EXPECT_FALSE(r.intersects(banner)) << control->objectName().toStdString();
        }
    }

    // The LTE page's "Roaming-Allowed" box sits where the banner was.
    select(w, w.treeItem(QStringLiteral("LTE")));
    auto* roaming = frame->findChild<QCheckBox*>(QStringLiteral("checkBox_roaming_allowed"));
    ASSERT_NE(roaming, nullptr);
    ASSERT_TRUE(roaming->isVisible());
    const QRect box(roaming->mapTo(frame, QPoint(0, 0)), roaming->size());
    EXPECT_TRUE(box.intersects(empty));
    EXPECT_FALSE(box.intersects(frame->bannerRect()));
}

// An imported A2L file's name and module stand beside the load button: on a 1366 px screen a long one is cut,
// with the whole text as tool tip, and no page grows wider than its area.
TEST(MainWindowLayout, ImportedA2lNamesDoNotWidenThePages)
{
    Window w;
    w.window->show();
    w.window->resize(1366, 768);
    QCoreApplication::processEvents();
    auto* area = w.child<QScrollArea>(QStringLiteral("scrollArea_main_view"));
    Logger_Data_Handler_Class* facade = w.window->facade();
    const QString names[] = {
        QStringLiteral("ccp.a2l - CCP_ECU"),
        QStringLiteral("powertrain_control_unit_release_2026_12_calibration_dataset_final.a2l - "
                       "POWERTRAIN_CONTROL_UNIT_MAIN_MODULE_WITH_A_VERY_LONG_NAME"),
    };
    struct Page {
        const char* item;
        std::function<void(const QString&)> import;
    };
    const Page pages[] = {
        {"CAN-0",
         [&](const QString& name) {
             facade->terminal_struct->cfg_can[0].a2l_module.a2l_file_name = name;
             emit facade->signal_update_cfg_can(0);
         }},
        {"Ethernet-0",
         [&](const QString& name) {
             facade->terminal_struct->cfg_ethernet.get_a2l_module().a2l_file_name = name;
             emit facade->signal_update_cfg_ethernet(0);
         }},
    };
    for (const Page& p : pages) {
        select(w, w.treeItem(QString::fromLatin1(p.item)));
        for (const QString& name : names) {
            SCOPED_TRACE(std::string(p.item) + " " + name.toStdString());
            p.import(name);
            QCoreApplication::processEvents();
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
            QLabel* label = nullptr;
            for (QWidget* page : area->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (page->isVisibleTo(w.window.get()) && dynamic_cast<AppComponentBaseClass*>(page))
                    label = page->findChild<QLabel*>(QStringLiteral("labelLoadedA2lFileName"));
            ASSERT_NE(label, nullptr);
            reveal(label);
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(label->text(), name);
            const bool cut = label->fontMetrics().horizontalAdvance(name) > label->contentsRect().width();
            EXPECT_EQ(vkdtest::toolTipOfWidget(label), cut ? name : QString());
            if (name.size() > 100) {
                EXPECT_TRUE(cut);
            }
        }
    }
}

// At 1024 x 700 the main pages are usable without horizontal scrolling: every button of the Datalogger page
// and of each tab of a CAN page (CCP / XCP among them) lies inside the page area at its full width, and the
// log list, scrolled to, shows three rows at least. The window as drawn goes to the test output for a look.
TEST(MainWindowLayout, At1024x700EveryButtonOfTheMainPagesIsInView)
{
    Window w;
    w.window->show();
    w.window->resize(1024, 700);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.window->size(), QSize(1024, 700));
    auto* area = w.child<QScrollArea>(QStringLiteral("scrollArea_main_view"));
    QWidget* viewport = area->viewport();

    auto check = [&](const QString& shot) {
        QCoreApplication::processEvents();
        w.window->grab().save(vkdtest::outputPath(shot + QStringLiteral(".png")));
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        for (QAbstractButton* button : area->widget()->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(w.window.get()) || qobject_cast<QTabBar*>(button->parentWidget()))
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            const QRect r(button->mapTo(viewport, QPoint(0, 0)), button->size());
            EXPECT_GE(r.left(), 0);
            EXPECT_LE(r.right(), viewport->width() - 1);
            // At its full width: a push button never shrinks below its text.
            const int least = qobject_cast<QPushButton*>(button) ? button->sizeHint().width() : 0;
            EXPECT_GE(r.width(), qMax(least, button->minimumSizeHint().width()));
        }
    };

    select(w, w.treeItem(QStringLiteral("Datalogger")));
    check(QStringLiteral("datalogger_1024x700"));
    auto* logs = w.child<QTableWidget>(QStringLiteral("tableWidget_log_files"));
    ASSERT_NE(logs, nullptr);
    area->ensureWidgetVisible(logs, 0, 0);
    QCoreApplication::processEvents();
    const QRect list(logs->viewport()->mapTo(viewport, QPoint(0, 0)), logs->viewport()->size());
    EXPECT_GE(list.intersected(viewport->rect()).height(), 3 * logs->verticalHeader()->defaultSectionSize());

    for (const char* item : {"CAN-0", "Ethernet-0"}) {
        select(w, w.treeItem(QString::fromLatin1(item)));
        QWidget* page = nullptr;
        for (QWidget* p : area->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (p->isVisibleTo(w.window.get()))
                page = p;
        ASSERT_NE(page, nullptr);
        auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(std::string(item) + " " + tabs->tabText(i).toStdString());
            tabs->setCurrentIndex(i);
            check(QStringLiteral("%1_tab%2_1024x700").arg(QLatin1String(item)).arg(i));
        }
    }
}

// At the size most laptops have, the Datalogger page's main action is in view without scrolling: the window as
// it opens on a 1366 x 768 screen (its frame taken off), the page at its top.
TEST(MainWindowLayout, At1366x768DownloadIsInViewWithoutScrolling)
{
    Window w;
    w.window->show();
    const QSize inner = QRect(0, 0, 1366, 768).marginsRemoved(screenfit::frameMargins(nullptr)).size();
    w.window->resize(inner);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.window->size(), inner);
    select(w, w.treeItem(QStringLiteral("Datalogger")));
    auto* area = w.child<QScrollArea>(QStringLiteral("scrollArea_main_view"));
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);
    QWidget* viewport = area->viewport();
    w.window->grab().save(vkdtest::outputPath(QStringLiteral("datalogger_1366x768.png")));
    for (const char* name : {"pushButton_download_selected_logfile", "pushButton_delete_selected_logfile"}) {
        SCOPED_TRACE(name);
        auto* button = w.child<QPushButton>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisibleTo(w.window.get()));
        const QRect r(button->mapTo(viewport, QPoint(0, 0)), button->size());
        EXPECT_TRUE(viewport->rect().contains(r)) << r.top() << " " << r.bottom() << " of " << viewport->height();
    }
    // The list takes the height that is left, and still shows several rows.
    auto* logs = w.child<QTableWidget>(QStringLiteral("tableWidget_log_files"));
    const QRect list(logs->viewport()->mapTo(viewport, QPoint(0, 0)), logs->viewport()->size());
    EXPECT_GE(list.intersected(viewport->rect()).height(), 3 * logs->verticalHeader()->defaultSectionSize());
}
