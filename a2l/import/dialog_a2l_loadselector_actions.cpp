// What the user does in the selection dialog besides ticking: filtering, sorting, "Unselect All" and the
// LAB import.
#include "dialog_a2l_loadselector.h"

#include "filedialogs.h"
#include "filtermodel_a2l_signals.h"
#include "lab_file_reader.h"
#include "lab_import.h"
#include "model_a2l_signals.h"
#include "prompter.h"
#include "streamingclass_a2l_module.h"
#include "ui_dialog_a2l_loadselector.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSet>

// Applies the text and both options to the filter first, then compares the pasted words with the
// rows that are left and names those without a row.
void Dialog_A2L_Loadselector::on_lineEdit_filter_textChanged(const QString& text)
{
    if (!m_imported)
        return;
    const bool byName = m_ui->radioButton_filter_name->isChecked();
    const bool selections = m_ui->checkBox_filter_selections->isChecked();
    // The tick columns are looked up only with "selections" on, because the filter reads them in
    // that case alone.
    m_filter->set_sorting_string(byName ? 0 : 1, text, selections, selections ? daqColumns() : QList<int>());

    const QStringList words = FilterModel_A2L_Signals::filter_words(text);
    const int shown = m_filter->rowCount();
    // One word is a prefix or contains rule, so it names no particular measurement that could be
    // missing. Three pasted names with two rows shown go on to the comparison; with three rows
    // shown it is skipped.
    if (words.size() < 2 || !byName || shown >= words.size())
        return;
    QSet<QString> shownNames;
    shownNames.reserve(shown);
    // Names are folded on both sides because the filter matches in any case; otherwise a name
    // pasted in capitals would be listed as missing beside its own row.
    for (int r = 0; r < shown; ++r)
        shownNames.insert(m_filter->data(m_filter->index(r, 0), Qt::DisplayRole).toString().toCaseFolded());
    QStringList missing;
    for (const QString& w : words) {
        if (!shownNames.contains(w.toCaseFolded()))
            missing.append(w);
    }
    // A name pasted twice gives two words but may give one row, so the comparison can be reached
    // with nothing missing.
    if (missing.isEmpty())
        return;
    prompt::information(this, QStringLiteral("Signals not found"),
                        QStringLiteral("%1 Signals missing:\r\n  %2")
                            .arg(words.size() - shown)
                            .arg(missing.join(QStringLiteral("\r\n  "))));
}

void Dialog_A2L_Loadselector::refresh_filter(bool)
{
    on_lineEdit_filter_textChanged(m_ui->lineEdit_filter->text());
}

void Dialog_A2L_Loadselector::set_sorting_column(int column)
{
    if (column != 0 && column != 1)
        return;
    QTableView* view = m_ui->tableView_a2l_signals;
    const QHeaderView* header = view->horizontalHeader();
    Qt::SortOrder order = Qt::AscendingOrder;
    // The header's sort indicator is the only memory of the last sort: the same column again
    // reverses the order, another column starts ascending.
    if (header->sortIndicatorSection() == column)
        order = header->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Sorted once in that order; automatic sorting stays off so that ticking never moves rows.
    view->sortByColumn(column, order);
    view->setSortingEnabled(false);
}

void Dialog_A2L_Loadselector::on_pushButton_unselect_all_clicked()
{
    if (!m_imported)
        return;
    // Disconnected for the loop so that clearing many cells does not start an update for each one.
    // No return may come before the reconnection below, or later ticks would go unnoticed.
    connect_a2l_model_data_changed(false);
    // The rows shown when the button was pressed: with "selections" on, the filter drops each row as soon as
    // its last tick goes, which would otherwise skip rows.
    QList<int> rows;
    // Rows are kept as source rows, since the cells are cleared in the source model, whose order
    // differs from the sorted and filtered view.
    for (int r = 0; r < m_filter->rowCount(); ++r)
        rows.append(m_filter->mapToSource(m_filter->index(r, 0)).row());
    for (int column : daqColumns()) {
        for (int row : rows) {
            const QModelIndex cell = m_model->index(row, column);
            // Cells that are not ticked, or that report no check state, are left untouched.
            if (m_model->data(cell, Qt::CheckStateRole) == QVariant(int(Qt::Checked)))
                m_model->setData(cell, int(Qt::Unchecked), Qt::CheckStateRole);
        }
    }
    if (m_kind == A2L_TARGET_CAN)
        update_remaining_filters_cnt_txt();
    connect_a2l_model_data_changed(true);
    update_reload_selected_txt();
}

void Dialog_A2L_Loadselector::on_pushButton_load_lab_clicked()
{
    if (!m_imported)
        return;
    const QString path = getOpenFileNameWithKey(QStringLiteral("LabLoadPath"), QStringLiteral("Load .lab File"),
                                                QStringLiteral("Lab Files (*.lab)"), this);
    if (path.isEmpty())
        return;
    QList<LabPair> pairs;
    const QString title = QStringLiteral("Error loading .lab file");
    if (!LabFileReader(path.toUtf8(), pairs)) {
        // The reader reports failure as a bare false, so the file is opened once more just to get
        // the system's error text for the message.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        prompt::warning(this, title,
                        QStringLiteral("The file could not be opened:\n%1\n\n%2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    // Another kind of file read as a LAB file names nothing: say so rather than report 0 of 0.
    if (pairs.isEmpty()) {
        prompt::warning(this, title,
                        QStringLiteral("The file is not a LAB file: it names no measurement with its raster (lines "
                                       "such as \"name;10ms\"):\n%1")
                            .arg(QDir::toNativeSeparators(path)));
        return;
    }
    const LabImportReport report = importLabPairs(*m_imported, pairs);
    // The import writes to the module's DAQ lists directly, not through the table's setData, so
    // the table has to be told before the labels and the report appear.
    m_model->daq_layout_changed();
    updateDynDaqOdtsFreeLabel();
    update_reload_selected_txt();
    prompt::information(this, QStringLiteral(".lab load finished"), report.text());
}
