// The Ethernet constructor of the export naming dialog: the record is the Ethernet record of the page's port.
#include "dialogcanexpoptscfg.h"

#include "logger_data_handler_class.h"
#include "logger_ethernet_view.h"
#include "terminalstruct.h"

namespace {

// Gives the shared naming dialog access to the Ethernet record without the dialog knowing its
// type. The setters change the working record only; nothing is written out until send().
class EthernetNaming : public DialogCanExpOptsCfg::Target {
public:
    explicit EthernetNaming(Logger_Ethernet_View* page) : page(page) {}

    int number() const override { return page->get_eth_nr(); }
    quint8 export_options() const override { return record().get_export_options(); }
    QString custom_name() const override { return record().get_ch_group_custom_name(); }
    void set_export_options(quint8 options) override { record().set_export_options(options); }
    void set_custom_name(const QString& name) override { record().set_ch_group_custom_name(name); }
    // Writes the whole record, not just the naming fields, then refreshes the page's title.
    void send() override
    {
        page->get_data_handler()->cmd_write_eth_cfg(page->get_eth_nr(), record());
        page->update_channel_title();
    }

private:
    // Looked up on every call and returned by reference, so the setters reach the configuration
    // itself and no old pointer is kept.
    StreamingClass_Cfg_Ethernet& record() const { return page->get_data_handler()->terminal_struct->cfg_ethernet; }

    Logger_Ethernet_View* page;
};

} // namespace

// The delegated constructor takes ownership of the target and finishes first; init() runs last,
// once eth_page is set.
DialogCanExpOptsCfg::DialogCanExpOptsCfg(Logger_Ethernet_View* page)
    : DialogCanExpOptsCfg(page, KindEthernet, std::make_unique<EthernetNaming>(page))
{
    eth_page = page;
    init();
}
