#include "logger_data_handler_class.h"

#include "cmd_handler_class.h"
#include "cmd_response.h"
#include "config_record_types.h"
#include "data_handler_class.h"
#include "link_wait.h"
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
    // The link has the program's time-outs from the start; nobody else gives them.
    set_timeouts(timeouts);

    // What the channel says is handled after any wait for the logger has ended (when_idle), in its order.
    connect(
        cmd_handler, &CMD_Handler_Class::signal_streaming_prot_received, this,
        [this](int type, const QByteArray& payload) {
            when_idle([this, type, payload] {
                from_logger = true;
                slot_streaming_prot_received(type, payload);
                from_logger = false;
            });
        },
        Qt::QueuedConnection);
    // A notice queued by an earlier connection arrives after the next connect when that connect is made
    // before the event loop runs again; it must not end the new connection.
    connect(
        cmd_handler, &CMD_Handler_Class::signal_disconnected, this,
        [this](quint64 serial) {
            when_idle([this, serial] {
                if (cmd_handler && serial == cmd_handler->connection_serial() && logger_connected)
                    connection_ended(
                        QStringLiteral("The logger at %1 closed the connection.").arg(logger_address.toString()));
            });
        },
        Qt::QueuedConnection);
    // An error of an earlier connection can arrive after the next connect (a reconnect right after a drop):
    // it is about a connection that is gone and must not end the new one.
    connect(
        cmd_handler, &CMD_Handler_Class::signal_socket_error, this,
        [this](const QString& text, quint64 serial) {
            when_idle([this, text, serial] {
                if (cmd_handler && serial == cmd_handler->connection_serial())
                    check_emit_tcp_error_signal(text);
            });
        },
        Qt::QueuedConnection);
    connect(
        cmd_handler, &CMD_Handler_Class::signal_cmd_timeout_error, this,
        [this](int type) { when_idle([this, type] { format_cmd_timeout_error(type); }); }, Qt::QueuedConnection);
    connect(
        cmd_handler, &CMD_Handler_Class::signal_keep_alive_needed, this,
        [this] { when_idle([this] { req_keep_alive(); }); }, Qt::QueuedConnection);
    // The live data counts as a sign of life of the logger as much as a reply does.
    cmd_handler->set_other_channel_heard([live = data_handler] { return live ? live->last_read_ms() : 0; });
}

Logger_Data_Handler_Class::~Logger_Data_Handler_Class()
{
    {
        // The live-data thread runs on a little longer than the command channel: it tells it nothing more.
        std::lock_guard<std::mutex> lock(pair_mutex);
        paired_cmd_serial = 0;
        paired_live_serial = 0;
    }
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
    cmd_handler->set_first_reply_timeout(t.first_reply_ms);
    if (data_handler)
        data_handler->set_connect_timeout_ms(t.connect_ms);
}

bool Logger_Data_Handler_Class::connectLogger(const QHostAddress& address)
{
    {
        std::lock_guard<std::mutex> lock(pair_mutex);
        paired_cmd_serial = 0;
        paired_live_serial = 0;
    }
    logger_connected = 0;
    logger_address = address;
    bool ok = cmd_handler->connect_and_wait(address, CMD_PORT);
    // A cancel is the user's own doing: nothing to tell.
    if (!ok && cmd_handler->last_connect_error() != QAbstractSocket::OperationError) {
        QString err;
        QMetaObject::invokeMethod(cmd_handler, "get_last_error", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(QString, err));
        emit signal_show_tcp_error(connect_failure_text(address, CMD_PORT, cmd_handler->last_connect_error(), err));
    }
    ok = ok && connect_live_channel(address);
    if (!ok || !is_connected()) {
        disconnectLogger();
        return false;
    }
    logger_connected = 1;
    std::lock_guard<std::mutex> lock(pair_mutex);
    paired_cmd_serial = cmd_handler->connection_serial();
    paired_live_serial = data_handler ? data_handler->connection_serial() : 0;
    return true;
}

bool Logger_Data_Handler_Class::connect_live_channel(const QHostAddress& address)
{
    if (!data_handler)
        return true;
    const bool ok = data_handler->connect_and_wait(address, LIVE_DATA_PORT);
    if (!ok && data_handler->last_connect_error() != QAbstractSocket::OperationError) {
        QString err;
        QMetaObject::invokeMethod(data_handler, "get_last_error", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(QString, err));
        emit signal_show_tcp_error(
            connect_failure_text(address, LIVE_DATA_PORT, data_handler->last_connect_error(), err));
    }
    return ok;
}

QString Logger_Data_Handler_Class::connect_failure_text(const QHostAddress& address, quint16 port, int error,
                                                        const QString& reason) const
{
    // The command port is the logger's own address; the live-data port is named when it alone fails.
    const QString where = port == CMD_PORT ? address.toString()
                                           : QStringLiteral("%1 (live-data port %2)").arg(address.toString()).arg(port);
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        // Nothing there refuses only where no logger is.
        return QStringLiteral("No VKD logger listens at %1 (%2).").arg(where, reason);
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("No VKD logger answered at %1 within %2 s.")
            .arg(where)
            .arg(QString::number(double(cmd_handler->connect_timeout()) / 1000.0));
    default:
        return QStringLiteral("The logger at %1 cannot be reached: %2.").arg(where, reason);
    }
}

void Logger_Data_Handler_Class::disconnectLogger()
{
    // A connection that ended for a reason of its own says so once, even when the program closes it after.
    const QString why = cmd_handler->drop_reason();
    if (!why.isEmpty() && logger_connected)
        tell_connection_end(why);
    said_serial = cmd_handler->connection_serial();
    {
        // What the channels notice from now on is the end the program asked for.
        std::lock_guard<std::mutex> lock(pair_mutex);
        paired_cmd_serial = 0;
        paired_live_serial = 0;
    }
    QMetaObject::invokeMethod(cmd_handler, "socket_disconnect", Qt::BlockingQueuedConnection);
    if (QObject* live = live_channel())
        QMetaObject::invokeMethod(live, "socket_disconnect", Qt::BlockingQueuedConnection);
    logger_connected = 0;
    // Frames of the connection just left may still be on their way to the pages.
    drop_live_data();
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
    return cmd_handler->drop_reason();
}

bool Logger_Data_Handler_Class::failure_already_said() const
{
    // Once the end of the connection has been handled, a command finds no logger, and that is its own news.
    // During the connect's steps a page's command whose reply did not come (a refresh on the way) is no news
    // either: the connect goes on or ends with a message of its own, and the page shows what it could not read.
    return cmd_handler->last_command_cancelled() || (logger_connected && !lost_connection_reason().isEmpty())
           || (connect_steps && cmd_handler->last_command_timed_out());
}

bool Logger_Data_Handler_Class::command_link_lost()
{
    if (cmd_handler->is_socket_connected())
        return false;
    last_error = lost_connection_reason();
    if (last_error.isEmpty())
        last_error = get_cmd_response_error_text(make_cmd_error_response(CMD_ERROR_LOGGER_NOT_CONNECTED));
    return true;
}

void Logger_Data_Handler_Class::when_idle(std::function<void()> fn)
{
    // Behind anything still held, so that the order stays the channels' own.
    if (linkwait::depth() == 0 && held.empty()) {
        fn();
        return;
    }
    held.push_back(std::move(fn));
    if (flush_scheduled)
        return;
    flush_scheduled = true;
    linkwait::afterWaits(this, [this] { flush_held(); });
}

void Logger_Data_Handler_Class::flush_held()
{
    flush_scheduled = false;
    while (!held.empty()) {
        // One of them may wait for the logger; what comes meanwhile queues up behind the rest.
        if (linkwait::depth() > 0) {
            flush_scheduled = true;
            linkwait::afterWaits(this, [this] { flush_held(); });
            return;
        }
        std::function<void()> fn = std::move(held.front());
        held.pop_front();
        fn();
    }
}

void Logger_Data_Handler_Class::tell_connection_end(const QString& text)
{
    const quint64 serial = cmd_handler->connection_serial();
    if (said_serial == serial)
        return;
    said_serial = serial;
    emit signal_show_tcp_error(text);
}

void Logger_Data_Handler_Class::connection_ended(const QString& fallback)
{
    const QString why = cmd_handler->drop_reason();
    tell_connection_end(why.isEmpty() ? fallback : why);
    disconnectLogger();
}

void Logger_Data_Handler_Class::check_emit_tcp_error_signal(QString text)
{
    // Errors of a connect attempt are that attempt's result; what ends a standing connection is said once.
    if (logger_connected == 1)
        connection_ended(
            QStringLiteral("The connection to the logger at %1 was lost: %2.").arg(logger_address.toString(), text));
}

void Logger_Data_Handler_Class::format_cmd_timeout_error(int type)
{
    emit signal_show_error_if_connected(
        QStringLiteral("Timeout"),
        QStringLiteral("The logger did not acknowledge the %1 in time.").arg(cfgrecord::recordName(type)));
}

void Logger_Data_Handler_Class::req_keep_alive()
{
    if (!cmd_handler->is_socket_connected())
        return;
    // Nobody asked for it: it neither waits nor shows, and its reply only says that the logger is there.
    cmd_handler->send_cmd_unattended(QByteArrayLiteral("sys_get_software_version()\r\n"), timeouts.text_cmd_ms);
}

void Logger_Data_Handler_Class::begin_connect_steps()
{
    connect_steps = true;
    connect_steps_clock.start();
}

void Logger_Data_Handler_Class::end_connect_steps()
{
    connect_steps = false;
}

bool Logger_Data_Handler_Class::may_send_again() const
{
    return connect_steps && cmd_handler->is_socket_connected() && lost_connection_reason().isEmpty()
           && connect_steps_clock.elapsed() < linktime::scaled(timeouts.connect_steps_ms);
}

bool Logger_Data_Handler_Class::cmd_request_cfg()
{
    unanswered = false;
    if (command_link_lost())
        return false;
    for (;;) {
        // During the connect the step tells an unacknowledged request, once, at its end.
        if (cmd_handler->send_streaming_prot(2, QByteArray(), timeouts.record_ms, !connect_steps))
            return true;
        unanswered = cmd_handler->last_command_timed_out();
        if (!unanswered)
            return false;
        if (!may_send_again()) {
            last_error =
                QStringLiteral("The logger at %1 did not acknowledge the configuration request%2.")
                    .arg(logger_address.toString(),
                         connect_steps ? QStringLiteral(" for %1 s").arg(double(timeouts.connect_steps_ms) / 1000.0)
                                       : QString());
            return false;
        }
    }
}
