#pragma once
// The window in which the user chooses, after an A2L import, which measurements of the imported module the
// logger records and in which DAQ list each one travels. Every tick places the measurement into, or takes
// it out of, a DAQ list of the imported module at once (Model_A2L_Signals, mode 0, behind
// FilterModel_A2L_Signals). On opening it carries the selection of the configuration in force over into the
// imported module; "Load .lab" places the measurements a LAB file lists; OK checks the DAQ limits, drops the
// measurements that no DAQ list carries, numbers DAQ lists and ODTs and hands the module over with
// signalLoadSelectedA2lModuleFinished.
//
// Lifecycle: a page creates it with itself as parent and shows it without blocking. Every way out goes
// through reject() (Cancel, Escape, the close button, a failed limit check, a successful hand-over), and
// rejected() deletes the dialog later, so the result code tells nothing: the hand-over is the signal alone.
// The imported module and the channel record belong to the page; the page calls discard_and_close() before
// it replaces either or starts another import into the module, after which the dialog no longer reads them.
// GUI thread only.
#include "a2l_target_interface.h"

#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <QVector>

#include <memory>

class FilterModel_A2L_Signals;
class Model_A2L_Signals;
class StreamingClass_A2L_Module;
class StreamingClass_Cfg_CAN;
class Ui_Dialog_A2L_Loadselector;

class Dialog_A2L_Loadselector : public QDialog {
    Q_OBJECT
public:
    // A CAN channel: `channel` is the channel's record in the working configuration, whose module is the one
    // in force.
    Dialog_A2L_Loadselector(QWidget* parent, StreamingClass_Cfg_CAN* channel, StreamingClass_A2L_Module* imported);
    // The Ethernet port: `current` is the module of the Ethernet record in the working configuration.
    Dialog_A2L_Loadselector(QWidget* parent, StreamingClass_A2L_Module* current, StreamingClass_A2L_Module* imported);
    ~Dialog_A2L_Loadselector() override;

    // The selection table as the dialog shows it, for the page's tests and tools.
    FilterModel_A2L_Signals* filter_model() const { return m_filter.get(); }
    Model_A2L_Signals* table_model() const { return m_model; }

signals:
    void signalLoadSelectedA2lModuleFinished(StreamingClass_A2L_Module* module);

public slots:
    void load_selected();
    void on_pushButton_unselect_all_clicked();
    void on_lineEdit_filter_textChanged(const QString& text);
    void set_sorting_column(int column);
    int calculate_total_needed_filter_cnt();
    void a2l_model_data_changed(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void refresh_filter(bool);
    void update_remaining_filters_cnt_txt();
    void on_pushButton_load_lab_clicked();
    void updateDynDaqOdtsFreeLabel();
    // Closes without handing anything over and stops reading the imported module and the records in force.
    void discard_and_close();

private:
    Dialog_A2L_Loadselector(QWidget* parent, A2lTargetInterface kind, StreamingClass_A2L_Module* imported);
    void markCurrentA2lSignalsForReload();
    void update_reload_selected_txt();
    void clear_reload_marks();
    void connect_a2l_model_data_changed(bool connectIt);
    void init_selection_dialog();
    StreamingClass_A2L_Module* currentModule() const;
    QList<int> daqColumns() const;
    // The counters that follow table changes are worked out once per turn of the event loop, however many
    // cells one tick announced.
    void scheduleTableChangeUpdate();
    void applyTableChangeUpdate();

    A2lTargetInterface m_kind;
    std::unique_ptr<Ui_Dialog_A2L_Loadselector> m_ui;
    StreamingClass_A2L_Module* m_imported;
    Model_A2L_Signals* m_model = nullptr;              // Qt child; deleted first by the destructor
    std::unique_ptr<FilterModel_A2L_Signals> m_filter; // no Qt parent
    StreamingClass_Cfg_CAN* m_channel = nullptr;       // CAN only
    StreamingClass_A2L_Module* m_current = nullptr;    // Ethernet only
    bool m_tableChangeUpdatePending = false;
};
