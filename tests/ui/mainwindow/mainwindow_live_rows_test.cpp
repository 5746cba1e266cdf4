// What the main window's pages show of the logger's data, against the simulated logger: a Live row of a DBC signal
// that never gets a value shows nothing (and the load said why), a connect reads the log-file list once, and the
// EtherCAT table's values stay readable on its grey rows, greyed or not.
#include "first_steps_support.h"

#include "config_record_types.h"
#include "data_handler_class.h"
#include "model_ethercat.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

#include <QApplication>
#include <QPalette>
#include <QTableView>

using namespace mwtest;

namespace {

// EngineData (0x1A3) as the simulated logger sends it on CAN-0, 8 bytes, with a signal that lies beyond its bytes.
QString dbcWithASignalBeyondItsMessage()
{
    const QString path = vkdtest::outputPath(QStringLiteral("beyond.dbc"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: Engine Gateway\n\n"
            "BO_ 419 EngineData: 8 Engine\n"
            " SG_ EngineSpeed : 0|16@1+ (0.125,0) [0|8031.875] \"rpm\" Gateway\n"
            " SG_ Beyond : 68|8@1+ (1,0) [0|255] \"\" Gateway\n");
    return path;
}

// The relative luminance of WCAG 2.
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A DBC signal at bit 68 of an 8-byte message: the load warns that it lies beyond its message, and its Live row
// shows no value while the signal beside it shows the values the logger sends.
TEST(LiveRows, ASignalThatNeverGetsAValueShowsNone)
{
    vkdtest::SimulatedLogger logger(address(248));
    Window w;
    w.window->show();
    stopLoggingAtEveryConnect(w);
    w.connectTo(address(248));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    selectPage(w, QStringLiteral("CAN-0"));
    auto* can0 = qobject_cast<Logger_CAN_View*>(w.page(QStringLiteral("Logger_CAN_View_0")));
    ASSERT_NE(can0, nullptr);
    const StreamingClass_Cfg_CAN& shown = w.window->facade()->terminal_struct->cfg_can[0];
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_can_enable"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.can_enabled == 1; }));

    w.files.answers << dbcWithASignalBeyondItsMessage();
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_load_dbc_file"))->click();
    QStringList warnings;
    for (const PromptRequest& r : w.prompts.seen)
        if (r.title == QStringLiteral("Warnings loading dbc-file"))
            warnings << r.text;
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("The signal lies beyond its message of 8 bytes")))
        << warnings.first().toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("Beyond"))) << warnings.first().toStdString();
    auto* selector = can0->findChild<Dialog_DBC_Signal_Selector*>();
    ASSERT_NE(selector, nullptr);
    QAbstractItemModel* m = selector->findChild<QTableView*>(QStringLiteral("tableView_dbc_signals"))->model();
    for (const char* name : {"EngineSpeed", "Beyond"})
        setTicked(m, cellOf(m, QLatin1String(name), QStringLiteral("Record")), true);
    selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return shown.dbc_signals.size() == 2; }));

    Model_DBC_Signals* table = can0->dbc_model();
    for (const char* name : {"EngineSpeed", "Beyond"}) {
        ASSERT_TRUE(table->setData(cellOf(table, QLatin1String(name), QStringLiteral("Live")), int(Qt::Checked),
                                   Qt::CheckStateRole));
        letTheLinkSettle(); // the logger's echo of the channel
    }
    w.window->facade()->data_handler->live_data_enabled = 1;
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return cellOf(table, QStringLiteral("EngineSpeed"), QStringLiteral("Value")).data().isValid(); }, 10000));
    letTheLinkSettle();
    const QModelIndex beyond = cellOf(table, QStringLiteral("Beyond"), QStringLiteral("Value"));
    EXPECT_FALSE(beyond.data().isValid()) << beyond.data().toString().toStdString();
}

// A connect reads the free storage and the log-file list once each.
TEST(LiveRows, AConnectReadsTheLogFileListOnce)
{
    Logger logger(249);
    Window w(Window::AsBuilt{});
    w.prompts.answers << QMessageBox::Yes;
    w.connectTo(address(249));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    EXPECT_EQ(logger.commandsReceived(QStringLiteral("sys_get_disc_space_info")), 1);
    EXPECT_EQ(logger.commandsReceived(QStringLiteral("sys_get_logfiles")), 1);
}

// The EtherCAT signal table alternates grey and white rows by slave; its values, current or stale (grey), and
// the whole table while the page is disabled, stay readable on both: a contrast of at least 4.5 to 1.
TEST(LiveRows, EtherCatValuesAreReadableOnGreyRows)
{
    Logger logger(250);
    // Two slaves of one signal each: a grey row and a white one.
    StreamingClass_Cfg_EtherCAT master;
    master.enabled = 1;
    for (quint16 nr = 1; nr <= 2; ++nr) {
        auto* slave = new StreamingClass_EtherCAT_Slave;
        slave->slave_nr = nr;
        slave->name = QStringLiteral("Slave %1").arg(nr);
        auto* sig = new StreamingClass_EtherCAT_Signal;
        sig->name = QStringLiteral("Value %1").arg(nr);
        sig->bit_length = 16;
        slave->signal_list.append(sig);
        master.slave_list.append(slave);
    }
    logger.storeRecord(cfgrecord::etherCatType(0), recordframe::toBytes(master));
    Window w;
    w.window->show();
    w.connectTo(address(250)); // logging kept: the page is disabled
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    letTheLinkSettle();
    selectPage(w, QStringLiteral("EtherCAT"));
    QWidget* page = nullptr;
    for (const QString& name : w.visiblePages())
        page = w.page(name);
    ASSERT_NE(page, nullptr);
    auto* view = page->findChild<QTableView*>(QStringLiteral("tableView_ecat_signals"));
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<Model_EtherCAT_Signals*>(view->model());
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->rowCount(), 1) << "the simulated logger's EtherCAT master has no signals";
    for (bool stale : {false, true}) {
        model->set_live_values_stale(stale);
        for (bool enabled : {true, false}) {
            view->setEnabled(enabled);
            const QPalette palette = view->palette();
            const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column : {int(Model_EtherCAT_Signals::COL_RAW), int(Model_EtherCAT_Signals::COL_CALC)}) {
                    const QModelIndex cell = model->index(row, column);
                    const QVariant background = cell.data(Qt::BackgroundRole);
                    const QColor back =
                        background.isValid() ? background.value<QColor>() : palette.color(group, QPalette::Base);
                    const QVariant foreground = cell.data(Qt::ForegroundRole);
                    const QColor text =
                        foreground.isValid() ? foreground.value<QColor>() : palette.color(group, QPalette::Text);
                    EXPECT_GE(contrast(text, back), 4.5)
                        << "row " << row << " column " << column << " stale " << stale << " enabled " << enabled;
                }
            }
        }
    }
}
