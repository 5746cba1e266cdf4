// The pages of the main window: making and registering them, their stacking order, and which tree entry
// shows which page. A page of a family in ui/views/ is made by exactly one line of createPages().
#include "mainwindow.h"

#include "dialogaimmodules.h"
#include "dialogcan_cfg.h"
#include "logger_agm_view.h"
#include "logger_can_view.h"
#include "logger_ethercat_view.h"
#include "logger_ethernet_view.h"
#include "logger_gps_view.h"
#include "logger_lte_view.h"
#include "logger_main_view.h"
#include "logger_rs485_view.h"
#include "loggersettingsview.h"
#include "module_aim_messreaeder.h"

namespace {

// The number after `prefix` when it is a decimal in [0, count); -1 otherwise.
int channelNumber(const QString& text, const QString& prefix, int count)
{
    if (!text.startsWith(prefix))
        return -1;
    const QString rest = text.mid(prefix.size());
    bool ok = false;
    const int n = rest.toInt(&ok, 10);
    // toInt() alone would take a sign or leading blank, so "CAN-+3" is refused here by its first
    // character; the empty check comes before at(0).
    if (!ok || rest.isEmpty() || !rest.at(0).isDigit())
        return -1;
    // With a count of 12, "CAN-11" gives 11 and "CAN-12" gives -1, so callers can index a page
    // array with any result that is not negative.
    return n >= 0 && n < count ? n : -1;
}

} // namespace

// Fills the page pointers that pagesInLayoutOrder() and pageForItemText() hand out. It has to run
// before the first page switch, because hideAllInterfaceViews() calls hide() on each pointer
// without a null check.
void MainWindow::createPages()
{
    Logger_Data_Handler_Class* const f = logger_data_handler;
    // The CAN configuration dialog's module button opens the AIM module list of its page.
    DialogCAN_Cfg::set_aim_modules_opener(&DialogAimModules::open_for);
    logger_main_view = makeRegistered<Logger_Main_View>(QStringLiteral("Logger_Main_View"), f, &usr_settings);
    connect(logger_main_view, &Logger_Main_View::signal_start_dialog_tcp_file_transfer, this,
            &MainWindow::start_dialog_file_download);
    logger_settings_view = makeRegistered<LoggerSettingsView>(QStringLiteral("Logger_Settings_View"), f);
    logger_gps_view = makeRegistered<Logger_gps_view>(QStringLiteral("Logger_Gps_View"), f);
    logger_agm_view = makeRegistered<Logger_AGM_View>(QStringLiteral("Logger_Agm_View"), f);
    logger_lte_view = makeRegistered<Logger_LTE_view>(QStringLiteral("Logger_LTE_View"), f);
    logger_ethercat_view = makeRegistered<Logger_EtherCAT_View>(QStringLiteral("Logger_EtherCAT_View"), f, 0);
    // Works on the tree, not on the pages: it hides the "AIM(8/16-DMS)" entry, for which
    // pageForItemText() has no page.
    hide_module_items();
    module_aim_messreaeder = makeRegistered<Module_AIM_Messreaeder>(QStringLiteral("Module_AIM_Messreaeder"), f);
    // n is the array index, the suffix of the registered name and the page's channel argument at
    // once. The bound must match the count given to channelNumber() in pageForItemText(), here 12
    // and for RS485 10.
    for (int n = 0; n < 12; ++n)
        logger_can_view[n] = makeRegistered<Logger_CAN_View>(QStringLiteral("Logger_CAN_View_%1").arg(n), f, n);
    for (int n = 0; n < 10; ++n)
        logger_rs485_view[n] = makeRegistered<Logger_RS485_View>(QStringLiteral("Logger_RS485_View_%1").arg(n), f, n);
    logger_ethernet_view = makeRegistered<Logger_Ethernet_View>(QStringLiteral("Logger_Ethernet_View_%1").arg(0), f, 0);
}

// Gives 30 pages: 5 single ones, 12 CAN, 10 RS485 and 3 more. hideAllInterfaceViews() walks this
// list too, so a page missing here would stay visible when another is chosen.
std::vector<QWidget*> MainWindow::pagesInLayoutOrder() const
{
    std::vector<QWidget*> pages{logger_main_view, logger_settings_view, logger_gps_view, logger_agm_view,
                                logger_lte_view};
    pages.insert(pages.end(), std::begin(logger_can_view), std::end(logger_can_view));
    pages.insert(pages.end(), std::begin(logger_rs485_view), std::end(logger_rs485_view));
    pages.push_back(logger_ethernet_view);
    pages.push_back(module_aim_messreaeder);
    pages.push_back(logger_ethercat_view);
    return pages;
}

// Matches the whole text, case included. The caller has already hidden every page, so a null
// result leaves the page area empty.
QWidget* MainWindow::pageForItemText(const QString& text) const
{
    if (text == QLatin1String("Datalogger"))
        return logger_main_view;
    if (text == QLatin1String("Settings"))
        return logger_settings_view;
    int n = channelNumber(text, QStringLiteral("CAN-"), 12);
    if (n >= 0)
        return logger_can_view[n];
    n = channelNumber(text, QStringLiteral("RS485-"), 10);
    if (n >= 0)
        return logger_rs485_view[n];
    // A count of 1 lets only number 0 through, as there is a single Ethernet page.
    if (channelNumber(text, QStringLiteral("Ethernet-"), 1) == 0)
        return logger_ethernet_view;
    if (text == QLatin1String("EtherCAT"))
        return logger_ethercat_view;
    if (text == QLatin1String("GPS"))
        return logger_gps_view;
    if (text == QLatin1String("Accel/Gyro/Mag"))
        return logger_agm_view;
    if (text == QLatin1String("LTE"))
        return logger_lte_view;
    if (text == QLatin1String("AIM(Wheel-Sensor)"))
        return module_aim_messreaeder;
    return nullptr;
}
