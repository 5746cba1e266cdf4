// The CAN page's received data: the frames of its channel into the received-message list and the live signal
// tables, the CCP/XCP session texts, "Save List" and "DAQ Details".
#include "ccp_xcp_status_texts.h"
#include "dialog_a2l_ccp_xcp_daqs.h"
#include "filedialogs.h"
#include "logger_can_view.h"
#include "logger_data_handler_class.h"
#include "model_a2l_signals.h"
#include "model_can_rx_list_items.h"
#include "model_dbc_signals.h"
#include "prompter.h"
#include "readwritefile.h"
#include "terminalstruct.h"
#include "ui_logger_can_view.h"

#include <QDebug>
#include <QDir>

void Logger_CAN_View::slot_receive_can_msg_list(int channel, QList<CAN_Msg_Class*> frames)
{
    if (channel != can_nr || frames.isEmpty())
        return;
    // The group box gates only the received-message list. With it unchecked, the frames still feed
    // the signal tables and are still forwarded below.
    for (const CAN_Msg_Class* frame : frames)
        if (ui->groupBox_receive->isChecked())
            rx_list_model->handleNewItem(frame);

    StreamingClass_Cfg_CAN& r = record();
    const QList<StreamingClass_DBC_Signal*> dbcValues = r.extract_dbc_live_values(frames);
    if (!dbcValues.isEmpty()) {
        // The model is taken off its connections for the duration of the update and put back
        // afterwards. Keep the two calls paired: an early return between them would leave the
        // model disconnected.
        connect_dbc_model(false);
        dbc_signal_model->update_live_values(dbcValues);
        connect_dbc_model(true);
    }

    // A list of CAN_Msg_Class pointers does not convert to a list of base-class pointers, so the
    // pointers are copied one by one. The frames themselves are not copied, and nothing here
    // deletes them.
    QList<RawMessageBaseClass*> raw;
    raw.reserve(frames.size());
    for (CAN_Msg_Class* frame : frames)
        raw.append(frame);
    const QList<StreamingClass_A2L_MEASUREMENT*> a2lValues = r.a2l_module.extract_live_values(raw, 2);
    if (!a2lValues.isEmpty()) {
        connect_a2l_model(false);
        a2l_signal_model->update_live_values(&a2lValues);
        connect_a2l_model(true);
    }
    // Sent for each non-empty batch of this channel, even when no DBC or A2L value was found in
    // it, because open DAQ dialogs listen to this signal.
    emit signalCanMsgForwarder(raw);
}

void Logger_CAN_View::slot_receive_ccp_xcp_infos(int channel, uchar state, uchar error)
{
    if (channel != can_nr)
        return;
    // The mode bit is read afresh on each call. It selects the state texts and decides below how
    // the error byte is read.
    const bool xcp = record().a2l_module.get_a2l_cfg().daq_mode & StreamingClass_A2L_CFG::kDaqModeXcp;
    QLabel* status = ui->label_ccp_status_txt;
    QLabel* lastError = ui->label_last_ccp_error_code;
    status->clear();
    bool clearsError = false;
    status->setText(ccpxcp::stateText(state, xcp, &clearsError));
    // An older error stays on display until a state arrives whose text lookup asks for it to be
    // cleared. This runs before the error byte is handled, so an error arriving in the same call
    // is still shown.
    if (clearsError)
        lastError->clear();
    // The prefix is put in front of the text already in the label, so this must follow the setText
    // above.
    if (state & 0x80)
        status->setText(QStringLiteral("CCP/XCP FAULT:") + status->text());

    // CCP shows every non-zero code, as a known text or as its number. XCP reacts to 0xFE alone;
    // other values leave the label as it was.
    if (!xcp && error != 0) {
        const QString text = ccpxcp::ccpErrorText(error);
        if (text.isEmpty()) {
            qWarning() << "CAN" << can_nr << "unknown CCP error code" << int(error);
            lastError->setText(QStringLiteral("Unknown error %1").arg(error));
        } else {
            lastError->setText(text);
        }
    } else if (xcp && error == 0xFE) {
        lastError->setText(QStringLiteral("Error!"));
    }
    if (error > 0x80)
        qDebug() << "CCP / XCP Last Slave Response Code:" << int(error) << "Err to Text: " << lastError->text();
}

void Logger_CAN_View::on_pushButton_save_rx_list_clicked()
{
    // An empty list ends here, before the user is asked for a file name. An empty path further
    // down means the file dialog was cancelled.
    if (rx_list_model->rowCount() == 0)
        return;
    const QString path =
        getSaveFileNameWithSuffix(this, tr("Save Rx-List"), QStringLiteral("/"), tr("Textfile (*.txt)"));
    if (path.isEmpty())
        return;
    // A list the user asked to keep is never lost without a word.
    if (!ReadWriteFile::write_textfile(path, rx_list_model->get_list_as_text()))
        prompt::warning(this, QStringLiteral("Error saving file"),
                        QStringLiteral("Could not write %1.").arg(QDir::toNativeSeparators(path)));
}

void Logger_CAN_View::on_pushButton_show_daq_list_clicked()
{
    // Each click creates another dialog that works on this page's own A2L module, not on a copy.
    // It is non-modal, so the page keeps receiving and forwarding frames while it is open.
    auto* dialog = new Dialog_A2L_CCP_XCP_DAQs(this, &record().a2l_module);
    connect(this, &Logger_CAN_View::signalCanMsgForwarder, dialog, &Dialog_A2L_CCP_XCP_DAQs::slotReceiveLiveData);
    // Closing the window also counts as a rejection in Qt, so this frees the dialog. Its
    // connection to the frame signal ends with it.
    connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    dialog->setModal(false);
    dialog->show();
}
