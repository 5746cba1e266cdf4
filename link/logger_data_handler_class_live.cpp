// The live-data side of the facade: the live-data thread, the hand-over of its frames and their decoding.
//
// Every 100 ms the live-data thread hands its frames to slot_take_logger_data (direct connection, so it runs
// in that thread), which moves them into logger_data_frames under data_mutex and queues their decoding on the
// GUI thread. The decoding holds data_mutex for its whole run and queues the hand-over, which emits the
// per-interface lists. The decoder's signals are the facade's: they are forwarded one to one.
#include "logger_data_handler_class.h"

#include "data_handler_class.h"
#include "link_wait.h"
#include "live_data_decoder.h"

#include <QMetaMethod>
#include <QMutexLocker>

#include <cstdlib>
#include <functional>

void Logger_Data_Handler_Class::init_live_channel()
{
    live_decoder = new LiveDataDecoder(this);
    system_infos = &live_decoder->system_infos;

    using D = LiveDataDecoder;
    using F = Logger_Data_Handler_Class;
    connect(live_decoder, &D::signal_can_msg_list, this, &F::signal_can_msg_list);
    connect(live_decoder, &D::signal_ccp_xcp_infos, this, &F::signal_ccp_xcp_infos);
    connect(live_decoder, &D::signal_n5tap_msg_list, this, &F::signal_n5tap_msg_list);
    connect(live_decoder, &D::signal_n5tap_TED_infos, this, &F::signal_n5tap_TED_infos);
    connect(live_decoder, &D::signal_rs485_infos, this, &F::signal_rs485_infos);
    connect(live_decoder, &D::signal_n5tap_infos, this, &F::signal_n5tap_infos);
    connect(live_decoder, &D::signal_gps_data_list, this, &F::signal_gps_data_list);
    connect(live_decoder, &D::signal_agm_data_list, this, &F::signal_agm_data_list);
    connect(live_decoder, &D::signal_lte_data_list, this, &F::signal_lte_data_list);
    connect(live_decoder, &D::signal_system_infos_received, this, &F::signal_system_infos_received);
    connect(live_decoder, &D::signal_ethercat_infos, this, &F::signal_ethercat_infos);
    connect(live_decoder, &D::signal_ethercat_data_prot, this, &F::signal_ethercat_data_prot);
    connect(live_decoder, &D::sigEthXcpNfos, this, &F::sigEthXcpNfos);
    // What these carry belongs to the receiver; with no receiver of the facade's signal it is released here.
    connect(live_decoder, &D::signal_ethernet_frame_list, this, [this](int port, QList<ETH_Frame_Class*> list) {
        if (isSignalConnected(QMetaMethod::fromSignal(&F::signal_ethernet_frame_list)))
            emit signal_ethernet_frame_list(port, list);
        else
            qDeleteAll(list);
    });
    connect(live_decoder, &D::sigEthTunnelingMsgList, this, [this](int port, QList<TunnelingMsg*> list) {
        if (isSignalConnected(QMetaMethod::fromSignal(&F::sigEthTunnelingMsgList)))
            emit sigEthTunnelingMsgList(port, list);
        else
            qDeleteAll(list);
    });
    connect(live_decoder, &D::sigEthHSFZNfo, this, [this](uchar port, quint8* block, uint size) {
        if (isSignalConnected(QMetaMethod::fromSignal(&F::sigEthHSFZNfo)))
            emit sigEthHSFZNfo(port, block, size);
        else
            std::free(block);
    });
    connect(live_decoder, &D::sigEthMirroringNfo, this, [this](uchar port, quint8* block, uint size) {
        if (isSignalConnected(QMetaMethod::fromSignal(&F::sigEthMirroringNfo)))
            emit sigEthMirroringNfo(port, block, size);
        else
            std::free(block);
    });

    data_handler = new Data_Handler_Class();
    data_handler->set_connect_timeout_ms(timeouts.connect_ms);
    connect(data_handler, &Data_Handler_Class::signal_data_copy_ONLY_DIRECT_CONNECTION, this, &F::slot_take_logger_data,
            Qt::DirectConnection);
    // As the command channel's notices: held while a command waits, and one from an earlier connection is
    // ignored.
    connect(
        data_handler, &Data_Handler_Class::signal_disconnected, this,
        [this](quint64 serial) {
            when_idle([this, serial] {
                if (data_handler && serial == data_handler->connection_serial() && logger_connected)
                    connection_ended(
                        QStringLiteral("The logger at %1 closed the connection.").arg(logger_address.toString()));
            });
        },
        Qt::QueuedConnection);
    connect(
        data_handler, &Data_Handler_Class::signal_socket_error, this,
        [this](const QString& text, quint64 serial) {
            when_idle([this, text, serial] {
                if (data_handler && serial == data_handler->connection_serial())
                    check_emit_tcp_error_signal(text);
            });
        },
        Qt::QueuedConnection);
    // Both channels stand or neither, also while the GUI thread waits for a reply: a loss of the live data ends
    // the command channel's connection at once (in the live-data thread), so that the command waiting on it
    // fails now instead of the connect going on without live data.
    // `reason` gets the logger's address.
    const auto end_commands_too = [this](quint64 serial, const std::function<QString(const QString&)>& reason) {
        std::lock_guard<std::mutex> lock(pair_mutex);
        if (serial != 0 && serial == paired_live_serial.load())
            cmd_handler->drop_connection(paired_cmd_serial.load(), reason(cmd_handler->peer().toString()));
    };
    connect(
        data_handler, &Data_Handler_Class::signal_socket_error, this,
        [end_commands_too](const QString& text, quint64 serial) {
            end_commands_too(serial, [&text](const QString& address) {
                return QStringLiteral("The connection to the logger at %1 was lost: %2 (live data).")
                    .arg(address, text);
            });
        },
        Qt::DirectConnection);
    connect(
        data_handler, &Data_Handler_Class::signal_disconnected, this,
        [end_commands_too](quint64 serial) {
            end_commands_too(serial, [](const QString& address) {
                return QStringLiteral("The logger at %1 closed the connection (live data).").arg(address);
            });
        },
        Qt::DirectConnection);
    data_handler->moveToThread(data_handler);
    data_handler->start();
}

void Logger_Data_Handler_Class::release_live_channel()
{
    delete data_handler; // ends its event loop and waits for the thread
    data_handler = nullptr;
    QMutexLocker lock(&data_mutex);
    qDeleteAll(logger_data_frames);
    logger_data_frames.clear();
}

QObject* Logger_Data_Handler_Class::live_channel() const
{
    return data_handler;
}

void Logger_Data_Handler_Class::slot_take_logger_data(QList<QByteArray*> frames)
{
    QMutexLocker lock(&data_mutex);
    logger_data_frames.append(frames);
    QMetaObject::invokeMethod(this, "slot_process_logger_data", Qt::QueuedConnection);
}

void Logger_Data_Handler_Class::slot_process_logger_data()
{
    // Decoded after a wait for the logger, as everything else the channels deliver.
    if (linkwait::depth() > 0) {
        when_idle([this] { slot_process_logger_data(); });
        return;
    }
    // What arrives after the program left the connection is no longer live: the pages keep showing the last
    // values as old ones.
    if (!logger_connected) {
        drop_live_data();
        return;
    }
    QMutexLocker lock(&data_mutex);
    live_decoder->decode_frames(logger_data_frames);
    QMetaObject::invokeMethod(this, "send_signals_to_data_receivers", Qt::QueuedConnection);
}

void Logger_Data_Handler_Class::send_signals_to_data_receivers()
{
    // Nothing decoded before a disconnect is still held: the disconnect dropped it.
    live_decoder->hand_over();
}

void Logger_Data_Handler_Class::drop_live_data()
{
    QMutexLocker lock(&data_mutex);
    qDeleteAll(logger_data_frames);
    logger_data_frames.clear();
    live_decoder->discard();
}
