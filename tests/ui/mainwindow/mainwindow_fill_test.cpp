// Filling the pages from the logger's configuration writes nothing, to the logger or offline: the window as the
// program builds it connects to a simulated logger, every page is looked at, the window disconnects and every
// page is looked at again, and the logger received no configuration record, nor did the configuration on screen
// change. The simulated logger holds what a page cannot show (12,000 mV on RS485-0, beyond its 4,900-6,000 mV);
// seeded configurations put odd values into every record a page shows.
#include "mainwindow_support.h"

#include "config_record_types.h"
#include "streaming_frame.h"
#include "system_input.h"
#include "terminalstruct.h"
#include "terminalstruct_sample.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTreeWidgetItemIterator>

using namespace mwtest;

namespace {

// The configuration records the logger received (text commands and the configuration request left out).
std::string configurationWrites(const vkdtest::SimulatedLogger& logger)
{
    QStringList writes;
    for (int type : logger.receivedTypes())
        if (type != 1 && type != cfgrecord::TYPE_REQUEST_CONFIG)
            writes << QString::number(type);
    return writes.join(QLatin1Char(',')).toStdString();
}

// Makes every page of the tree current in turn, as the user does to look at it.
void lookAtEveryPage(Window& w)
{
    auto* tree = w.child<QTreeWidget>(QStringLiteral("treeWidget"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->isHidden())
            continue;
        tree->setCurrentItem(*it);
        QCoreApplication::processEvents();
    }
}

QByteArray shownConfiguration(const Window& w)
{
    return recordframe::toBytes(*w.window->facade()->terminal_struct);
}

// Connects (a click on Connect, the logging question answered Yes so that every page is editable), looks at every
// page, disconnects and looks again; nothing is written at any point, and the configuration on screen stays the
// logger's.
void connectLookAndDisconnect(Window& w, const vkdtest::SimulatedLogger& logger, const QHostAddress& at)
{
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    w.prompts.answers << QMessageBox::Yes;
    w.address()->setCurrentText(at.toString());
    vkdtest::systemClick(w.child<QPushButton>(QStringLiteral("pushButton_connect_disconnect")));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    EXPECT_EQ(configurationWrites(logger), "") << "written by connecting";
    const QByteArray held = shownConfiguration(w);
    lookAtEveryPage(w);
    letTheLinkSettle();
    EXPECT_EQ(configurationWrites(logger), "") << "written by looking at the pages";
    vkdtest::systemClick(w.child<QPushButton>(QStringLiteral("pushButton_connect_disconnect")));
    ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
    letTheLinkSettle();
    EXPECT_TRUE(shownConfiguration(w) == held) << "changed offline by disconnecting";
    lookAtEveryPage(w);
    EXPECT_TRUE(shownConfiguration(w) == held) << "changed offline by looking at the pages";
    EXPECT_TRUE(boxesBesidesTheQuestion(w).isEmpty())
        << boxesBesidesTheQuestion(w).join(QLatin1Char('|')).toStdString();
}

// Odd values in the fields the pages show in their controls: inside and outside every control's range, with
// more decimals than a box shows.
void putOddValues(TerminalStruct& t, QRandomGenerator& r)
{
    const auto any = [&r](int low, int high) { return low + int(r.bounded(quint32(high - low) + 1)); };
    for (StreamingClass_Cfg_RS485& port : t.cfg_rs485) {
        port.voltage_lvl = qint16(any(-32768, 32767));
        port.supply_out_enabled = quint8(any(0, 1));
        port.n5tap_cfg.enabled = quint8(any(0, 1));
        port.n5tap_cfg.mode = quint8(any(0, 5));
        port.n5tap_cfg.sample_rate = quint8(any(0, 5));
    }
    StreamingClass_Cfg_LogTrigger& trigger = t.cfg_log_trigger;
    trigger.trigger_on_signal = quint8(any(0, 2));
    trigger.input_options_enabled = quint8(any(0, 1));
    trigger.logfile_split_input = quint8(any(0, 3));
    trigger.delay_seconds = any(-100000, 100000);
    trigger.stop_if_value_lower = quint8(any(0, 1));
    trigger.signal_value = (r.generateDouble() - 0.3) * std::pow(10.0, any(-3, 9));
    trigger.can_nr = quint8(any(0, 255));
    t.cfg_event_measurement.aux_supply_control = quint8(any(0, 255));
    for (StreamingClass_Cfg_EtherCAT& master : t.cfg_ethercat) {
        master.enabled = quint8(any(0, 1));
        master.sample_rate = quint16(any(0, 65535));
    }
    t.cfg_gps.enabled = quint8(any(0, 1));
    t.cfg_agm.enabled = quint8(any(0, 1));
}

} // namespace

// The simulated logger's own configuration: RS485-0 holds 12,000 mV, which its page's box (4,900-6,000 mV)
// cannot take; the page shows it as the logger holds it and writes nothing.
TEST(Filling, ALoggerHoldingWhatAPageCannotShowIsNotWrittenTo)
{
    Logger logger(220);
    Window w(Window::AsBuilt{});
    connectLookAndDisconnect(w, logger, address(220));
    EXPECT_EQ(w.window->facade()->terminal_struct->cfg_rs485[0].voltage_lvl, 12000);
    auto* box =
        w.page(QStringLiteral("Logger_RS485_View_0"))->findChild<QSpinBox*>(QStringLiteral("spinBox_voltage_to_set"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->value(), 12000);
    EXPECT_TRUE(box->toolTip().contains(QStringLiteral("4900"))) << box->toolTip().toStdString();
}

// Seeded configurations with odd values in every record a page shows.
TEST(Filling, OddValuesInEveryRecordAreNotWrittenTo)
{
    const quint32 first = QRandomGenerator::global()->generate();
    for (quint32 seed = first; seed < first + 3; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        QRandomGenerator r(seed);
        Logger logger(221 + int(seed - first));
        TerminalStruct t(QStringLiteral("odd"));
        recordtest::populateTerminalStruct(t);
        putOddValues(t, r);
        logger.storeRecord(cfgrecord::TYPE_TERMINAL_STRUCT, recordframe::toBytes(t));
        Window w(Window::AsBuilt{});
        connectLookAndDisconnect(w, logger, logger.address());
        if (HasFailure()) {
            std::printf("failing seed: %u\n", seed);
            return;
        }
    }
}

// A whole record built from a page's controls takes what the logger holds for every control the user left alone:
// the log trigger's delay of 5,000 s (its box offers 0 to 900) stays 5,000 when the user ticks "stop if lower";
// and leaving the EtherCAT rate box, which shows the logger's 25,000 Hz (it offers 10 to 20,000), writes nothing.
TEST(Filling, ARecordBuiltFromTheControlsKeepsWhatTheUserLeftAlone)
{
    Logger logger(224);
    StreamingClass_Cfg_LogTrigger trigger;
    trigger.trigger_on_signal = 1; // the signal's options show
    trigger.delay_seconds = 5000;
    trigger.signal_value = 12.3456789;
    logger.storeRecord(cfgrecord::TYPE_LOG_TRIGGER, recordframe::toBytes(trigger));
    StreamingClass_Cfg_EtherCAT master;
    master.sample_rate = 25000;
    logger.storeRecord(cfgrecord::etherCatType(0), recordframe::toBytes(master));
    Window w(Window::AsBuilt{});
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    w.prompts.answers << QMessageBox::Yes;
    w.address()->setCurrentText(address(224).toString());
    vkdtest::systemClick(w.child<QPushButton>(QStringLiteral("pushButton_connect_disconnect")));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    letTheLinkSettle();
    logger.logger()->clear_received();

    QWidget* ethercat = w.page(QStringLiteral("Logger_EtherCAT_View"));
    ASSERT_NE(ethercat, nullptr);
    auto* rate = ethercat->findChild<QSpinBox*>(QStringLiteral("control_sampling_spinBox"));
    EXPECT_EQ(rate->value(), 25000);
    emit rate->editingFinished(); // the box loses the focus the user gave it
    letTheLinkSettle();
    EXPECT_EQ(configurationWrites(logger), "");

    ASSERT_TRUE(w.pageVisible(QStringLiteral("Logger_Main_View"))); // the page a connect shows
    auto* delay = w.child<QSpinBox>(QStringLiteral("spinBox_trigger_delay_seconds"));
    EXPECT_EQ(delay->value(), 5000);
    auto* stop = w.child<QAbstractButton>(QStringLiteral("checkBox_trigger_signal_stop_if_value_lower"));
    ASSERT_TRUE(stop->isVisible());
    stop->click();
    letTheLinkSettle();
    ASSERT_EQ(configurationWrites(logger), std::to_string(cfgrecord::TYPE_LOG_TRIGGER));
    const StreamingClass_Cfg_LogTrigger& held = w.window->facade()->terminal_struct->cfg_log_trigger;
    EXPECT_EQ(held.stop_if_value_lower, 1);
    EXPECT_EQ(held.delay_seconds, 5000);
    EXPECT_EQ(held.signal_value, 12.3456789);
}
