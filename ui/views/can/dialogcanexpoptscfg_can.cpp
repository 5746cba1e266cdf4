// The CAN constructor of the export naming dialog: the record is the CAN record of the page's channel.
#include "dialogcanexpoptscfg.h"

#include "logger_can_view.h"
#include "logger_data_handler_class.h"
#include "terminalstruct.h"

namespace {

// Holds nothing but the page pointer. Every getter and setter looks the record up again through
// the page, so the dialog works on the current configuration and setters change it in place,
// before anything is sent.
class CanNaming : public DialogCanExpOptsCfg::Target {
public:
    explicit CanNaming(Logger_CAN_View* page) : page(page) {}

    int number() const override { return page->get_can_nr(); }
    quint8 export_options() const override { return record().get_export_options(); }
    QString custom_name() const override { return record().get_ch_group_custom_name(); }
    void set_export_options(quint8 options) override { record().set_export_options(options); }
    void set_custom_name(const QString& name) override { record().set_ch_group_custom_name(name); }
    void send() override
    {
        // Both calls read the record, so the new options and name must be set beforehand.
        page->get_data_handler()->cmd_write_can_cfg(page->get_can_nr(), record());
        page->update_channel_title();
    }

private:
    StreamingClass_Cfg_CAN& record() const
    {
        return page->get_data_handler()->terminal_struct->cfg_can[size_t(page->get_can_nr())];
    }

    Logger_CAN_View* page;
};

} // namespace

DialogCanExpOptsCfg::DialogCanExpOptsCfg(Logger_CAN_View* page)
    : DialogCanExpOptsCfg(page, KindCan, std::make_unique<CanNaming>(page))
{
    // The target already exists here, built by the delegated constructor; init() comes last
    // because it fills the form from it.
    can_page = page;
    init();
}
