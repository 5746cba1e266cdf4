/*
 * Edits two port masks through two rows of four check boxes. The constructor reads the masks from
 * the page's record, keeps them for comparison and sets the boxes. Each click rebuilds both masks
 * from the boxes and shows them as hexadecimal text. Only Ok touches the record, and only after a
 * change.
 */
#include "dialogmirroringfilter.h"

#include "logger_data_handler_class.h"
#include "logger_ethernet_view.h"
#include "terminalstruct.h"
#include "ui_dialogmirroringfilterui.h"

namespace {

using Boxes = QCheckBox* [4];

// Box i gives bit i: with boxes 0 and 2 checked the mask is 1 | 4 = 5.
uint8_t mask_from(const Boxes& boxes)
{
    uint8_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (boxes[i]->isChecked())
            mask |= uint8_t(1u << i);
    return mask;
}

} // namespace

DialogMirroringFilter::DialogMirroringFilter(Logger_Ethernet_View* page)
    : QDialog(page), page(page), ui(new Ui_DialogMirroringFilterUI)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Mirroring Filter Configuration Eth-%1").arg(page->get_eth_nr()));
    const StreamingClass_Cfg_Ethernet_HSFZ& hsfz = page->record().get_hsfz_cfg();
    egressAtOpening = hsfz.get_mirroring_egress_mask();
    ingressAtOpening = hsfz.get_mirroring_ingress_mask();
    // The labels show the stored masks in full, while the boxes below cover bits 0 to 3 only.
    ui->labelCurrIngr->setText(mask_text(ingressAtOpening));
    ui->labelCurrEgr->setText(mask_text(egressAtOpening));

    // The box order fixes the bit order and must match ingress_from_boxes() and
    // egress_from_boxes(), or an untouched dialog would read back other masks than it was given.
    const Boxes ingress = {ui->checkBox, ui->checkBox_2, ui->checkBox_3, ui->checkBox_4};
    const Boxes egress = {ui->checkBox_5, ui->checkBox_6, ui->checkBox_7, ui->checkBox_8};
    for (int i = 0; i < 4; ++i) {
        ingress[i]->setChecked(ingressAtOpening & (1u << i));
        egress[i]->setChecked(egressAtOpening & (1u << i));
    }
    // Connected after the boxes are set, so that building the dialog runs no handler.
    for (const Boxes* side : {&ingress, &egress})
        for (QCheckBox* box : *side)
            connect(box, &QCheckBox::clicked, this, &DialogMirroringFilter::update_selected_filter);
}

DialogMirroringFilter::~DialogMirroringFilter()
{
    delete ui;
}

QString DialogMirroringFilter::mask_text(uint8_t mask)
{
    // Pads to two digits, then raises the letters: 10 becomes "0a" and then "0A".
    return QStringLiteral("%1").arg(mask, 2, 16, QLatin1Char('0')).toUpper();
}

uint8_t DialogMirroringFilter::ingress_from_boxes() const
{
    const Boxes boxes = {ui->checkBox, ui->checkBox_2, ui->checkBox_3, ui->checkBox_4};
    return mask_from(boxes);
}

uint8_t DialogMirroringFilter::egress_from_boxes() const
{
    const Boxes boxes = {ui->checkBox_5, ui->checkBox_6, ui->checkBox_7, ui->checkBox_8};
    return mask_from(boxes);
}

void DialogMirroringFilter::update_selected_filter(bool)
{
    ui->labelCurrIngr->setText(mask_text(ingress_from_boxes()));
    ui->labelCurrEgr->setText(mask_text(egress_from_boxes()));
}

void DialogMirroringFilter::on_pushButton_set_ok_clicked()
{
    const uint8_t ingress = ingress_from_boxes();
    const uint8_t egress = egress_from_boxes();
    // Both masks are set before the single write, so one command carries the two together.
    if (egress != egressAtOpening || ingress != ingressAtOpening) {
        StreamingClass_Cfg_Ethernet& r = page->record();
        r.get_hsfz_cfg().set_mirroring_egress_mask(egress);
        r.get_hsfz_cfg().set_mirroring_ingress_mask(ingress);
        page->get_data_handler()->cmd_write_eth_cfg(page->get_eth_nr(), r);
    }
    close();
}

void DialogMirroringFilter::on_pushButton_cancel_clicked()
{
    close();
}

void DialogMirroringFilter::on_DialogMirroringFilterUI_rejected()
{
    // The dialog is already hidden when rejected arrives, so close() does not reject again. The
    // deletion waits for the event loop, which lets running handlers finish.
    close();
    deleteLater();
}
