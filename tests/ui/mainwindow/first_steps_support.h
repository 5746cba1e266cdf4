#pragma once
// The README's first steps, click by click through the main window, for the tests that start where a new user
// stands after them: CAN-0 with the DBC and CCP examples, the Ethernet example, Live ticks.
#include "mainwindow_support.h"

#include "dialog_a2l_loadselector.h"
#include "dialog_dbc_signal_selector.h"
#include "dialogdaqassstratsel.h"
#include "filtermodel_a2l_signals.h"
#include "loada2lasync.h"
#include "logger_can_view.h"
#include "logger_ethernet_view.h"
#include "model_a2l_signals.h"
#include "model_dbc_signals.h"
#include "screenfit.h"
#include "terminalstruct.h"
#include "wait_until.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTableView>

namespace mwtest {

// The column of a table whose header's first line reads `title`.
inline int columnTitled(const QAbstractItemModel* m, const QString& title)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString().split(QStringLiteral("\r\n")).first() == title)
            return c;
    return -1;
}

// The row of a table whose column `column` reads `text`.
inline int rowWith(const QAbstractItemModel* m, int column, const QString& text)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString() == text)
            return r;
    return -1;
}

// The cell of the row named `name` (in the column titled "Name") in the column titled `title`.
inline QModelIndex cellOf(const QAbstractItemModel* m, const QString& name, const QString& title)
{
    const int row = rowWith(m, columnTitled(m, QStringLiteral("Name")), name);
    const int column = columnTitled(m, title);
    EXPECT_GE(row, 0) << qPrintable(name);
    EXPECT_GE(column, 0) << qPrintable(title);
    return row >= 0 && column >= 0 ? m->index(row, column) : QModelIndex();
}

// Ticks or unticks a check box cell as a click on it does.
inline void setTicked(QAbstractItemModel* m, const QModelIndex& cell, bool ticked)
{
    ASSERT_TRUE(cell.isValid());
    ASSERT_TRUE(m->setData(cell, int(ticked ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole));
}

// Every connect stops logging; the configuration from the logger is not saved to a file.
inline void stopLoggingAtEveryConnect(Window& w)
{
    w.prompts.onPrompt = [&w](const PromptRequest& r) {
        if (r.kind == PromptRequest::Question || (r.buttons & QMessageBox::Yes))
            w.prompts.answers.prepend(r.title == QLatin1String("...logging enabled...") ? QMessageBox::Yes
                                                                                        : QMessageBox::No);
    };
}

// A dialog opens whole on a 1024 x 700 screen, frame included: it needs no scroll bar there, and laid out at
// the size it gets there every button lies inside it.
inline void expectFitsASmallScreen(QWidget* dialog)
{
    SCOPED_TRACE(dialog->metaObject()->className());
    // As the fitting counts a frame on an X server: the window manager's, or where none decorates the window
    // a title bar of the style's height and a thin border.
    const QRect inner = QRect(0, 0, 1024, 700).marginsRemoved(screenfit::frameMargins(nullptr));
    const QSize least = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
    EXPECT_LE(least.width(), inner.width());
    EXPECT_LE(least.height(), inner.height());
    const QSize before = dialog->size();
    dialog->resize(before.boundedTo(inner.size()).expandedTo(least));
    QCoreApplication::processEvents();
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(dialog))
            continue;
        const QRect r(button->mapTo(dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog->rect().contains(r)) << button->objectName().toStdString() << " "
                                                << button->text().toStdString();
    }
    dialog->resize(before);
    QCoreApplication::processEvents();
}

inline void selectPage(Window& w, const QString& item)
{
    QTreeWidgetItem* it = w.treeItem(item);
    ASSERT_NE(it, nullptr) << qPrintable(item);
    w.child<QTreeWidget>(QStringLiteral("treeWidget"))->setCurrentItem(it);
}

// Step 2 on CAN-0: Enable, Load the README's DBC file and tick EngineSpeed, EngineTemp and the multiplexed
// ModeA for recording, Load Selected; Load its CCP file, Next, n_engine in r10 and t_oil in r100, OK, and
// Enable. `onDialog` sees each dialog of the way as it opens.
inline void setUpCan0(Window& w, const std::function<void(QWidget*)>& onDialog = {})
{
    const QStringList dbcFiles = vkdtest::readmeExamples(QStringLiteral("dbc"));
    const QStringList a2lFiles = vkdtest::readmeExamples(QStringLiteral("a2l")); // the CAN page's first
    ASSERT_FALSE(dbcFiles.isEmpty());
    ASSERT_FALSE(a2lFiles.isEmpty());
    const auto seen = [&](QWidget* dialog) {
        if (onDialog)
            onDialog(dialog);
    };
    selectPage(w, QStringLiteral("CAN-0"));
    auto* can0 = qobject_cast<Logger_CAN_View*>(w.page(QStringLiteral("Logger_CAN_View_0")));
    ASSERT_NE(can0, nullptr);
    const StreamingClass_Cfg_CAN& shown = w.window->facade()->terminal_struct->cfg_can[0];
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_can_enable"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.can_enabled == 1; })); // the logger's echo
    w.files.answers << dbcFiles.first();
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_load_dbc_file"))->click();
    auto* selector = can0->findChild<Dialog_DBC_Signal_Selector*>();
    ASSERT_NE(selector, nullptr);
    seen(selector);
    QAbstractItemModel* m = selector->findChild<QTableView*>(QStringLiteral("tableView_dbc_signals"))->model();
    for (const char* name : {"EngineSpeed", "EngineTemp", "ModeA"})
        setTicked(m, cellOf(m, QLatin1String(name), QStringLiteral("Record")), true);
    auto* loadSelected = selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"));
    ASSERT_EQ(loadSelected->text(), QStringLiteral("Load Selected"));
    loadSelected->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.dbc_signals.size() == 4; })); // and ModeA's switch

    w.files.answers << a2lFiles.first();
    LoadA2lAsync* loader = can0->findChild<LoadA2lAsync*>();
    ASSERT_NE(loader, nullptr);
    QSignalSpy imported(loader, &LoadA2lAsync::loadFinished);
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_load_a2l_file"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return imported.count() == 1; }, 30000));
    ASSERT_TRUE(vkdtest::wait_until([&] { return can0->findChild<DialogDaqAssStratSel*>() != nullptr; }));
    seen(can0->findChild<DialogDaqAssStratSel*>());
    can0->findChild<DialogDaqAssStratSel*>()->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return can0->findChild<Dialog_A2L_Loadselector*>() != nullptr; }));
    auto* measurements = can0->findChild<Dialog_A2L_Loadselector*>();
    seen(measurements);
    FilterModel_A2L_Signals* table = measurements->filter_model();
    const int r10 = columnTitled(table, QStringLiteral("r10"));
    const int r100 = columnTitled(table, QStringLiteral("r100"));
    ASSERT_GE(r10, Model_A2L_Signals::kFirstDaqColumn);
    ASSERT_GE(r100, Model_A2L_Signals::kFirstDaqColumn);
    setTicked(table, table->index(rowWith(table, 0, QStringLiteral("n_engine")), r10), true);
    setTicked(table, table->index(rowWith(table, 0, QStringLiteral("t_oil")), r100), true);
    measurements->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click(); // "OK"
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.a2l_module.measurements.size() == 2; }));
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_ccp_enable"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.a2l_module.get_enabled() == 1; }));
}

// The README's Ethernet example: XCP ticked beside "Ethernet Modules" (Enable grey until then), the example
// A2L file loaded, Next, GEAR and SPEED in the 10ms column, OK, Enable.
inline void setUpEthernetExample(Window& w)
{
    QString example;
    for (const QString& path : vkdtest::readmeExamples(QStringLiteral("a2l")))
        if (path.endsWith(QLatin1String("xcp_eth.a2l")))
            example = path;
    ASSERT_FALSE(example.isEmpty()) << "the README names no XCP on Ethernet example";
    selectPage(w, QStringLiteral("Ethernet-0"));
    auto* page = qobject_cast<Logger_Ethernet_View*>(w.page(QStringLiteral("Logger_Ethernet_View_0")));
    ASSERT_NE(page, nullptr);
    const StreamingClass_Cfg_Ethernet& shown = w.window->facade()->terminal_struct->cfg_ethernet;
    auto* enable = page->findChild<QPushButton*>(QStringLiteral("pushButton_xcp_enable"));
    EXPECT_FALSE(enable->isEnabled()); // until XCP is ticked
    QTest::mouseClick(page->findChild<QCheckBox*>(QStringLiteral("checkBoxModuleXCP")), Qt::LeftButton);
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return shown.get_module_selection() & StreamingClass_Cfg_Ethernet::kSelectXcp; }));
    EXPECT_TRUE(enable->isEnabled());

    w.files.answers << example;
    QSignalSpy imported(&page->get_a2l_loader(), &LoadA2lAsync::loadFinished);
    page->findChild<QPushButton*>(QStringLiteral("pushButton_load_a2l_file"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return imported.count() == 1; }, 30000));
    ASSERT_TRUE(vkdtest::wait_until([&] { return page->findChild<DialogDaqAssStratSel*>() != nullptr; }));
    page->findChild<DialogDaqAssStratSel*>()->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return page->findChild<Dialog_A2L_Loadselector*>() != nullptr; }));
    auto* selection = page->findChild<Dialog_A2L_Loadselector*>();
    FilterModel_A2L_Signals* table = selection->filter_model();
    const int event = columnTitled(table, QStringLiteral("10ms"));
    ASSERT_GE(event, Model_A2L_Signals::kFirstDaqColumn);
    for (const char* name : {"GEAR", "SPEED"})
        setTicked(table, table->index(rowWith(table, 0, QLatin1String(name)), event), true);
    selection->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click(); // "OK"
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.get_a2l_module().measurements.size() == 2; }));

    enable->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.get_a2l_module().get_enabled() == 1; }));
}

} // namespace mwtest
