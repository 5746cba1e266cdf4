#pragma once
// The DBC signal selection dialog: over the signals a CAN channel page has just read from a DBC file, the
// user ticks the signals to record on that channel, may filter and sort the table, and presses
// "Load Selected". Every ticked multiplexed signal brings the multiplexor switch of its message along, and
// the channel's CAN ID filters must stay within the logger's limit of 128; the remaining number is shown
// and the load refused beyond it. Rows that the channel already holds are green (same parameters) or
// orange (other parameters, or another signal at the same place in the frame).
//
// Ownership: the dialog holds copies of its own of the signals it was given (the reader frees its records
// at its next load, while this dialog may still be open), and frees them with itself. The list emitted by
// signal_load_selected_dbc_signals and every signal in it are new copies that belong to the receiver.
// Lifecycle: not modal; every way of closing goes through reject(), and the dialog deletes itself later
// in the event loop. The channel record must outlive it; its filters are taken once, at construction.
// GUI thread only.
#include "streamingclass_cfg_can_filter.h"
#include "streamingclass_dbc_signal.h"

#include <QDialog>
#include <QList>
#include <QMetaType>
#include <QModelIndex>
#include <QString>
#include <QVector>

class FilterModell_DBC_Signals;
class Model_DBC_Signals;
class StreamingClass_Cfg_CAN;
class Ui_Dialog_DBC_Signal_Selector;

class Dialog_DBC_Signal_Selector : public QDialog {
    Q_OBJECT
public:
    // ID filters the logger accepts per CAN channel.
    static constexpr int kFilterLimit = 128;

    // channel: the record the signals are for (not owned); dbcSignals: the signals read, copied here.
    Dialog_DBC_Signal_Selector(QWidget* parent, StreamingClass_Cfg_CAN* channel,
                               QList<StreamingClass_DBC_Signal*>* dbcSignals);
    ~Dialog_DBC_Signal_Selector() override;

signals:
    // Emitted once, by a successful load_selected; the list and its signals pass to the receiver.
    void signal_load_selected_dbc_signals(QList<StreamingClass_DBC_Signal*>* dbcSignals);

public slots:
    void load_selected();
    void on_pushButton_select_all_clicked();
    void on_pushButton_unselect_all_clicked();
    void on_lineEdit_filter_textChanged(const QString& text);
    void set_sorting_column(int column);
    // The ID filters the channel would need after loading the ticked signals.
    int calculate_total_needed_filter_cnt();
    // Fills out with the ticked signals, then the multiplexor switch of each ticked multiplexed one (the
    // dialog's own signals, not copies); count receives the number of ticked signals. Returns an empty
    // text, or the error of a ticked multiplexed signal whose message has no switch.
    QString calc_signals_to_load(QList<StreamingClass_DBC_Signal*>* out, int* count);
    void dbc_model_data_changed(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void refresh_filter(bool checked);

private:
    void show_remaining_filters();
    // Ticks or unticks the rows shown when called, all of them even where the filter drops a row as
    // soon as its tick changes.
    void set_shown_rows(bool ticked);

    Ui_Dialog_DBC_Signal_Selector* ui;
    Model_DBC_Signals* model = nullptr;
    FilterModell_DBC_Signals* proxy = nullptr;
    StreamingClass_Cfg_CAN* channel;
    QList<StreamingClass_DBC_Signal*> dbc_signals; // owned copies
    QList<StreamingClass_Cfg_CAN_Filter> base_filters;
};

Q_DECLARE_METATYPE(QList<StreamingClass_DBC_Signal*>*)
