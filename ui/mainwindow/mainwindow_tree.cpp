// The interface tree and the switching between pages.
#include "logger_data_handler_class.h"
#include "logger_lte_view.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QDebug>
#include <QTreeWidgetItem>

namespace {

// Enables the numbered children of a group ("CAN-0", ...) below `available`, disables the rest; a group
// with none available is disabled as a whole.
void enableNumberedChildren(QTreeWidgetItem* group, const QString& prefix, int available)
{
    if (available == 0) {
        group->setDisabled(true);
        return;
    }
    group->setDisabled(false);
    for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem* child = group->child(i);
        if (child->text(0) == prefix + QString::number(i))
            child->setDisabled(i >= available);
    }
}

} // namespace

void MainWindow::hideAllInterfaceViews()
{
    for (QWidget* page : pagesInLayoutOrder())
        page->hide();
}

void MainWindow::tree_widget_selection_changed()
{
    QTreeWidgetItem* item = ui->treeWidget->currentItem();
    if (!item)
        return;
    const QString text = item->text(ui->treeWidget->currentColumn() < 0 ? 0 : ui->treeWidget->currentColumn());
    qDebug() << "current = " << text << "  whatsthis" << item->whatsThis(0);
    static const QStringList groups{QStringLiteral("Interfaces"), QStringLiteral("Modules"), QStringLiteral("CAN"),
                                    QStringLiteral("RS485"), QStringLiteral("Ethernet")};
    if (groups.contains(text))
        return;
    hideAllInterfaceViews();
    // By name, so that a page with a show() slot of its own (the logging page refills its event folders,
    // the LTE page reads the modem settings) gets that one.
    if (QWidget* page = pageForItemText(text))
        QMetaObject::invokeMethod(page, "show", Qt::DirectConnection);
}

QTreeWidgetItem* MainWindow::findDataloggerItem() const
{
    const auto found = ui->treeWidget->findItems(QStringLiteral("Datalogger"), Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
}

void MainWindow::update_interface_tree(bool all)
{
    QTreeWidgetItem* root = findDataloggerItem();
    if (!root)
        return;
    if (all) {
        // After a disconnect everything is open again for offline editing, the items directly below the
        // root included (a logger without GPS, LTE or AGM had disabled them).
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* level1 = root->child(i);
            level1->setDisabled(false);
            for (int j = 0; j < level1->childCount(); ++j) {
                QTreeWidgetItem* level2 = level1->child(j);
                level2->setDisabled(false);
                for (int k = 0; k < level2->childCount(); ++k)
                    level2->child(k)->setDisabled(false);
            }
        }
        return;
    }

    ui->treeWidget->setCurrentItem(root);
    const Logger_Data_Handler_Class* f = logger_data_handler;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* item = root->child(i);
        const QString text = item->text(0);
        if (text == QLatin1String("Accel/Gyro/Mag")) {
            item->setDisabled(f->sys_cap_agm == 0);
        } else if (text == QLatin1String("GPS")) {
            item->setDisabled(f->sys_cap_gps == 0);
        } else if (text == QLatin1String("LTE")) {
            item->setDisabled(f->sys_cap_lte == 0);
        } else if (text.compare(QLatin1String("Interfaces"), Qt::CaseInsensitive) == 0) {
            for (int j = 0; j < item->childCount(); ++j) {
                QTreeWidgetItem* group = item->child(j);
                const QString g = group->text(0);
                if (g == QLatin1String("CAN"))
                    enableNumberedChildren(group, QStringLiteral("CAN-"), f->sys_cap_can_channels);
                else if (g == QLatin1String("Ethernet"))
                    group->setDisabled(f->sys_cap_automotive_eth == 0);
                else if (g == QLatin1String("EtherCAT"))
                    group->setDisabled(!(f->sys_cap_ethercat > 0));
                else if (g == QLatin1String("RS485"))
                    enableNumberedChildren(group, QStringLiteral("RS485-"), f->sys_cap_rs485_ports);
            }
        }
    }
}

void MainWindow::hide_module_items()
{
    QTreeWidgetItem* root = findDataloggerItem();
    if (!root)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* modules = root->child(i);
        if (modules->text(0).compare(QLatin1String("Modules"), Qt::CaseInsensitive) != 0)
            continue;
        for (int j = 0; j < modules->childCount(); ++j) {
            if (modules->child(j)->text(0) == QLatin1String("AIM(8/16-DMS)"))
                modules->child(j)->setHidden(true);
        }
    }
}
