// Construction, carry-over of the selection in force, the counters and OK.
#include "dialog_a2l_loadselector.h"

#include "can_acceptance_filters.h"
#include "elidedtooltips.h"
#include "filtermodel_a2l_signals.h"
#include "model_a2l_signals.h"
#include "prompter.h"
#include "streamingclass_a2l_module.h"
#include "streamingclass_cfg_can.h"
#include "ui_dialog_a2l_loadselector.h"

#include <QHash>
#include <QHeaderView>
#include <QTimer>

namespace {

// Indexed by the assign strategy, so the order of the texts is fixed.
const char* const kStrategyNames[] = {"No splitting", "Only byte size elements supported", "Optimize for Msg Count"};

QString strategyName(quint8 strategy)
{
    // An unknown strategy gives an empty name, and the label then reads "Assign Strategy: " with
    // nothing behind it.
    return strategy < 3 ? QString::fromLatin1(kStrategyNames[strategy]) : QString();
}

} // namespace

// The common part that both constructors below delegate to. It only sets up the form; they still
// have to store the channel or the current module and then call init_selection_dialog.
Dialog_A2L_Loadselector::Dialog_A2L_Loadselector(QWidget* parent, A2lTargetInterface kind,
                                                 StreamingClass_A2L_Module* imported)
    : QDialog(parent), m_kind(kind), m_ui(new Ui_Dialog_A2L_Loadselector), m_imported(imported)
{
    m_ui->setupUi(this);
}

Dialog_A2L_Loadselector::Dialog_A2L_Loadselector(QWidget* parent, StreamingClass_Cfg_CAN* channel,
                                                 StreamingClass_A2L_Module* imported)
    : Dialog_A2L_Loadselector(parent, A2L_TARGET_CAN, imported)
{
    // Stored before init_selection_dialog, which carries over the old selection and finds the
    // channel's module through currentModule().
    m_channel = channel;
    const quint8 mode = imported->get_a2l_cfg().daq_mode;
    const bool xcp = (mode & StreamingClass_A2L_CFG::kDaqModeXcp) != 0;
    setWindowTitle(xcp ? QStringLiteral("A2L-Signal Selection - XCP CAN")
                       : QStringLiteral("A2L-Signal Selection - CCP"));
    // Both conditions count: for CCP the label stays hidden even with the dynamic bit set.
    m_ui->labelDynDaqFreeOdts->setVisible(xcp && (mode & StreamingClass_A2L_CFG::kDaqModeDynamic));

    // The enabled state is taken over only from a module that runs CCP/XCP on CAN. Without a
    // channel, or with another transport in force, the import starts at 0.
    const StreamingClass_A2L_Module* inForce = channel ? &channel->a2l_module : nullptr;
    imported->set_enabled(
        inForce && inForce->get_a2l_cfg().transport == ACTIVE_A2L_IF_CCP_XCP_O_CAN ? inForce->get_enabled() : 0);

    init_selection_dialog();
    // init_selection_dialog has already run this once; measurements that their target list holds
    // by now are skipped, so none is added twice.
    markCurrentA2lSignalsForReload();
    // Gives the load button its first state. Later counts come only from changes in the table.
    update_remaining_filters_cnt_txt();
    updateDynDaqOdtsFreeLabel();
}

Dialog_A2L_Loadselector::Dialog_A2L_Loadselector(QWidget* parent, StreamingClass_A2L_Module* current,
                                                 StreamingClass_A2L_Module* imported)
    : Dialog_A2L_Loadselector(parent, A2L_TARGET_ETHERNET, imported)
{
    m_current = current;
    // Unlike on CAN, the enabled state of the module in force is not taken over.
    imported->set_enabled(0);
    setWindowTitle(QStringLiteral("A2L-Signal Selection - XCP Ethernet"));

    init_selection_dialog();
    const bool dynamic = (imported->get_a2l_cfg().daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic) != 0;
    m_ui->labelDynDaqFreeOdts->setVisible(dynamic);
    if (dynamic)
        updateDynDaqOdtsFreeLabel();
    // CAN acceptance filters play no part on Ethernet, so their labels go, and
    // applyTableChangeUpdate skips the filter count for this kind.
    m_ui->label_msg_filters_txt->hide();
    m_ui->label_remaining_can_filters->hide();
    markCurrentA2lSignalsForReload();
    updateDynDaqOdtsFreeLabel();
}

Dialog_A2L_Loadselector::~Dialog_A2L_Loadselector()
{
    // Qt's proxy model lets go of its source when the source is destroyed, and the view does the
    // same with the proxy, so this order leaves neither holding a dead model.
    delete m_model;
    m_model = nullptr;
    m_filter.reset();
}

void Dialog_A2L_Loadselector::init_selection_dialog()
{
    m_model = new Model_A2L_Signals(this, m_imported, Model_A2L_Signals::kModeSelection);
    // Created without a Qt parent because m_filter owns it; a parent would be a second owner.
    m_filter.reset(new FilterModel_A2L_Signals(nullptr));
    m_filter->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setSourceModel(m_model);
    QTableView* view = m_ui->tableView_a2l_signals;
    view->setModel(m_filter.get());
    showElidedTextAsToolTip(view);

    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(true);
    const int widths[] = {200, 350, 75, 75};
    // The number of columns depends on the model, and the width table covers only the first four;
    // the others get 100.
    for (int c = 0; c < m_model->columnCount(); ++c)
        view->setColumnWidth(c, c < 4 ? widths[c] : 100);

    // Sorted once; rows must not move while the user ticks.
    view->setSortingEnabled(false);
    view->sortByColumn(0, Qt::AscendingOrder);

    connect(m_model, &Model_A2L_Signals::dynDaqCountMightHaveChanged, this,
            &Dialog_A2L_Loadselector::updateDynDaqOdtsFreeLabel);
    // With the view's own sorting off, a click on the header sorts nothing by itself, so it is
    // passed to the dialog.
    connect(header, &QHeaderView::sectionClicked, this, &Dialog_A2L_Loadselector::set_sorting_column);
    connect_a2l_model_data_changed(true);
    connect(m_ui->pushButton_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->pushButton_load, &QPushButton::clicked, this, &Dialog_A2L_Loadselector::load_selected);
    // Cancel, discard_and_close and a successful load all end in reject(), so this one connection
    // frees the dialog in each case. Nobody may use the pointer once control is back in the event
    // loop.
    connect(this, &QDialog::rejected, this, &QObject::deleteLater);
    connect(m_ui->radioButton_filter_description, &QRadioButton::clicked, this,
            &Dialog_A2L_Loadselector::refresh_filter);
    connect(m_ui->radioButton_filter_name, &QRadioButton::clicked, this, &Dialog_A2L_Loadselector::refresh_filter);
    connect(m_ui->checkBox_filter_selections, &QCheckBox::clicked, this, &Dialog_A2L_Loadselector::refresh_filter);

    // Needs m_model, which it tells about a changed layout, and comes before the two counters,
    // which count what it has placed and marked.
    markCurrentA2lSignalsForReload();
    updateDynDaqOdtsFreeLabel();
    update_reload_selected_txt();

    const StreamingClass_A2L_CFG& cfg = m_imported->get_a2l_cfg();
    m_ui->label_daq_mode->setText((cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeBurst)
                                      ? QStringLiteral("DAQ-Mode: Burst")
                                      : QStringLiteral("DAQ-Mode: Alternating"));
    m_ui->label_daq_type->setText((cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic)
                                      ? QStringLiteral("DAQ-Type: Dynamic")
                                      : QStringLiteral("DAQ-Type: Static"));
    QString consistency = QStringLiteral("Consistency: Unknown");
    // If several bits are set, the first match decides, so "not guaranteed" goes before the other
    // two. The overload text below is chosen the same way.
    if (cfg.consistency & StreamingClass_A2L_CFG::kConsistencyNotGuaranteed)
        consistency = QStringLiteral("Consistency: DAQ - not guaranteed!");
    else if (cfg.consistency & StreamingClass_A2L_CFG::kConsistencyDaq)
        consistency = QStringLiteral("Consistency: DAQ");
    else if (cfg.consistency & StreamingClass_A2L_CFG::kConsistencyOdt)
        consistency = QStringLiteral("Consistency: ODT");
    m_ui->label_consistency->setText(consistency);
    QString overload = QStringLiteral("Overload: Unknown");
    if (cfg.daq_flags & StreamingClass_A2L_CFG::kDaqFlagNoOverloadIndication)
        overload = QStringLiteral("Overload: No indication");
    else if (cfg.daq_flags & StreamingClass_A2L_CFG::kDaqFlagOverloadIndicationPid)
        overload = QStringLiteral("Overload: Indication PID");
    else if (cfg.daq_flags & StreamingClass_A2L_CFG::kDaqFlagOverloadIndicationEvent)
        overload = QStringLiteral("Overload: Ind. Ev. (not supp.)");
    m_ui->label_overload->setText(overload);
}

// The module whose selection is carried over. Null means there is none, and
// markCurrentA2lSignalsForReload then does nothing.
StreamingClass_A2L_Module* Dialog_A2L_Loadselector::currentModule() const
{
    if (m_kind == A2L_TARGET_CAN)
        return m_channel ? &m_channel->a2l_module : nullptr;
    return m_current;
}

// Counted on the filter proxy, not on the model; the list is empty if the table has no DAQ
// columns.
QList<int> Dialog_A2L_Loadselector::daqColumns() const
{
    QList<int> columns;
    for (int c = Model_A2L_Signals::kFirstDaqColumn; c < m_filter->columnCount(); ++c)
        columns.append(c);
    return columns;
}

// Replays the selection in force on the imported module: it walks the old DAQ lists down to the
// measurement names, looks each name up in the import and adds what it finds to the DAQ list at
// the same position. Names that the import does not have are passed over silently.
void Dialog_A2L_Loadselector::markCurrentA2lSignalsForReload()
{
    const StreamingClass_A2L_Module* current = currentModule();
    if (!current || !m_imported)
        return;
    const StreamingClass_A2L_CFG& from = current->get_a2l_cfg();
    StreamingClass_A2L_CFG& to = m_imported->get_a2l_cfg();

    bool hasOdts = false;
    for (const StreamingClass_A2L_DAQ* daq : from.daqs)
        hasOdts = hasOdts || (daq && !daq->odts.isEmpty());
    // A module in force without ODTs leaves the import's own settings alone. Otherwise the
    // strategy has to be taken over before the loop below, which places measurements by it. Of the
    // flags only the expanded-PID bit is replaced.
    if (hasOdts) {
        to.assign_strategy = from.assign_strategy;
        const quint32 expanded = StreamingClass_A2L_CFG::kDaqFlagExpandedPids;
        to.set_daq_flags((to.get_daq_flags() & ~expanded) | (from.get_daq_flags() & expanded));
    }
    m_ui->labelAssignStrategy->setText(QStringLiteral("Assign Strategy: %1").arg(strategyName(to.assign_strategy)));

    // A name can belong to several measurements, so it leads to a list. The index also saves a
    // search through all measurements for each old name.
    QHash<QString, QList<StreamingClass_A2L_MEASUREMENT*>> byName;
    for (StreamingClass_A2L_MEASUREMENT* m : m_imported->measurements) {
        if (m)
            byName[m->name].append(m);
    }
    bool placedAny = false;
    // Lists are paired by position up to the shorter count: three old and two new ones compare
    // positions 0 and 1. A pair with another period unit or rate is left out, since its
    // measurements would be sampled differently.
    for (int i = 0; i < from.daqs.size() && i < to.daqs.size(); ++i) {
        const StreamingClass_A2L_DAQ* old = from.daqs[i];
        StreamingClass_A2L_DAQ* target = to.daqs[i];
        if (!old || !target || old->period_unit != target->period_unit || old->period_rate != target->period_rate)
            continue;
        for (const StreamingClass_A2L_ODT* odt : old->odts) {
            if (!odt)
                continue;
            for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements) {
                if (!e)
                    continue;
                for (const QString& name : e->names) {
                    // value() gives an empty list for an unknown name and, unlike operator[], does
                    // not insert it.
                    for (StreamingClass_A2L_MEASUREMENT* m : byName.value(name)) {
                        // A name can turn up in more than one old element; a measurement that the
                        // list already holds is not added again.
                        if (target->contains_measurement(*m))
                            continue;
                        // Marked whether or not the placement took it: the table shows the list's true state.
                        target->add_measurement(to, to.assign_strategy, *m);
                        // Assigned, not combined, so earlier flags are replaced. The reload bit
                        // feeds update_reload_selected_txt until clear_reload_marks takes it off.
                        m->selection_flags =
                            StreamingClass_A2L_MEASUREMENT::kSelRecording | StreamingClass_A2L_MEASUREMENT::kSelReload;
                        placedAny = true;
                    }
                }
            }
        }
    }
    if (placedAny && m_model)
        m_model->daq_layout_changed();
}

// Counts the marks afresh at each call. The hint takes the caption from the button itself, so the
// two agree.
void Dialog_A2L_Loadselector::update_reload_selected_txt()
{
    int marked = 0;
    if (m_imported) {
        for (const StreamingClass_A2L_MEASUREMENT* m : m_imported->measurements)
            marked += (m && (m->selection_flags & StreamingClass_A2L_MEASUREMENT::kSelReload)) ? 1 : 0;
    }
    QLabel* label = m_ui->label_signals_reloaded_label;
    if (marked == 0) {
        label->hide();
        return;
    }
    label->setText(
        QStringLiteral("%1 signals found for reload selected.   ( or please click \"%2\" if not appreciated )")
            .arg(marked)
            .arg(m_ui->pushButton_unselect_all->text()));
    label->show();
}

// Removes the reload bit alone and keeps the other selection flags. m_imported must be set, which
// load_selected checks.
void Dialog_A2L_Loadselector::clear_reload_marks()
{
    for (StreamingClass_A2L_MEASUREMENT* m : m_imported->measurements) {
        if (m)
            m->selection_flags &= quint8(~StreamingClass_A2L_MEASUREMENT::kSelReload);
    }
}

void Dialog_A2L_Loadselector::updateDynDaqOdtsFreeLabel()
{
    if (!m_imported)
        return;
    const StreamingClass_A2L_CFG& cfg = m_imported->get_a2l_cfg();
    // A limit of 10 with lists of 4 and 3 ODTs leaves 3; a null list uses none.
    int free = cfg.odt_limit();
    for (const StreamingClass_A2L_DAQ* daq : cfg.daqs)
        free -= daq ? daq->get_odt_count() : 0;
    // More ODTs in use than the limit (a selection made under another expanded-PID choice) shows negative.
    m_ui->labelDynDaqFreeOdts->setText(QStringLiteral("ODTs free: %1").arg(free));
}

int Dialog_A2L_Loadselector::calculate_total_needed_filter_cnt()
{
    if (!m_channel || !m_imported)
        return 0;
    // Counts the merged list, not the sum of the channel's own filters and those for the DAQ
    // lists.
    return merge_filter_lists(m_channel->get_combined_filter_list(false),
                              create_filters_for_a2l_daqs(m_imported->get_a2l_cfg()))
        .size();
}

void Dialog_A2L_Loadselector::update_remaining_filters_cnt_txt()
{
    const int remaining = StreamingClass_Cfg_CAN::kMaxFilters - calculate_total_needed_filter_cnt();
    QLabel* count = m_ui->label_remaining_can_filters;
    count->setText(QString::number(remaining));
    // Zero left still fits. Only a negative number shows the labels and bars loading: -2 means two
    // filters too many.
    if (remaining >= 0) {
        count->hide();
        m_ui->label_msg_filters_txt->hide();
        m_ui->pushButton_load->setEnabled(true);
        return;
    }
    count->show();
    m_ui->label_msg_filters_txt->show();
    m_ui->pushButton_load->setEnabled(false);
    const QString red = QStringLiteral("QLabel { color : red; }");
    // Setting a style sheet makes Qt restyle the label, so it is done only once.
    if (count->styleSheet() != red)
        count->setStyleSheet(red);
}

void Dialog_A2L_Loadselector::connect_a2l_model_data_changed(bool connectIt)
{
    if (connectIt)
        connect(m_model, &QAbstractItemModel::dataChanged, this, &Dialog_A2L_Loadselector::a2l_model_data_changed,
                Qt::UniqueConnection);
    else
        disconnect(m_model, &QAbstractItemModel::dataChanged, this, &Dialog_A2L_Loadselector::a2l_model_data_changed);
}

void Dialog_A2L_Loadselector::a2l_model_data_changed(const QModelIndex&, const QModelIndex&, const QVector<int>&)
{
    scheduleTableChangeUpdate();
}

// Many cells can change in one go. The first change starts the timer and the flag lets the others
// pass, so the labels are worked out once, back in the event loop. With the dialog as its context,
// the call is dropped if the dialog is destroyed first.
void Dialog_A2L_Loadselector::scheduleTableChangeUpdate()
{
    if (m_tableChangeUpdatePending)
        return;
    m_tableChangeUpdatePending = true;
    QTimer::singleShot(0, this, &Dialog_A2L_Loadselector::applyTableChangeUpdate);
}

void Dialog_A2L_Loadselector::applyTableChangeUpdate()
{
    // Reset first, so that a change from here on schedules a new update. The module is checked
    // because discard_and_close may have run while the timer was pending.
    m_tableChangeUpdatePending = false;
    if (!m_imported)
        return;
    if (m_kind == A2L_TARGET_CAN)
        update_remaining_filters_cnt_txt();
    update_reload_selected_txt();
}

// Both refusals return before anything is removed, and the dialog stays open. Only after them are
// the marks cleared, the unassigned measurements dropped and the DAQ lists numbered.
void Dialog_A2L_Loadselector::load_selected()
{
    if (!m_imported)
        return;
    StreamingClass_A2L_CFG& cfg = m_imported->get_a2l_cfg();
    int elements = 0;
    for (StreamingClass_A2L_DAQ* daq : cfg.daqs) {
        if (!daq)
            continue;
        daq->resort_odts();
        for (const StreamingClass_A2L_ODT* odt : daq->odts)
            elements += odt ? odt->elements.size() : 0;
    }
    // The table is told about the sorted ODTs before a refusal can hand it back to the user.
    m_model->daq_layout_changed();
    // Elements are counted, not ODTs, so lists that hold only empty ODTs also count as no
    // selection.
    if (elements == 0) {
        prompt::information(this, QStringLiteral("No Signal/Event selected"),
                            QStringLiteral("Please choose your Signal/Event configuration."));
        return;
    }
    QString error;
    if (!cfg.check_daq_limits(&error)) {
        // Refused: the dialog and every tick stay, so the user can change what the logger cannot take.
        prompt::information(this, QStringLiteral("CCP/XCP-Error"), error);
        return;
    }
    clear_reload_marks();
    m_imported->remove_unassigned_measurements();
    // Has to follow the removal, so that the table does not go on showing measurements that are
    // gone.
    m_model->refresh_model();
    // Numbered after sorting and before the signal, so the receiver gets the lists in their final
    // order.
    cfg.number_daqs_and_odts();
    emit signalLoadSelectedA2lModuleFinished(m_imported);
    reject();
}

// Closes without loading. The view is detached first and then the pointers are dropped; a pending
// table update finds no module and returns.
void Dialog_A2L_Loadselector::discard_and_close()
{
    m_ui->tableView_a2l_signals->setModel(nullptr);
    m_imported = nullptr;
    m_channel = nullptr;
    m_current = nullptr;
    reject();
}
