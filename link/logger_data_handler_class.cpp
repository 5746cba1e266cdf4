#include "logger_data_handler_class.h"

#include "cmd_handler_class.h"
#include "config_record_types.h"
#include "n5tap_transparent_view.h"

#include <QDebug>
#include <QMetaObject>

// The firmware image resource lives in this static library; register it before its first use.
static void init_firmware_resource()
{
    Q_INIT_RESOURCE(firmware);
}

Logger_Data_Handler_Class::Logger_Data_Handler_Class(QObject* parent, AppController* controller, const QString& name)
    : QObject(parent), AppComponentBaseClass(controller, name)
{
    init_firmware_resource();
    init_configuration();

    // The thread object lives in its own thread: its slots, socket and timers all run there.
    cmd_handler = new CMD_Handler_Class();
    cmd_handler->moveToThread(cmd_handler);
    cmd_handler->start();

    init_live_channel();
    init_n5tap();

    connect(cmd_handler, &CMD_Handler_Class::signal_streaming_prot_received, this,
            &Logger_Data_Handler_Class::slot_streaming_prot_received, Qt::QueuedConnection);
    // A notice queued by an earlier connection arrives after the next connect when that connect is made
    // before the event loop runs again; it must not end the new connection.
    connect(
        cmd_handler, &CMD_Handler_Class::signal_disconnected, this,
        [this](quint64 serial) {
            if (cmd_handler && serial == cmd_handler->connection_serial())
                disconnectLogger();
        },
        Qt::QueuedConnection);
    connect(cmd_handler, &CMD_Handler_Class::signal_socket_error, this,
            &Logger_Data_Handler_Class::check_emit_tcp_error_signal, Qt::QueuedConnection);
    connect(cmd_handler, &CMD_Handler_Class::signal_cmd_timeout_error, this,
            &Logger_Data_Handler_Class::format_cmd_timeout_error, Qt::QueuedConnection);
    connect(cmd_handler, &CMD_Handler_Class::signal_keep_alive_needed, this, &Logger_Data_Handler_Class::req_keep_alive,
            Qt::QueuedConnection);
}

Logger_Data_Handler_Class::~Logger_Data_Handler_Class()
{
    release_n5tap();
    release_configuration();
    delete cmd_handler; // ends its event loop and waits for the thread
    cmd_handler = nullptr;
    release_live_channel();
}

void Logger_Data_Handler_Class::appStateChanged(AppSta_t&)
{
    // The facade causes state changes but does not follow them.
}

void Logger_Data_Handler_Class::set_timeouts(const LinkTimeouts& t)
{
    timeouts = t;
    cmd_handler->set_keep_alive_interval(t.keep_alive_ms);
    cmd_handler->set_connect_timeout(t.connect_ms);
}

bool Logger_Data_Handler_Class::connectLogger(const QHostAddress& address)
{
    logger_connected = 0;
    logger_address = address;
    bool ok = false;
    QMetaObject::invokeMethod(cmd_handler, "socket_connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok),
                              Q_ARG(QHostAddress, address), Q_ARG(ushort, CMD_PORT));
    if (!ok) {
        QString err;
        QMetaObject::invokeMethod(cmd_handler, "get_last_error", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(QString, err));
        // The first port tried: nothing there refuses only where no logger is.
        if (cmd_handler->last_connect_error() == QAbstractSocket::ConnectionRefusedError)
            emit signal_show_tcp_error(
                QStringLiteral("No VKD logger listens at %1 (%2).").arg(address.toString(), err));
        else if (!err.isEmpty())
            emit signal_show_tcp_error(QStringLiteral("Socket: %1").arg(err));
    } else if (QObject* live = live_channel()) {
        bool live_ok = false;
        QMetaObject::invokeMethod(live, "socket_connect", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, live_ok),
                                  Q_ARG(QHostAddress, address), Q_ARG(quint16, LIVE_DATA_PORT));
        if (!live_ok) {
            QString err;
            QMetaObject::invokeMethod(live, "get_last_error", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QString, err));
            if (!err.isEmpty())
                emit signal_show_tcp_error(QStringLiteral("Socket: %1").arg(err));
        }
    }
    if (!is_connected()) {
        disconnectLogger();
        return false;
    }
    logger_connected = 1;
    return true;
}

void Logger_Data_Handler_Class::disconnectLogger()
{
    QMetaObject::invokeMethod(cmd_handler, "socket_disconnect", Qt::BlockingQueuedConnection);
    if (QObject* live = live_channel())
        QMetaObject::invokeMethod(live, "socket_disconnect", Qt::BlockingQueuedConnection);
    logger_connected = 0;
    triggerAppStateChange(APP_STA_DISCONN);
}

bool Logger_Data_Handler_Class::is_connected() const
{
    // Whether a logger is there is decided by the live-data socket; without a live-data channel by the
    // command socket.
    if (QObject* live = live_channel()) {
        bool connected = false;
        QMetaObject::invokeMethod(live, "is_socket_connected", Qt::DirectConnection, Q_RETURN_ARG(bool, connected));
        return connected;
    }
    return cmd_handler->is_socket_connected();
}

QString Logger_Data_Handler_Class::lost_connection_reason() const
{
    const QString reason = cmd_handler->drop_reason();
    if (reason.isEmpty() || cmd_handler->host_answered())
        return reason;
    return not_a_logger_text(reason);
}

QString Logger_Data_Handler_Class::not_a_logger_text(const QString& reason) const
{
    return QStringLiteral("The host at %1 did not answer as a VKD logger (%2).").arg(logger_address.toString(), reason);
}

void Logger_Data_Handler_Class::check_emit_tcp_error_signal(QString text)
{
    if (logger_connected == 1) {
        emit signal_show_tcp_error(cmd_handler->host_answered() ? QStringLiteral("Socket: %1").arg(text)
                                                                : not_a_logger_text(text));
        logger_connected = 0;
    }
}

void Logger_Data_Handler_Class::format_cmd_timeout_error(int type)
{
    emit signal_show_error_if_connected(
        QStringLiteral("Timeout"),
        QStringLiteral("The logger did not acknowledge the %1 in time.").arg(cfgrecord::recordName(type)));
}

void Logger_Data_Handler_Class::req_keep_alive()
{
    cmd_handler->send_cmd(QByteArrayLiteral("sys_get_software_version()\r\n"), timeouts.text_cmd_ms);
}

bool Logger_Data_Handler_Class::cmd_request_cfg()
{
    return cmd_handler->send_streaming_prot(2, QByteArray(), timeouts.record_ms);
}
