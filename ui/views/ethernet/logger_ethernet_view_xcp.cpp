// The XCP tab of the Ethernet page: A2L import, measurements, XCP on and off, live values and states, the DAQ
// view. Only what the page needs so far is here: received frames are released, and a changed selection of
// measurements is sent.
#include "logger_ethernet_view.h"

#include "eth_frame_class.h"
#include "logger_data_handler_class.h"
#include "terminalstruct.h"

#include <QDebug>

void Logger_Ethernet_View::slot_receive_eth_frameList(int n, QList<ETH_Frame_Class*> frames)
{
    if (n == port && daqViewOpen) {
        // An open DAQ view takes the frames over.
        QList<RawMessageBaseClass*> raw;
        raw.reserve(frames.size());
        for (ETH_Frame_Class* f : frames)
            raw.append(f);
        emit sigEthFrameForwarder(raw);
        return;
    }
    qDeleteAll(frames);
}

void Logger_Ethernet_View::slotA2lModelChanged(bool changed)
{
    qDebug() << "slot_a2l_data_model_changed()";
    if (changed)
        data_handler->cmd_write_eth_cfg(port, record());
}

void Logger_Ethernet_View::slotEthXcpNfos(uint8_t, int8_t, int8_t, int8_t, int8_t) {}

void Logger_Ethernet_View::set_a2l_configuration(StreamingClass_A2L_Module*) {}

void Logger_Ethernet_View::on_pushButton_load_a2l_file_clicked() {}

void Logger_Ethernet_View::on_a2lFileLoadFinished(bool) {}

void Logger_Ethernet_View::on_pushButton_remove_selected_a2l_measurement_clicked() {}

void Logger_Ethernet_View::on_pushButton_xcp_enable_clicked() {}

void Logger_Ethernet_View::on_pushButton_xcp_disable_clicked() {}

void Logger_Ethernet_View::on_pushButton_show_daq_list_clicked() {}

void Logger_Ethernet_View::slotDaqViewClosed()
{
    daqViewOpen = false;
}

void Logger_Ethernet_View::slotA2lDaqStratSelectionFinished() {}

void Logger_Ethernet_View::slotA2lDaqStratSelectionCanceled() {}
