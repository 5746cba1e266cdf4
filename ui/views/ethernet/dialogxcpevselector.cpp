/*
 * Fills the XCP event selector's form and puts the port number in its title; the destructor
 * deletes the form object, which has no Qt parent to do so.
 */
#include "dialogxcpevselector.h"

#include "logger_ethernet_view.h"
#include "ui_dialogxcpevselectorui.h"

DialogXcpEvSelector::DialogXcpEvSelector(Logger_Ethernet_View* page)
    : QDialog(page), page(page), ui(new Ui_DialogXcpEvSelectorUI)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("XCP Event Selection ETH-%1").arg(page->get_eth_nr()));
}

DialogXcpEvSelector::~DialogXcpEvSelector()
{
    delete ui;
}

void DialogXcpEvSelector::on_pushButton_set_ok_clicked() {}

void DialogXcpEvSelector::on_pushButton_cancel_clicked()
{
    close();
}
