/*
 * Edits a list of ID range filters in one dialog and adds entries through a second one. The list
 * dialog works on a model built from a copy of the record's filters; Ok puts the list back and
 * writes the record only if the model is marked modified. The add dialog checks its entries on
 * every change of channel or ID, shows the outcome as text and enables Add to match. Both dialogs
 * share the one model, so an added range is part of the list before Ok is pressed.
 */
#include "dialogtunnelingfilter.h"

#include "logger_data_handler_class.h"
#include "logger_ethernet_view.h"
#include "model_tunneling_filter.h"
#include "oem_tunneling_defs.h"
#include "terminalstruct.h"
#include "ui_dialogtunnelingfilteraddnewui.h"
#include "ui_dialogtunnelingfilterui.h"

#include <QDebug>
#include <QHeaderView>
#include <QRegularExpressionValidator>

// The model starts from a copy, so Cancel needs no undo: the record stays untouched until Ok.
DialogTunnelingFilter::DialogTunnelingFilter(Logger_Ethernet_View* page)
    : QDialog(page), model(new ModelTunnelingFilter(page->record().get_hsfz_cfg().get_tunneling_filters_copy())),
      page(page), ui(new Ui_DialogTunnelingFilterUI)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tunneling Filter Configuration Eth-%1").arg(page->get_eth_nr()));
    ui->tableView_filters->setModel(model);
    ui->tableView_filters->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->tableView_filters->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableView_filters->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView_filters->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

DialogTunnelingFilter::~DialogTunnelingFilter()
{
    // The view lets go of the model before it goes.
    ui->tableView_filters->setModel(nullptr);
    delete model;
    delete ui;
}

void DialogTunnelingFilter::on_pushButton_filter_add_clicked()
{
    // open() returns at once, so the dialog has to live on the heap; it deletes itself after being
    // rejected.
    auto* add = new DialogTunnelingFilterAddNew(this);
    add->open();
}

void DialogTunnelingFilter::on_pushButton_filter_delete_clicked()
{
    // Single selection of whole rows gives at most one index here; with none selected, Delete does
    // nothing.
    const QModelIndexList rows = ui->tableView_filters->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    model->remove_filters(1, rows.first().row());
}

void DialogTunnelingFilter::on_pushButton_set_ok_clicked()
{
    if (model->modified) {
        StreamingClass_Cfg_Ethernet& r = page->record();
        // The record must hold the new list before the command below, which is given the whole
        // record.
        r.get_hsfz_cfg().set_tunneling_filters(model->filters);
        page->get_data_handler()->cmd_write_eth_cfg(page->get_eth_nr(), r);
    }
    close();
}

void DialogTunnelingFilter::on_pushButton_cancel_clicked()
{
    close();
}

void DialogTunnelingFilter::on_DialogTunnelingFilterUI_rejected()
{
    // On the already hidden dialog close() rejects nothing further, and deleteLater waits until
    // control is back in the event loop.
    close();
    deleteLater();
}

// Items are added in the order 0 to 6, so the combo box index doubles as the channel number. The
// other methods pass the index straight to the model and rely on this.
DialogTunnelingFilterAddNew::DialogTunnelingFilterAddNew(DialogTunnelingFilter* list)
    : QDialog(list), list(list), ui(new Ui_DialogTunnelingFilterAddNewUI)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("New Tunneling Filter?"));
    // The first item becomes current as it is added, which sets channel 0's defaults and checks them.
    for (int ch = 0; ch <= 6; ++ch)
        ui->comboBoxChannel->addItem(QString::fromLatin1(OemTunnelingDefs::oemTunnelingChTexts.lookupOr(
                                         OemTunnelingDefs::OemTunnelingCh_t(ch), "")),
                                     ch);
    // Index 0 is already current by now, so this emits no further change signal.
    ui->comboBoxChannel->setCurrentIndex(0);
}

DialogTunnelingFilterAddNew::~DialogTunnelingFilterAddNew()
{
    delete ui;
}

void DialogTunnelingFilterAddNew::on_comboBoxChannel_currentIndexChanged(int index)
{
    // Each kind of channel gets its own default range in hexadecimal, 1 to 3d or 1 to 7ff. A
    // channel of neither kind keeps the texts of the one before.
    if (ModelTunnelingFilter::is_lin(index)) {
        ui->lineEdit_fromId->setText(QStringLiteral("1"));
        ui->lineEdit_toId->setText(QStringLiteral("3d"));
    } else if (ModelTunnelingFilter::is_can(index)) {
        ui->lineEdit_fromId->setText(QStringLiteral("1"));
        ui->lineEdit_toId->setText(QStringLiteral("7ff"));
    }
    update_validators();
    // Needed even after the text changes above: between two channels of the same kind the texts
    // may stay equal and emit nothing, yet the limits and the model's answer depend on the
    // channel. It also replaces the status of a half-changed pair.
    check_input();
}

void DialogTunnelingFilterAddNew::update_validators()
{
    // Channels 0 to 3 take up to eight hexadecimal digits, the others two, each with an optional
    // "0x" or "x" in front. Unfinished input such as "0x" can still stand in the field, so
    // parse_id() has to refuse it.
    const bool can = ui->comboBoxChannel->currentIndex() < 4;
    const QRegularExpression pattern(can ? QStringLiteral("((0(x|X))|(x|X))?(\\d|[a-f]|[A-F]){1,8}")
                                         : QStringLiteral("((0(x|X))|(x|X))?(\\d|[a-f]|[A-F]){1,2}"));
    for (QLineEdit* edit : {ui->lineEdit_fromId, ui->lineEdit_toId}) {
        // The old validator goes with the new one in place.
        const QValidator* old = edit->validator();
        // The line edit does not delete a validator it is given a replacement for; without the
        // delete below, one would pile up with each channel change.
        edit->setValidator(new QRegularExpressionValidator(pattern, edit));
        delete old;
    }
}

// Reads a hexadecimal ID with or without prefix: "0x7FF" gives 2047 and "x3d" gives 61. When the
// text is refused for its length or a character, *id keeps its old value, so callers must look at
// the result first.
bool DialogTunnelingFilterAddNew::parse_id(const QString& text, uint32_t* id)
{
    QStringRef digits(&text);
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    else if (digits.startsWith(QLatin1Char('x'), Qt::CaseInsensitive))
        digits = digits.mid(1);
    // No sign and no blanks: digits only.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    // toUInt alone would be too lenient, as it takes a sign, blanks and a "0x" of its own; "x0x10"
    // would otherwise pass as 16. With at most eight digits the value fits 32 bits, up to
    // ffffffff.
    for (QChar c : digits) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    bool ok = false;
    *id = digits.toUInt(&ok, 16);
    return ok;
}

void DialogTunnelingFilterAddNew::check_input()
{
    // Runs on each edit and decides both the status text and the state of Add. The tests go from
    // parsing over order and limits to the model, which is asked only about a range that passed
    // the others.
    const int channel = ui->comboBoxChannel->currentIndex();
    const uint32_t minId = ModelTunnelingFilter::min_id(channel);
    const uint32_t maxId = ModelTunnelingFilter::max_id(channel);
    uint32_t fromId = 0;
    uint32_t toId = 0;
    const bool fromOk = parse_id(ui->lineEdit_fromId->text(), &fromId);
    const bool toOk = parse_id(ui->lineEdit_toId->text(), &toId);

    QString status;
    bool addable = false;
    if (!fromOk || !toOk) {
        // An entry that holds no number yet (empty, a bare prefix) is never read as 0.
        status = QStringLiteral(" Range is still invalid. ");
    } else {
        // A reversed range is still compared with the limits, so its text can name both problems.
        // From 10 to 5 gives the order message and, if both lie within the limits, nothing more;
        // Add stays disabled.
        bool ordered = true;
        if (toId < fromId) {
            status += QStringLiteral(" to(ID) < fro(ID) ");
            ordered = false;
        }
        const QString tooLow = QStringLiteral(" *(ID) cant be lower than 0x") + QString::number(minId, 16);
        const QString tooHigh = QStringLiteral(" *(ID) cant be higher than 0x") + QString::number(maxId, 16);
        // One end can be too low while the other is too high, so the upper limit is tested inside
        // this branch as well.
        if (fromId < minId || toId < minId) {
            status += tooLow;
            if (fromId > maxId || toId > maxId)
                status += tooHigh;
        } else if (fromId > maxId || toId > maxId) {
            status += tooHigh;
        } else if (ordered) {
            // The last argument is true here and false when Add is clicked; the answer is used
            // only for the text and the button.
            switch (list->get_model()->add_filter(uint8_t(channel), fromId, toId, true)) {
            case TUNNELING_FILTER_EXTENDED:
                status += QStringLiteral(" Filter will extend an existing filter. ");
                addable = true;
                break;
            case TUNNELING_FILTER_COVERED:
                status += QStringLiteral(" This range is already filtered. ");
                addable = true;
                break;
            case TUNNELING_FILTER_NEW:
                status += QStringLiteral(" New filter. ");
                addable = true;
                break;
            case TUNNELING_FILTER_INVALID:
                status += QStringLiteral(" Range is still invalid. ");
                break;
            }
        }
    }
    // addable starts false and is set only by the extended, covered and new outcomes, so every
    // other path disables Add.
    ui->pushButton_filter_add->setEnabled(addable);
    if (status.isEmpty())
        status = QStringLiteral("-");
    ui->filterStatusNfoLabel->setText(status);
    qDebug().nospace() << "toId: " << toId << "|fromId: " << fromId << "|dlMin: " << minId << "|dlMax: " << maxId
                       << "|";
}

void DialogTunnelingFilterAddNew::on_lineEdit_fromId_textChanged(const QString&)
{
    // textChanged also fires for setText, so the defaults set on a channel change come through
    // here as well as typed input.
    check_input();
}

void DialogTunnelingFilterAddNew::on_lineEdit_toId_textChanged(const QString&)
{
    check_input();
}

void DialogTunnelingFilterAddNew::on_pushButton_filter_add_clicked()
{
    // The texts are parsed afresh because check_input() keeps no numbers. The channel's limits are
    // tested there, not here.
    uint32_t fromId = 0;
    uint32_t toId = 0;
    // Add is enabled only for a checked range; the check is repeated so that nothing else gets in.
    if (parse_id(ui->lineEdit_fromId->text(), &fromId) && parse_id(ui->lineEdit_toId->text(), &toId) && fromId <= toId)
        list->get_model()->add_filter(uint8_t(ui->comboBoxChannel->currentIndex()), fromId, toId, false);
    close();
}

void DialogTunnelingFilterAddNew::on_pushButton_filter_cancel_clicked()
{
    close();
}

void DialogTunnelingFilterAddNew::on_DialogTunnelingFilterAddNewUI_rejected()
{
    close();
    deleteLater();
}
