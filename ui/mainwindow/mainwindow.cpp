// Construction, wiring and end of the main window.
#include "mainwindow.h"

#include "appcontroller.h"
#include "logger_data_handler_class.h"
#include "ui_mainwindow.h"
#include "uiresources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QMenu>

AppSta_t MainWindow::transparent_return_state = APP_STA_CONN_LOG_OFF;

namespace {
const char* const kSettingsFileName = "usr_settings.ini";
QString settingsPathOverride;
} // namespace

QString MainWindow::settingsFilePath()
{
    if (!settingsPathOverride.isEmpty())
        return settingsPathOverride;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kSettingsFileName);
}

void MainWindow::setSettingsFilePath(const QString& path)
{
    settingsPathOverride = path;
}

MainWindow::MainWindow(QWidget* parent, AppController* controller, const QString& name)
    : QMainWindow(parent, Qt::WindowFlags()),
      AppComponentBaseClass(controller, name),
      ui(new Ui::MainWindow),
      usr_settings(settingsFilePath())
{
    initUiResources();
    cfg_file_name.clear();
    ui->setupUi(this);
    ui->pushButton_test_mdf_creation->setVisible(false);
    ui->pushButton_test_TEDitor->setVisible(false);

    init();

    auto* menu = new QMenu(ui->toolButton_conversion);
    struct Target {
        const char* text;
        int format;
    };
    static const Target targets[] = {{"to BLF", 2}, {"to MDF4", 1}, {"to ASC", 4}, {"to compressed ASC", 8}};
    for (const Target& t : targets) {
        QAction* action = menu->addAction(QString::fromLatin1(t.text));
        const int format = t.format;
        connect(action, &QAction::triggered, this, [this, format] { startConversion(format); });
    }
    ui->toolButton_conversion->setMenu(menu);
    ui->toolButton_conversion->setPopupMode(QToolButton::InstantPopup);
}

void MainWindow::init()
{
    if (usr_settings.ParseError() != 0)
        qDebug().noquote() << QStringLiteral("Can't load ") + settingsFilePath();

    const QString address =
        usr_settings.Get(QStringLiteral("general"), QStringLiteral("ip_address"), QStringLiteral("192.168.2.1"));
    ui->comboBox_ipAddr->addItem(QStringLiteral("192.168.1.111"));
    ui->comboBox_ipAddr->addItem(QStringLiteral("192.168.200.1"));
    ui->comboBox_ipAddr->setEditable(true);
    const int found = ui->comboBox_ipAddr->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        ui->comboBox_ipAddr->setCurrentIndex(found);
    } else {
        ui->comboBox_ipAddr->addItem(address);
        ui->comboBox_ipAddr->setCurrentIndex(ui->comboBox_ipAddr->count() - 1);
    }
    cfg_file_name.clear();

    logger_data_handler = new Logger_Data_Handler_Class(this, getController(), QStringLiteral("Logger_Data_Handler_Class"));
    logger_data_handler->registerAtController();
    // Queued: a socket error reported while a command blocks the GUI thread is shown afterwards.
    connect(logger_data_handler, &Logger_Data_Handler_Class::signal_show_tcp_error, this, &MainWindow::show_tcp_error,
            Qt::QueuedConnection);
    connect(logger_data_handler, &Logger_Data_Handler_Class::signal_show_error_if_connected, this,
            &MainWindow::show_warning_if_logger_is_connected);

    logger_main_view = makePlaceholderPage(QStringLiteral("Logger_Main_View"));
    logger_settings_view = makePlaceholderPage(QStringLiteral("Logger_Settings_View"));
    logger_gps_view = makePlaceholderPage(QStringLiteral("Logger_Gps_View"));
    logger_agm_view = makePlaceholderPage(QStringLiteral("Logger_Agm_View"));
    logger_lte_view = makePlaceholderPage(QStringLiteral("Logger_LTE_View"));
    logger_ethercat_view = makePlaceholderPage(QStringLiteral("Logger_EtherCAT_View"));
    hide_module_items();
    module_aim_messreaeder = makePlaceholderPage(QStringLiteral("Module_AIM_Messreaeder"));
    for (int n = 0; n < 12; ++n)
        logger_can_view[n] = makePlaceholderPage(QStringLiteral("Logger_CAN_View_%1").arg(n));
    for (int n = 0; n < 10; ++n)
        logger_rs485_view[n] = makePlaceholderPage(QStringLiteral("Logger_RS485_View_%1").arg(n));
    logger_ethernet_view = makePlaceholderPage(QStringLiteral("Logger_Ethernet_View_%1").arg(0));

    connect(ui->transpmodeSwitch, &QAbstractButton::clicked, this, &MainWindow::onTranspModeSwitchClicked);

    auto* grid = new QGridLayout();
    QWidget* const pages[] = {logger_main_view, logger_settings_view, logger_gps_view, logger_agm_view,
                              logger_lte_view};
    for (QWidget* page : pages)
        grid->addWidget(page, 0, 0);
    for (QWidget* page : logger_can_view)
        grid->addWidget(page, 0, 0);
    for (QWidget* page : logger_rs485_view)
        grid->addWidget(page, 0, 0);
    grid->addWidget(logger_ethernet_view, 0, 0);
    grid->addWidget(module_aim_messreaeder, 0, 0);
    grid->addWidget(logger_ethercat_view, 0, 0);
    ui->frame_main_view->setLayout(grid);

    connect(ui->treeWidget, &QTreeWidget::itemSelectionChanged, this, &MainWindow::tree_widget_selection_changed);
    ui->treeWidget->expandAll();
    hideAllInterfaceViews();

    ui->transpmodeSwitch->setVisible(false);
    ui->labelTranspMode->setVisible(false);
}

QWidget* MainWindow::makePlaceholderPage(const QString& componentName)
{
    auto* page = new QWidget(this);
    page->setObjectName(componentName);
    return page;
}

MainWindow::~MainWindow()
{
    // A failed save at exit has nobody to tell.
    usr_settings.Save(settingsFilePath());
    delete ui;
}
