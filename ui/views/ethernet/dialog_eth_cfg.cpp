/*
 * Fills three labels from the port's Ethernet record during construction and afterwards only waits
 * to be closed. The selected module decides the source: the A2L settings for XCP, the HSFZ
 * settings plus two fixed ports for HSFZ. Any other selection leaves the labels as the form
 * defines them. Later changes to the record do not reach an open window.
 */
#include "dialog_eth_cfg.h"

#include "logger_data_handler_class.h"
#include "logger_ethernet_view.h"
#include "terminalstruct.h"
#include "ui_dialogeth_cfg.h"

DialogETH_Cfg::DialogETH_Cfg(Logger_Ethernet_View* page) : QDialog(page), ui(new Ui_DialogETH_Cfg), page(page)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("ETH-%1 Configuration").arg(page->get_eth_nr()));
    // Ok goes through reject as well, because the deletion below hangs on rejected; accept would
    // leave the closed dialog alive until its page goes.
    connect(ui->buttonOk, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, &QObject::deleteLater);

    // The logger has one Ethernet record, that of port 0.
    StreamingClass_Cfg_Ethernet& r = page->get_data_handler()->terminal_struct->cfg_ethernet;
    switch (r.get_module_selection()) {
    case StreamingClass_Cfg_Ethernet::kSelectXcp: {
        const StreamingClass_A2L_CFG& cfg = r.get_a2l_module().get_a2l_cfg();
        // A transport other than UDP or TCP leaves the switch before any label is set, so the
        // three labels are filled together or not at all.
        QString protocol;
        if (cfg.get_transport() == ACTIVE_A2L_IF_XCP_O_UDP)
            protocol = QStringLiteral("XCP_UDP - ");
        else if (cfg.get_transport() == ACTIVE_A2L_IF_XCP_O_TCP)
            protocol = QStringLiteral("XCP_TCP - ");
        else
            break;
        ui->labelIpAddr->setText(cfg.get_ip_address());
        ui->labelPort->setText(QString::number(cfg.get_port()));
        ui->labelVersion->setText(protocol + cfg.get_protocol_version());
        break;
    }
    case StreamingClass_Cfg_Ethernet::kSelectHsfz: {
        const StreamingClass_Cfg_Ethernet_HSFZ& hsfz = r.get_hsfz_cfg();
        ui->labelIpAddr->setText(hsfz.get_ip_address());
        ui->labelPort->setText(QStringLiteral("DAQ: %1 TCP: %2 Discovery: %3")
                                   .arg(hsfz.get_port())
                                   .arg(HsfzTcpPort)
                                   .arg(HsfzDiscoveryPort));
        ui->labelVersion->setText(QStringLiteral("OEM Tunneling (UDP Discovery / TCP CMD / UDP DAQ) 2021.12"));
        break;
    }
    default:
        break;
    }
}

DialogETH_Cfg::~DialogETH_Cfg()
{
    delete ui;
}

void DialogETH_Cfg::on_DialogETH_Cfg_rejected()
{
    // Qt deletes an object once however often deleteLater is called, so this slot and the
    // constructor's connection may both run.
    deleteLater();
}
