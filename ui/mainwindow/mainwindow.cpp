// Construction, wiring and end of the main window.
#include "mainwindow.h"

#include "appcontroller.h"
#include "compactbuttonrow.h"
#include "dialogcmdwindow.h"
#include "elidinglabel.h"
#include "linkwaitdialog.h"
#include "logger_data_handler_class.h"
#include "ui_mainwindow.h"
#include "uiresources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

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
    : QMainWindow(parent, Qt::WindowFlags()), AppComponentBaseClass(controller, name), ui(new Ui::MainWindow),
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
        ConversionGlobal::OutputFormat format;
    };
    static const Target targets[] = {{"to BLF", ConversionGlobal::BLF},
                                     {"to MDF4", ConversionGlobal::MDF4},
                                     {"to ASC", ConversionGlobal::ASC},
                                     {"to compressed ASC", ConversionGlobal::ASC_ZIP}};
    for (const Target& t : targets) {
        QAction* action = menu->addAction(QString::fromLatin1(t.text));
        const ConversionGlobal::OutputFormat format = t.format;
        connect(action, &QAction::triggered, this, [this, format] { startConversion(format); });
    }
    ui->toolButton_conversion->setMenu(menu);
    ui->toolButton_conversion->setPopupMode(QToolButton::InstantPopup);

    // While the logger records, the pages are locked: the window says why, and how to edit.
    auto* locked = new ElidingLabel(this);
    locked->setText(QStringLiteral("The logger records: its configuration cannot be edited. To edit it, "
                                   "disconnect and connect again, answering \"Stop/Disable logging?\" "
                                   "with Yes."));
    locked->setObjectName(QStringLiteral("label_locked_while_recording"));
    locked->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    locked->setVisible(false);
    ui->statusBar->addWidget(locked, 1);

    // A small screen: the configuration buttons and "Show Debug" give up their texts before the row leaves
    // the window (the pages scroll in their area).
    button_row = new CompactButtonRow(ui->centralWidget, ui->horizontalLayout_4,
                                      {ui->pushButton_new_empty_configuration, ui->pushButton_open_configuration,
                                       ui->pushButton_save_configuration, ui->pushButton_save_as_configuration,
                                       ui->pushButton_show_cmd_debug});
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

    logger_data_handler = makeRegistered<Logger_Data_Handler_Class>(QStringLiteral("Logger_Data_Handler_Class"));
    // Every wait for the logger from here on shows itself, with Cancel, once it takes longer than a moment.
    new LinkWaitDialog(this);
    // Queued: a socket error reported while a command blocks the GUI thread is shown afterwards.
    connect(logger_data_handler, &Logger_Data_Handler_Class::signal_show_tcp_error, this, &MainWindow::show_tcp_error,
            Qt::QueuedConnection);
    connect(logger_data_handler, &Logger_Data_Handler_Class::signal_show_error_if_connected, this,
            &MainWindow::show_warning_if_logger_is_connected);

    createPages();

    // Every change of the working configuration, by a page offline or by the logger, ends in one of these.
    using F = Logger_Data_Handler_Class;
    const auto refresh = [this] { refresh_modified_state(); };
    connect(logger_data_handler, &F::signal_full_update, this, refresh);
    connect(logger_data_handler, &F::signal_update_cfg_gps, this, refresh);
    connect(logger_data_handler, &F::sigUpdCfgAgm, this, refresh);
    connect(logger_data_handler, &F::signal_update_cfg_logtrigger, this, refresh);
    connect(logger_data_handler, &F::signal_update_cfg_can, this, refresh);
    connect(logger_data_handler, &F::signal_update_cfg_ethernet, this, refresh);
    connect(logger_data_handler, &F::signal_update_cfg_rs485, this, refresh);
    connect(logger_data_handler, &F::signal_update_cfg_ethercat, this, refresh);

    connect(ui->transpmodeSwitch, &QAbstractButton::clicked, this, &MainWindow::onTranspModeSwitchClicked);

    // All pages share one cell; the tree decides which one shows. The pages keep their own margins.
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    for (QWidget* page : pagesInLayoutOrder())
        grid->addWidget(page, 0, 0);
    ui->frame_main_view->setLayout(grid);

    connect(ui->treeWidget, &QTreeWidget::itemSelectionChanged, this, &MainWindow::tree_widget_selection_changed);
    // The cog is a way to the logger's settings page besides the tree.
    connect(ui->pushButton_settings, &QPushButton::clicked, this, [this] {
        const QList<QTreeWidgetItem*> found =
            ui->treeWidget->findItems(tr("Settings"), Qt::MatchExactly | Qt::MatchRecursive, 0);
        if (!found.isEmpty())
            ui->treeWidget->setCurrentItem(found.first());
    });
    ui->treeWidget->expandAll();
    fit_tree_width();
    hideAllInterfaceViews();

    cmd_window = makeRegistered<DialogCmdWindow>(QStringLiteral("DialogCmdWindow"), logger_data_handler);
    connect(ui->pushButton_show_cmd_debug, &QPushButton::clicked, cmd_window, &QWidget::show);

    cmd_window->hide();
    ui->transpmodeSwitch->setVisible(false);
    ui->labelTranspMode->setVisible(false);

    mark_configuration_saved();
}

void MainWindow::fit_tree_width()
{
    // As wide as its longest entry and no wider: on a small screen every pixel it keeps goes to the pages.
    QTreeWidget* tree = ui->treeWidget;
    // "Datalogger" is the one top entry and always open: its branch mark would only cost a step of indent.
    tree->setRootIsDecorated(false);
    tree->setIndentation(16);
    QHeaderView* header = tree->header();
    const bool stretch = header->stretchLastSection();
    header->setStretchLastSection(false);
    tree->resizeColumnToContents(0);
    const int content = header->sectionSize(0);
    header->setStretchLastSection(stretch);
    if (content > 0)
        tree->setFixedWidth(content + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width());
}

bool MainWindow::buttonRowCompact() const
{
    return button_row->isCompact();
}

MainWindow::~MainWindow()
{
    // A failed save at exit has nobody to tell.
    usr_settings.Save(settingsFilePath());
    delete ui;
}
