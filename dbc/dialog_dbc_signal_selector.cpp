/*
 * Lets a user tick DBC signals and hands copies of the ticked ones to whoever listens, as long as
 * the CAN filters they need still fit. Ticks live as a flag in the dialog's own signal records:
 * the model edits them, the proxy filters and sorts the view, and calc_signals_to_load reads them
 * back. Each change of the model's data leads to a recount of filters, which sets the remaining
 * number and the load button. Loading collects the signals again, checks them, emits the copies
 * and closes the dialog.
 */
#include "dialog_dbc_signal_selector.h"

#include "can_acceptance_filters.h"
#include "elidedtooltips.h"
#include "filtermodell_dbc_signals.h"
#include "model_dbc_signals.h"
#include "prompter.h"
#include "streamingclass_cfg_can.h"
#include "ui_dialog_dbc_signal_selector.h"

#include <QHash>
#include <QHeaderView>
#include <QMetaMethod>

#include <vector>

namespace {

constexpr int kColumnRecord = 0;
constexpr int kColumnName = 2;
constexpr int kColumnDescription = 4;

} // namespace

Dialog_DBC_Signal_Selector::Dialog_DBC_Signal_Selector(QWidget* parent, StreamingClass_Cfg_CAN* channel,
                                                       QList<StreamingClass_DBC_Signal*>* dbcSignals)
    : QDialog(parent), ui(new Ui_Dialog_DBC_Signal_Selector), channel(channel)
{
    // For queued connections and signal spies on signal_load_selected_dbc_signals.
    qRegisterMetaType<QList<StreamingClass_DBC_Signal*>*>();
    // A null list gives an empty table, and null entries are dropped here, so the later loops use
    // each pointer without a check.
    if (dbcSignals) {
        dbc_signals.reserve(dbcSignals->size());
        for (const StreamingClass_DBC_Signal* s : qAsConst(*dbcSignals)) {
            if (s)
                dbc_signals.append(new StreamingClass_DBC_Signal(*s));
        }
    }

    // The on_... slots have no connect call below: setupUi connects them by object name and signal
    // name, so renaming a slot or its widget silently cuts the connection.
    ui->setupUi(this);

    model = new Model_DBC_Signals(this, &dbc_signals, Model_DBC_Signals::kModeSelection);
    if (channel)
        model->set_reference_list(&channel->dbc_signals);

    proxy = new FilterModell_DBC_Signals(this);
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setSourceModel(model);
    QTableView* table = ui->tableView_dbc_signals;
    table->setModel(proxy);
    showElidedTextAsToolTip(table);

    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(true);
    const int widths[] = {100, 110, 220, 80};
    for (int column = 0; column < 4; ++column)
        table->setColumnWidth(column, widths[column]);
    // The indicator first, so that switching sorting on sorts once, by Name.
    header->setSortIndicator(kColumnName, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    table->sortByColumn(kColumnName, Qt::AscendingOrder);
    // Sorting stays off between sorts, so a header click sorts nothing by itself and only reaches
    // set_sorting_column, which can refuse a column.
    table->setSortingEnabled(false);

    connect(header, &QHeaderView::sectionClicked, this, &Dialog_DBC_Signal_Selector::set_sorting_column);
    connect(model, &QAbstractItemModel::dataChanged, this, &Dialog_DBC_Signal_Selector::dbc_model_data_changed);
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pushButton_load, &QPushButton::clicked, this, &Dialog_DBC_Signal_Selector::load_selected);
    // Since closing ends in deleteLater, the dialog must be created with new, never on the stack.
    connect(this, &QDialog::rejected, this, &QObject::deleteLater);
    connect(ui->radioButton_filter_name, &QRadioButton::clicked, this, &Dialog_DBC_Signal_Selector::refresh_filter);
    connect(ui->radioButton_filter_description, &QRadioButton::clicked, this,
            &Dialog_DBC_Signal_Selector::refresh_filter);
    connect(ui->checkBox_filter_selections, &QCheckBox::clicked, this, &Dialog_DBC_Signal_Selector::refresh_filter);

    // Without a channel the base list stays empty and the whole limit is left to the ticked
    // signals.
    if (channel)
        base_filters = channel->get_combined_filter_list(false);
    show_remaining_filters();
}

Dialog_DBC_Signal_Selector::~Dialog_DBC_Signal_Selector()
{
    // The view and the models go before the signals they show.
    ui->tableView_dbc_signals->setModel(nullptr);
    // Deleting a child object also takes it off its parent's list, so the dialog's base class does
    // not delete it a second time.
    delete proxy;
    delete model;
    qDeleteAll(dbc_signals);
    delete ui;
}

QString Dialog_DBC_Signal_Selector::calc_signals_to_load(QList<StreamingClass_DBC_Signal*>* out, int* count)
{
    QString error;
    if (!out) {
        if (count)
            *count = 0;
        return error;
    }
    out->clear();
    int ticked = 0;
    std::vector<quint32> multiplexedIds; // one entry per ticked multiplexed signal
    for (StreamingClass_DBC_Signal* s : qAsConst(dbc_signals)) {
        if ((s->flags & StreamingClass_DBC_Signal::kFlagRecord) == 0)
            continue;
        ++ticked;
        out->append(s);
        if (s->muxType == DBC_MUX_MULTIPLEXED)
            multiplexedIds.push_back(s->msgId);
    }
    if (!multiplexedIds.empty()) {
        // The switch is looked for among all signals, ticked or not, in one pass instead of one
        // search per multiplexed signal.
        QHash<quint32, StreamingClass_DBC_Signal*> switchOf; // the first switch of each message
        for (StreamingClass_DBC_Signal* s : qAsConst(dbc_signals)) {
            if (s->muxType == DBC_MUX_SWITCH && !switchOf.contains(s->msgId))
                switchOf.insert(s->msgId, s);
        }
        // The switch is added once per entry: two ticked multiplexed signals m1 and m2 of one
        // message give m1, m2, switch, switch, with a count of 2. A receiver must expect such
        // repeats.
        for (const quint32 id : multiplexedIds) {
            StreamingClass_DBC_Signal* multiplexor = switchOf.value(id);
            if (!multiplexor) {
                error = QStringLiteral("No Multiplexor found within Msg.ID %1.")
                            .arg(QString::number(id, 16).toUpper().rightJustified(8, QLatin1Char('0')));
                // The first message without a switch ends the loop, so out then holds all ticked
                // signals but perhaps not all switches.
                break;
            }
            out->append(multiplexor);
        }
    }
    if (count)
        *count = ticked;
    return error;
}

int Dialog_DBC_Signal_Selector::calculate_total_needed_filter_cnt()
{
    QList<StreamingClass_DBC_Signal*> toLoad;
    // The error text is dropped here; load_selected reports it when the user tries to load.
    calc_signals_to_load(&toLoad, nullptr);
    return merge_filter_lists(base_filters, create_filters_for_dbc_signals(toLoad, false)).size();
}

void Dialog_DBC_Signal_Selector::show_remaining_filters()
{
    // With 128 filters needed, 0 remain and loading is still allowed; with 130 the label shows -2
    // in red and the button is disabled.
    const int remaining = kFilterLimit - calculate_total_needed_filter_cnt();
    QLabel* label = ui->label_remaining_can_filters;
    label->setText(QString::number(remaining));
    ui->pushButton_load->setEnabled(remaining >= 0);
    const QString style =
        remaining < 0 ? QStringLiteral("QLabel { color : red; }") : QStringLiteral("QLabel { color : black; }");
    // Setting a style sheet makes Qt restyle the label, so it is done only when the colour
    // changes.
    if (label->styleSheet().compare(style, Qt::CaseInsensitive) != 0)
        label->setStyleSheet(style);
}

void Dialog_DBC_Signal_Selector::load_selected()
{
    QList<StreamingClass_DBC_Signal*> toLoad;
    int count = 0;
    const QString error = calc_signals_to_load(&toLoad, &count);
    if (count == 0) {
        prompt::information(this, QStringLiteral("No Signal selected"),
                            QStringLiteral("Please select signals for recording."));
        return;
    }
    // Checked again although the button is disabled beyond the limit, because this public slot can
    // also be called directly.
    if (calculate_total_needed_filter_cnt() > kFilterLimit) {
        prompt::information(this, QStringLiteral("Filter-Limit"),
                            QStringLiteral("Filter-Limit exceeded, please deselect DBC-Signals."));
        return;
    }
    if (!error.isEmpty()) {
        prompt::information(this, QStringLiteral("DBC-Error"), error);
        return;
    }

    auto* chosen = new QList<StreamingClass_DBC_Signal*>();
    chosen->reserve(toLoad.size());
    for (const StreamingClass_DBC_Signal* s : qAsConst(toLoad))
        chosen->append(new StreamingClass_DBC_Signal(*s));
    if (isSignalConnected(QMetaMethod::fromSignal(&Dialog_DBC_Signal_Selector::signal_load_selected_dbc_signals))) {
        // Every connected slot gets the same pointer, so only one receiver may take ownership and
        // free it.
        emit signal_load_selected_dbc_signals(chosen);
    } else {
        qDeleteAll(*chosen); // nobody to take them
        delete chosen;
    }
    // A successful load also ends as rejected, which triggers the deletion; the dialog's result
    // code therefore does not tell loading from cancelling.
    reject();
}

void Dialog_DBC_Signal_Selector::set_shown_rows(bool ticked)
{
    // Disconnected during the bulk change so that the filters are recounted once at the end, not
    // for each change the model reports. The proxy's own connection to the model stays.
    disconnect(model, &QAbstractItemModel::dataChanged, this, &Dialog_DBC_Signal_Selector::dbc_model_data_changed);
    // The rows shown now: with "selections" on, the proxy drops a row the moment it is unticked.
    const int shown = proxy->rowCount();
    std::vector<int> sourceRows;
    sourceRows.reserve(size_t(shown));
    for (int r = 0; r < shown; ++r)
        sourceRows.push_back(proxy->mapToSource(proxy->index(r, kColumnRecord)).row());
    model->set_record_flags(sourceRows, ticked);
    show_remaining_filters();
    connect(model, &QAbstractItemModel::dataChanged, this, &Dialog_DBC_Signal_Selector::dbc_model_data_changed);
}

void Dialog_DBC_Signal_Selector::on_pushButton_select_all_clicked()
{
    set_shown_rows(true);
}

void Dialog_DBC_Signal_Selector::on_pushButton_unselect_all_clicked()
{
    set_shown_rows(false);
}

void Dialog_DBC_Signal_Selector::on_lineEdit_filter_textChanged(const QString& text)
{
    const int column = ui->radioButton_filter_name->isChecked() ? kColumnName : kColumnDescription;
    proxy->set_sorting_string(column, text, ui->checkBox_filter_selections->isChecked());
}

void Dialog_DBC_Signal_Selector::refresh_filter(bool)
{
    // The buttons' state is read afresh by the slot called, so passing the unchanged text is
    // enough to apply a new filter choice.
    on_lineEdit_filter_textChanged(ui->lineEdit_filter->text());
}

void Dialog_DBC_Signal_Selector::set_sorting_column(int column)
{
    // A click on the record column leaves the present order as it is.
    if (column <= kColumnRecord)
        return;
    QTableView* table = ui->tableView_dbc_signals;
    table->setSortingEnabled(true);
    table->sortByColumn(column, table->horizontalHeader()->sortIndicatorOrder());
    table->setSortingEnabled(false);
}

void Dialog_DBC_Signal_Selector::dbc_model_data_changed(const QModelIndex&, const QModelIndex&, const QVector<int>&)
{
    show_remaining_filters();
}
