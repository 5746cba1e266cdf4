/*
 * Shows running info records in two windows of the same build, one for tunnelling and one for
 * sniffing. Each dialog holds its model as a member and gives it to its table view at
 * construction. Other code reaches the model through model(), and Clear empties it, while Close
 * leaves its records alone.
 */
#include "dialog_status_nfo.h"

#include "logger_ethernet_view.h"
#include "ui_dialogsniffingstaui.h"
#include "ui_dialogtunnelingstaui.h"

#include <QHeaderView>

namespace {

// Column 0 is 150 pixels wide, the text column takes the rest, and a multi-line text makes a tall row.
void setUpTable(QTableView* table, QAbstractItemModel* model)
{
    // The model goes in first because the header sections addressed below come from its columns.
    table->setModel(model);
    table->setColumnWidth(0, 150);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

} // namespace

DialogTunnelingNfo::DialogTunnelingNfo(Logger_Ethernet_View* page)
    : QDialog(page), page(page), ui(new Ui_DialogTunnelingStaUI)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tunneling Info View Eth-%1").arg(page->get_eth_nr()));
    setUpTable(ui->tableView_Msgs, &nfoModel);
}

DialogTunnelingNfo::~DialogTunnelingNfo()
{
    // Frees only the form's holder of pointers; the widgets are children of the dialog. The table
    // view therefore outlives nfoModel for a moment, which Qt handles: a view lets go of a model
    // that is destroyed.
    delete ui;
}

QTableView* DialogTunnelingNfo::table() const
{
    return ui->tableView_Msgs;
}

void DialogTunnelingNfo::on_pushButton_clear_clicked()
{
    nfoModel.clear_list();
}

void DialogTunnelingNfo::on_pushButton_close_clicked()
{
    close();
}

DialogSniffingNfo::DialogSniffingNfo(Logger_Ethernet_View* page, const QString& title)
    : QDialog(page), page(page), ui(new Ui_DialogSniffingStaUI)
{
    ui->setupUi(this);
    setWindowTitle(title);
    setUpTable(ui->tableView_Msgs, &nfoModel);
}

DialogSniffingNfo::~DialogSniffingNfo()
{
    delete ui;
}

QTableView* DialogSniffingNfo::table() const
{
    return ui->tableView_Msgs;
}

void DialogSniffingNfo::on_pushButton_clear_clicked()
{
    nfoModel.clear_list();
}

void DialogSniffingNfo::on_pushButton_close_clicked()
{
    close();
}
