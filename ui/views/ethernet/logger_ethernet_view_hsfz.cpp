// The HSFZ tab of the Ethernet page: activation, tunnelling and mirroring switches, the status windows, the two
// lists and the three live-data slots that feed them.
#include "logger_ethernet_view.h"

#include "dialogipcfg.h"
#include "dialogmirroringfilter.h"
#include "dialogtunnelingfilter.h"
#include "eth_frame_class.h"
#include "logger_data_handler_class.h"
#include "oem_tunneling_defs.h"
#include "pcap_sniffing_defs.h"
#include "pcapnfocontainer.h"
#include "terminalstruct.h"
#include "tunnelingmsg.h"
#include "tunnelinnfocontainer.h"
#include "ui_logger_ethernet_view.h"

#include <cstdlib>
#include <memory>

namespace {

// An entry handed over by the facade: a block from malloc() that the page releases, whatever it holds.
struct Entry {
    quint8* block;
    // free() accepts null, so an Entry around a null block is harmless.
    ~Entry() { std::free(block); }
};

} // namespace

// Changes only the working record and sends nothing; the callers follow it with the write command
// that suits them.
void Logger_Ethernet_View::set_hsfz_activation(uint8_t state)
{
    record().get_a2l_module().set_hsfz_activation(state);
}

void Logger_Ethernet_View::on_chkBoxActivateHsfz_clicked()
{
    set_hsfz_activation(ui->chkBoxActivateHsfz->isChecked() ? 1 : 0);
    data_handler->cmd_write_eth_cfg(port, record());
}

// The activation is set to 2 before the command goes out, so a refresh that follows finds the
// waiting state and locks the activation box. Enabling mirroring works the same way; the two
// disable handlers leave the activation as it is.
void Logger_Ethernet_View::on_pushButtonEnTun_clicked()
{
    set_hsfz_activation(2);
    data_handler->cmd_write_eth_tunneling_enabled(port, 1);
}

void Logger_Ethernet_View::on_pushButtonDisTun_clicked()
{
    data_handler->cmd_write_eth_tunneling_enabled(port, 0);
}

void Logger_Ethernet_View::on_pushButtonEnMirr_clicked()
{
    set_hsfz_activation(2);
    data_handler->cmd_write_eth_mirroring_enabled(port, 1);
}

void Logger_Ethernet_View::on_pushButtonDisMirr_clicked()
{
    data_handler->cmd_write_eth_mirroring_enabled(port, 0);
}

// Also the receiver of DialogIpCfg::ipChanged, so an address confirmed in that dialog is stored
// and sent from here.
void Logger_Ethernet_View::set_fallback_ip(const QString& address)
{
    StreamingClass_Cfg_Ethernet& r = record();
    r.get_hsfz_cfg().set_fallback_ip_address(address);
    data_handler->cmd_write_eth_cfg(port, r);
}

void Logger_Ethernet_View::on_pushButtTunnelingStatus_clicked()
{
    // The status window is a member of the page, not created per click: slotReceiveEthHSFZNfo()
    // adds to its list whether or not it is open.
    tunnelingNfoDialog.open();
}

void Logger_Ethernet_View::on_pushButtonPcapSniffingStatus_clicked()
{
    sniffingNfoDialog.open();
}

void Logger_Ethernet_View::on_pushButtonClearMsgListTun_clicked()
{
    tunnelingModel.clear_list();
}

void Logger_Ethernet_View::on_pushButtonClearMsgListMirr_clicked()
{
    packetModel.clear_list();
}

void Logger_Ethernet_View::slotReceiveTunnelingMsgs(int n, QList<TunnelingMsg*> messages)
{
    if (n != port) {
        // Handed over all the same: nobody else would release them.
        qDeleteAll(messages);
        return;
    }
    // The model takes over each message. Trimming follows the whole batch, so the table may
    // briefly exceed its limit: 590 rows plus 25 messages make 615, and the 15 oldest are then
    // removed.
    for (TunnelingMsg* m : messages)
        tunnelingModel.add_message(m);
    const int excess = tunnelingModel.rowCount() - MaxMessageRows;
    if (excess > 0)
        tunnelingModel.remove_oldest(excess);
}

// Parses one HSFZ info block, shows a status record in the label and passes each parsed record on
// to the status window's list. Blocks for another port, null blocks and blocks that yield no
// record are dropped.
void Logger_Ethernet_View::slotReceiveEthHSFZNfo(uchar n, quint8* block, uint length)
{
    // Must come before the first return: its destructor then frees the block on each way out,
    // including for another port.
    const Entry entry{block};
    if (n != port || !block)
        return;
    std::unique_ptr<TunnelinNfoContainer> nfo = getTunnelinNfo(block, length);
    if (!nfo)
        return;
    if (nfo->nfoType == OemTunnelingDefs::OEM_TUNNELING_NFO_STATUS) {
        const StreamingClass_Cfg_Ethernet_HSFZ& hsfz = record().get_hsfz_cfg();
        // A late status report must not bring back text that full_update() has cleared, so the
        // same condition applies here: with both functions off the label shows "-".
        if (hsfz.get_tunneling_enabled() || hsfz.get_mirroring_enabled())
            ui->labelTunnelingStatus->setText(QString::fromUtf8(nfo->toString()));
        else
            ui->labelTunnelingStatus->setText(QStringLiteral("-"));
    }
    // release() hands the record to the list, so nfo must not be used after this line.
    tunnelingNfoDialog.model().add_nfo(nfo.release());
}

// Sorts sniffer records by type: captured packets go to the packet table, all others to the
// sniffing status window. A status record also updates the label and the counter on its way there.
void Logger_Ethernet_View::slotReceiveEthMirroringNfo(uchar n, quint8* block, uint length)
{
    const Entry entry{block};
    if (n != port || !block)
        return;
    std::unique_ptr<PcapSniffing::PcapNfoContainer> nfo = getPcapNfo(block, length);
    if (!nfo)
        return;
    if (auto* status = dynamic_cast<PcapSniffing::PcapNfoContainerStatus*>(nfo.get())) {
        // A state without a text gives null; label and counter then stay as they are, but the
        // record still reaches the status window.
        if (const char* text = PcapSniffing::snifferStateTexts.lookup(status->snifferState)) {
            if (record().get_hsfz_cfg().get_mirroring_enabled())
                ui->labelPcapSniffSta->setText(QString::fromLatin1(text));
            ui->lcdPacketCounter->display(QString::number(status->capturedPackets));
        }
    }
    if (dynamic_cast<PcapSniffing::PcapNfoContainerPacket*>(nfo.get())) {
        // The cast is sound because the dynamic_cast above has just confirmed the type; release()
        // returns only the base pointer.
        packetModel.add_packet(static_cast<PcapSniffing::PcapNfoContainerPacket*>(nfo.release()));
        const int excess = packetModel.rowCount() - MaxMessageRows;
        if (excess > 0)
            packetModel.remove_oldest(excess);
        // Returning here keeps packets out of the status window, and nfo is already empty after
        // the release.
        return;
    }
    sniffingNfoDialog.model().add_nfo(nfo.release());
}

void Logger_Ethernet_View::on_pushButtTunnelingFallbackIp_clicked()
{
    auto* dialog = new DialogIpCfg(this, record().get_hsfz_cfg().get_fallback_ip_address(),
                                   QStringLiteral("CCP Fallback Local Link IP Address. Used only if the Discovery "
                                                  "process fails. Due to ie unconnected activation line"));
    connect(dialog, &DialogIpCfg::ipChanged, this, &Logger_Ethernet_View::set_fallback_ip);
    dialog->open();
}

void Logger_Ethernet_View::on_pushButtTunnelingFilters_clicked()
{
    auto* dialog = new DialogTunnelingFilter(this);
    dialog->open();
}

void Logger_Ethernet_View::on_pushButtMirroringFilters_clicked()
{
    auto* dialog = new DialogMirroringFilter(this);
    dialog->open();
}
