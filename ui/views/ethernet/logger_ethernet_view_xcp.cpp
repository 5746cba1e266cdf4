// The XCP tab of the Ethernet page: A2L import, measurements, XCP on and off, live values and states, the DAQ
// view.
#include "logger_ethernet_view.h"

#include "a2l_target_interface.h"
#include "dialog_a2l_ccp_xcp_daqs.h"
#include "dialog_a2l_loadselector.h"
#include "dialogdaqassstratsel.h"
#include "eth_frame_class.h"
#include "eth_xcp_status_text.h"
#include "filedialogs.h"
#include "logger_data_handler_class.h"
#include "model_a2l_signals.h"
#include "prompter.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "ui_logger_ethernet_view.h"

#include <QDebug>

namespace {

// Live values of the measurements ticked "Live".
constexpr quint8 kLiveSelection = 0x02;

} // namespace

// Attaches or detaches the one link from the table model to slotA2lModelChanged. Callers detach it
// around their own edits of the model and attach it again afterwards, so that only a change made
// from outside the page triggers a configuration write through this path. Qt::UniqueConnection
// keeps a repeated attach from adding a second link, which would write the configuration twice per
// change.
void Logger_Ethernet_View::connect_signal_model(bool on)
{
    if (on)
        connect(signalModel, &Model_A2L_Signals::a2lModelChanged, this, &Logger_Ethernet_View::slotA2lModelChanged,
                Qt::UniqueConnection);
    else
        disconnect(signalModel, &Model_A2L_Signals::a2lModelChanged, this, &Logger_Ethernet_View::slotA2lModelChanged);
}

void Logger_Ethernet_View::slot_receive_eth_frameList(int n, QList<ETH_Frame_Class*> frames)
{
    // The frames are the page's whatever they hold: each is freed once, here, after use.
    struct Release {
        // Held by reference, so that the clear in the destructor empties the slot's own parameter.
        QList<ETH_Frame_Class*>& frames;
        ~Release()
        {
            qDeleteAll(frames);
            frames.clear();
        }
    } release{frames};
    // Returns only after the guard exists, so frames of another port are freed as well.
    if (n != port)
        return;

    // Base class pointers to the same frames, without ownership. They dangle once the guard runs
    // at the end of the slot, so a receiver of sigEthFrameForwarder must finish with them during
    // the call.
    QList<RawMessageBaseClass*> raw;
    raw.reserve(frames.size());
    for (ETH_Frame_Class* f : frames)
        raw.append(f);
    if (!raw.isEmpty()) {
        const QList<StreamingClass_A2L_MEASUREMENT*> changed =
            record().get_a2l_module().extract_live_values(raw, kLiveSelection);
        if (!changed.isEmpty()) {
            // Live values are no configuration change. With the link in place, an a2lModelChanged
            // emitted during the update would write the configuration to the logger for each batch
            // of frames.
            connect_signal_model(false);
            signalModel->update_live_values(&changed);
            connect_signal_model(true);
        }
    }
    // Open DAQ views only read the frames while the signal is delivered.
    if (daqViewOpen)
        emit sigEthFrameForwarder(raw);
}

// A Live tick too: the logger's configuration replaces the page's at every connect.
void Logger_Ethernet_View::slotA2lModelChanged(bool)
{
    data_handler->cmd_write_eth_cfg(port, record());
}

void Logger_Ethernet_View::slotEthXcpNfos(uint8_t n, int8_t state, int8_t a, int8_t b, int8_t error)
{
    if (n != port)
        return;
    const ethxcp::StatusLine line = ethxcp::status(state, a, b, error);
    show_xcp_status(line.text, line.colour);
}

void Logger_Ethernet_View::show_xcp_status(const QString& text, const QColor& colour)
{
    QLabel* label = ui->label_xcp_status;
    QPalette palette = label->palette();
    // An invalid colour selects the page's own text colour, so a plain status does not keep the
    // colour of the one before it.
    palette.setColor(QPalette::WindowText, colour.isValid() ? colour : this->palette().color(QPalette::WindowText));
    label->setPalette(palette);
    label->setText(text);
}

// Takes over the module that the selection dialog delivers. The order matters: serialise the
// source, close the windows, refill the record's module, restore the HSFZ setting, refresh the
// table, then write the result to the logger.
void Logger_Ethernet_View::set_a2l_configuration(StreamingClass_A2L_Module* module)
{
    if (!module)
        return;
    // A deep copy through the module's stream format; written first, as the module may be the one that an open
    // window shows.
    const QByteArray bytes = recordframe::toBytes(*module);
    // DAQ views and the selection dialog were given a pointer to the record's module, which is
    // rewritten below. From here on only `bytes` is used, since `module` may go with its window.
    close_daq_views();
    close_selection_dialog();

    StreamingClass_Cfg_Ethernet& r = record();
    // The HSFZ activation is the port's setting, not the file's: a measurement selection leaves it as it was.
    const quint8 hsfzActivation = r.get_a2l_module().get_hsfz_activation();
    recordframe::fromBytes(bytes, r.get_a2l_module());
    r.get_a2l_module().set_hsfz_activation(hsfzActivation);
    signalModel->refresh_model();
    data_handler->cmd_write_eth_cfg(port, r);
}

void Logger_Ethernet_View::on_pushButton_load_a2l_file_clicked()
{
    const QString path = getOpenFileNameWithKey(QStringLiteral("A2lLoadPathEth"), QStringLiteral("Open A2L-file"),
                                                QStringLiteral("A2L-Files (*.a2l)"), this);
    // Checked before anything is closed: a cancelled file dialog or an import still running leaves
    // the open windows as they are.
    if (path.isEmpty() || a2lLoader.isLoading())
        return;
    // The import refills the loader's module: nothing may read it from now on.
    close_daq_views();
    close_selection_dialog();
    close_strategy_dialog();
    a2lLoader.load(path, A2L_TARGET_ETHERNET);
}

// Second half of the import. A port whose A2L configuration already has assigned bytes goes
// straight to the selection dialog. Otherwise the DAQ strategy is asked for first, and
// slotA2lDaqStratSelectionFinished opens the selection dialog afterwards.
void Logger_Ethernet_View::on_a2lFileLoadFinished(bool ok)
{
    if (!a2lLoader.accept_result(ok, this))
        return;
    StreamingClass_A2L_Module& loaded = a2lLoader.module();
    if (record().get_a2l_module().get_a2l_cfg().get_assigned_bytes() != 0) {
        show_selection_dialog(&loaded);
        return;
    }
    close_strategy_dialog();
    // Works on the configuration inside the loader's module, the same module that the selection
    // dialog receives next.
    auto* strategy = new DialogDaqAssStratSel(&loaded.get_a2l_cfg(), this);
    connect(strategy, &DialogDaqAssStratSel::selectionCanceled, this,
            &Logger_Ethernet_View::slotA2lDaqStratSelectionCanceled);
    connect(strategy, &DialogDaqAssStratSel::selectionFinished, this,
            &Logger_Ethernet_View::slotA2lDaqStratSelectionFinished);
    strategyDialog = strategy;
    strategy->show();
}

void Logger_Ethernet_View::on_pushButton_remove_selected_a2l_measurement_clicked()
{
    QItemSelectionModel* selection = ui->tableView_eth_a2l->selectionModel();
    if (!selection)
        return;
    StreamingClass_Cfg_Ethernet& r = record();
    StreamingClass_A2L_Module& module = r.get_a2l_module();
    // Detached during the removal, so that it leads to the single write at the end, and to none
    // when nothing was removed.
    connect_signal_model(false);
    const bool removed = signalModel->removeMeasurements(selection->selectedRows());
    connect_signal_model(true);
    if (!removed)
        return;
    // Without a measurement left, the module no longer names an A2L file.
    if (signalModel->rowCount() == 0)
        module.a2l_file_name.clear();
    data_handler->cmd_write_eth_cfg(port, r);
}

void Logger_Ethernet_View::on_pushButton_xcp_enable_clicked()
{
    data_handler->cmd_write_eth_xcp_enabled(port, 1);
    // Removing and importing stay locked while XCP is on; the disable button unlocks both.
    ui->pushButton_remove_selected_a2l_measurement->setEnabled(false);
    ui->pushButton_load_a2l_file->setEnabled(false);
}

void Logger_Ethernet_View::on_pushButton_xcp_disable_clicked()
{
    data_handler->cmd_write_eth_xcp_enabled(port, 0);
    ui->pushButton_remove_selected_a2l_measurement->setEnabled(true);
    ui->pushButton_load_a2l_file->setEnabled(true);
    // The last reported state no longer applies; the dots stand until slotEthXcpNfos brings the
    // next one.
    show_xcp_status(QStringLiteral("..."));
}

// Each click opens a further view on the same module, so several can be fed by
// sigEthFrameForwarder at once.
void Logger_Ethernet_View::on_pushButton_show_daq_list_clicked()
{
    auto* view = new Dialog_A2L_CCP_XCP_DAQs(this, &record().get_a2l_module());
    connect(this, &Logger_Ethernet_View::sigEthFrameForwarder, view, &Dialog_A2L_CCP_XCP_DAQs::slotReceiveLiveData);
    connect(view, &QDialog::rejected, this, &Logger_Ethernet_View::slotDaqViewClosed);
    // Deferred deletion, as the view is still emitting `rejected` at this point and
    // slotDaqViewClosed still has to compare its pointer.
    connect(view, &QDialog::rejected, view, &QObject::deleteLater);
    daqViews.append(view);
    daqViewOpen = true;
    view->show();
}

void Logger_Ethernet_View::slotDaqViewClosed()
{
    // Every open view keeps receiving frames until it is closed itself.
    auto* closed = qobject_cast<Dialog_A2L_CCP_XCP_DAQs*>(sender());
    // Entries whose view is already destroyed read as null and must go first, since the loop below
    // dereferences each one.
    daqViews.removeAll(nullptr);
    for (auto it = daqViews.begin(); it != daqViews.end();) {
        if (*it == closed || !(*it)->isVisible())
            it = daqViews.erase(it);
        else
            ++it;
    }
    // With two views open, closing one leaves the flag set and the other keeps getting frames;
    // closing the second stops the forwarding.
    daqViewOpen = !daqViews.isEmpty();
}

// A snapshot of the views that still exist, as plain pointers; it stays valid for iteration while
// daqViews itself is edited.
QList<Dialog_A2L_CCP_XCP_DAQs*> Logger_Ethernet_View::open_daq_views() const
{
    QList<Dialog_A2L_CCP_XCP_DAQs*> out;
    for (const QPointer<Dialog_A2L_CCP_XCP_DAQs>& v : daqViews)
        if (v)
            out.append(v);
    return out;
}

void Logger_Ethernet_View::close_daq_views()
{
    // Closing one reaches slotDaqViewClosed, which edits the list: work on a copy.
    for (Dialog_A2L_CCP_XCP_DAQs* v : open_daq_views())
        v->discard_and_close();
    // Leaves the list empty even if a view did not report its closing through slotDaqViewClosed.
    daqViews.clear();
    daqViewOpen = false;
}

Dialog_A2L_Loadselector* Logger_Ethernet_View::open_selection_dialog() const
{
    return selectionDialog;
}

void Logger_Ethernet_View::close_selection_dialog()
{
    if (selectionDialog)
        selectionDialog->discard_and_close();
    selectionDialog = nullptr;
}

// Keeps a single selection dialog: an earlier one is discarded first. The dialog gets the record's
// module and the imported one, and its result comes back through set_a2l_configuration.
void Logger_Ethernet_View::show_selection_dialog(StreamingClass_A2L_Module* imported)
{
    close_selection_dialog();
    auto* dialog = new Dialog_A2L_Loadselector(this, &record().get_a2l_module(), imported);
    connect(dialog, &Dialog_A2L_Loadselector::signalLoadSelectedA2lModuleFinished, this,
            &Logger_Ethernet_View::set_a2l_configuration);
    selectionDialog = dialog;
    dialog->show();
}

void Logger_Ethernet_View::slotA2lDaqStratSelectionFinished()
{
    show_selection_dialog(&a2lLoader.module());
    // The sender is still inside its signal, so it is deleted from the event loop and not here.
    if (QObject* s = sender())
        s->deleteLater();
}

// Ends the import without touching the record: nothing is written to the logger, and the port
// keeps its previous measurements.
void Logger_Ethernet_View::slotA2lDaqStratSelectionCanceled()
{
    if (QObject* s = sender())
        s->deleteLater();
}

void Logger_Ethernet_View::close_strategy_dialog()
{
    if (strategyDialog) {
        // Hidden at once, because deleteLater only takes effect when control returns to the event
        // loop.
        strategyDialog->hide();
        strategyDialog->deleteLater();
    }
    strategyDialog = nullptr;
}
