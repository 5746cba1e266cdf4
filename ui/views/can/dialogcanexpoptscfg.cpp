/*
 * Edits how the exported channel groups and signals of one CAN or ETH channel are named, and
 * previews the result. The caller constructs the dialog with a Target, which the dialog then owns,
 * and has to call init() to load the option byte and custom name. From then on the widgets hold
 * the state: a change rebuilds the preview, and only OK writes differences back to the target and
 * sends them. OK and Cancel both close the dialog, and the slot for its rejection schedules the
 * deletion.
 */
#include "dialogcanexpoptscfg.h"

#include "channelgroup_names.h"
#include "ui_dialogcan_expopts.h"

namespace {

// These are single bits of the option byte. With neither kMerged nor kCustomOnly set, the "MMD
// only" button applies; 0x05 means the merged name together with the signal name option.
constexpr quint8 kMerged = 0x01;
constexpr quint8 kCustomOnly = 0x02;
constexpr quint8 kSignalNames = 0x04;

// The names go into rich text, so they are escaped; one substitution pass shows a "%2" in a name as typed.
QString previewText(const QString& group, const QString& channel)
{
    return QStringLiteral("<html><head/><body><p>+-- %1 <br/>| +-- %2<br/>| +-- %2<br/></p></body></html>")
        .arg(group.toHtmlEscaped(), channel.toHtmlEscaped());
}

} // namespace

DialogCanExpOptsCfg::DialogCanExpOptsCfg(QWidget* page, Kind kind, std::unique_ptr<Target> target)
    : QDialog(page), ui(new Ui_DialogCAN_ExpOpts), kind(kind), target(std::move(target))
{
    // Inside this body, target means the moved-from parameter and not the member, so the target is
    // usable only from init() on.
    ui->setupUi(this);
}

DialogCanExpOptsCfg::~DialogCanExpOptsCfg()
{
    delete ui;
}

void DialogCanExpOptsCfg::init()
{
    const bool can = kind == KindCan;
    setWindowTitle(QStringLiteral("Export Option Configuration %1-%2")
                       .arg(can ? QStringLiteral("CAN") : QStringLiteral("ETH"))
                       .arg(target->number()));

    const quint8 options = target->export_options();
    uncheck_naming_buttons();
    if (!(options & (kMerged | kCustomOnly))) {
        ui->radioButton_mmd_only->setChecked(true);
    } else {
        // Both bits set reads as "Custom name only", as the conversion names it.
        if (options & kMerged)
            ui->radioButton_mmd_n_custom->setChecked(true);
        // Checked second so that it wins: for 0x03 the exclusive group drops the button checked
        // just above.
        if (options & kCustomOnly)
            ui->radioButton_custom_only->setChecked(true);
    }
    ui->checkBox_merge_sig_name_with_ch_name->setChecked(options & kSignalNames);

    if (!can) {
        ui->label_2->setText(QStringLiteral("ETH channel group custom name for MDF4 export"));
        ui->checkBox_merge_sig_name_with_ch_name->setText(
            QStringLiteral("merge channel group name with signal / measurement name (delivered from A2L)"));
        ui->label_4->setText(
            QStringLiteral("MMD - Module Meta Data - Module Name (ie. ETH_XCP) and Module-Nr (ie. 1)"));
        ui->groupBox_filters->setTitle(QStringLiteral("ETH Export Options"));
    }

    ui->lineEditChGroupCustomName->setText(target->custom_name());
    // The signals sent above may have drawn the preview before the name was in place, or not have
    // fired at all if no widget changed, so it is drawn once more at the end.
    update_preview();
}

quint8 DialogCanExpOptsCfg::collect_export_options() const
{
    // The byte is built from zero, so bits outside the three flags are not carried over from the
    // target, and a stored 0x03 comes back as 0x02.
    quint8 options = 0;
    if (ui->radioButton_mmd_n_custom->isChecked())
        options |= kMerged;
    if (ui->radioButton_custom_only->isChecked())
        options |= kCustomOnly;
    if (ui->checkBox_merge_sig_name_with_ch_name->isChecked())
        options |= kSignalNames;
    return options;
}

void DialogCanExpOptsCfg::uncheck_naming_buttons()
{
    // Exclusive buttons cannot all be unchecked while their group is exclusive.
    for (QRadioButton* b : {ui->radioButton_mmd_only, ui->radioButton_mmd_n_custom, ui->radioButton_custom_only}) {
        // setChecked sends toggled but not clicked, so the button slots do not run here.
        // Exclusivity is restored at once, so that checking one button later clears the others.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void DialogCanExpOptsCfg::update_preview()
{
    // Options and name come from the widgets, not from the target, so the preview shows a choice
    // before it is stored.
    const quint8 o = collect_export_options();
    const QString custom = ui->lineEditChGroupCustomName->text();
    const uint32_t number = uint32_t(target->number());
    const bool can = kind == KindCan;
    const QString prefix = can ? QStringLiteral("CAN") : QStringLiteral("ETH");
    const QString measurement = QStringLiteral("A2L_MEASUREMENT_NAME");

    const QString g1 =
        buildChannelGroupName(o, prefix, number, custom, can ? QStringLiteral("CCP_XCP") : QStringLiteral("XCP"));
    ui->labelCCPXCPpreview->setText(previewText(g1, channelNameFor(o, g1, measurement)));
    if (can) {
        const QString g2 = buildChannelGroupName(o, prefix, number, custom, QStringLiteral("DBC"));
        ui->labelDBCpreview->setText(previewText(g2, channelNameFor(o, g2, QStringLiteral("DBC_SIGNAL_NAME"))));
    } else {
        ui->labelDBCpreview->hide();
    }
}

void DialogCanExpOptsCfg::choose(QRadioButton* button)
{
    uncheck_naming_buttons();
    button->setChecked(true);
    update_preview();
}

void DialogCanExpOptsCfg::on_radioButton_mmd_only_clicked()
{
    choose(ui->radioButton_mmd_only);
}

void DialogCanExpOptsCfg::on_radioButton_mmd_n_custom_clicked()
{
    choose(ui->radioButton_mmd_n_custom);
}

void DialogCanExpOptsCfg::on_radioButton_custom_only_clicked()
{
    choose(ui->radioButton_custom_only);
}

void DialogCanExpOptsCfg::on_checkBox_merge_sig_name_with_ch_name_stateChanged(int)
{
    update_preview();
}

void DialogCanExpOptsCfg::on_lineEditChGroupCustomName_textChanged(const QString&)
{
    update_preview();
}

void DialogCanExpOptsCfg::on_pushButton_ok_clicked()
{
    bool changed = false;
    const quint8 options = collect_export_options();
    if (options != target->export_options()) {
        target->set_export_options(options);
        changed = true;
    }
    const QString name = ui->lineEditChGroupCustomName->text();
    if (name != target->custom_name()) {
        target->set_custom_name(name);
        changed = true;
    }
    // Both setters run before the single send(); if neither value differs, nothing is sent.
    if (changed)
        target->send();
    close();
}

void DialogCanExpOptsCfg::on_pushButton_cancel_clicked()
{
    close();
}

void DialogCanExpOptsCfg::on_DialogCAN_ExpOpts_rejected()
{
    // The dialog is already hidden when rejected() is emitted, so this close() does not reject a
    // second time.
    close();
    deleteLater();
}
