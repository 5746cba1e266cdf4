// The text commands that the facade sends on behalf of the pages. Each empties last_error, sends with the
// text-command time-out and judges the reply with the reply functions; a failure leaves its reason in
// last_error for the calling page to show.
#include "logger_data_handler_class.h"

#include "cmd_handler_class.h"
#include "cmd_response.h"

namespace {
QString no_response_text(const QString& name)
{
    return QStringLiteral("No CMD-Response. (%1)").arg(name);
}

// Quotes the reply itself, so the user can see what the logger sent.
QString unknown_response_text(const QByteArray& reply)
{
    return QStringLiteral("Unknown CMD-Response.\r\n Response: %1.").arg(cmd_response_text(reply));
}

// Decimal integer; a value that is no number reads as 0.
int to_int(const QString& value)
{
    return value.toInt();
}
} // namespace

// Picks the most telling reason for a missing reply, in falling order: a lost connection, a
// connect step that ran out of time, replies that came too late, and last the plain text. With
// connect_steps_ms at 2500 the second one reads "2.5 s".
QString Logger_Data_Handler_Class::no_reply_text(const QString& name) const
{
    // A reply that never came because the connection ended: the reason is what the user needs.
    const QString dropped = lost_connection_reason();
    if (!dropped.isEmpty())
        return dropped;
    // A connect's step was sent again for as long as the connect may take.
    if (connect_steps)
        return QStringLiteral("%1\r\nThe logger at %2 gave no reply to it for %3 s.")
            .arg(no_response_text(name), logger_address.toString(),
                 QString::number(double(timeouts.connect_steps_ms) / 1000.0));
    // A logger whose replies come, but too late, is slow rather than silent.
    const int late_ms = cmd_handler->slowest_late_reply_ms();
    // Zero stands for no late reply. A delay of 1234 ms is shown as "1.2 s".
    if (late_ms > 0)
        return QStringLiteral("%1\r\nThe logger at %2 answers too slowly: a reply came after %3 s.")
            .arg(no_response_text(name), logger_address.toString(), QString::number(double(late_ms) / 1000.0, 'f', 1));
    return no_response_text(name);
}

QString Logger_Data_Handler_Class::error_reply_text(const QByteArray& reply) const
{
    const QString text = get_cmd_response_error_text(reply);
    const QString dropped = lost_connection_reason();
    // The reason for the loss is added only to the "not connected" error; another error keeps its
    // own text even if a loss is on record.
    if (dropped.isEmpty() || reply != make_cmd_error_response(CMD_ERROR_LOGGER_NOT_CONNECTED))
        return text;
    return QStringLiteral("%1.\r\n%2").arg(text, dropped);
}

// Sends until a reply comes, and repeats only after a time-out and only while may_send_again
// allows it. The result may be empty, which callers must test before they judge the reply.
QByteArray Logger_Data_Handler_Class::send_text(const QString& cmd)
{
    unanswered = false;
    for (;;) {
        const QByteArray reply = cmd_handler->send_cmd(cmd.toLatin1(), timeouts.text_cmd_ms);
        if (!reply.isEmpty())
            return reply;
        // An empty reply does not say why it is empty. One that is no time-out is returned at
        // once, as sending again is meant for silence only.
        unanswered = cmd_handler->last_command_timed_out();
        if (!unanswered || !may_send_again())
            return reply;
    }
}

// For commands that answer with a plain OK or an error. Without error_replies_have_text, anything
// but OK gives the same fixed text, even a proper error reply.
bool Logger_Data_Handler_Class::send_ok_cmd(const QString& cmd, const QString& name, bool error_replies_have_text)
{
    last_error.clear();
    const QByteArray reply = send_text(cmd);
    if (reply.isEmpty()) {
        last_error = no_reply_text(name);
        return false;
    }
    if (is_cmd_response_ok(reply))
        return true;
    if (!error_replies_have_text) {
        last_error = QStringLiteral("Unknown CMD-Response.");
        return false;
    }
    if (is_cmd_response_error(reply))
        last_error = error_reply_text(reply);
    else
        last_error = unknown_response_text(reply);
    return false;
}

// For commands that answer with values. On true, args holds the values of a reply that begins with
// key; on false, args is untouched and last_error has the reason.
bool Logger_Data_Handler_Class::send_query_cmd(const QString& cmd, const QString& name, const QString& key,
                                               QByteArray* reply, QStringList* args)
{
    last_error.clear();
    *reply = send_text(cmd);
    if (reply->isEmpty()) {
        last_error = no_reply_text(name);
        return false;
    }
    // Tested before the key, since an error reply does not begin with the key and would otherwise
    // be reported as unknown.
    if (is_cmd_response_error(*reply)) {
        last_error = error_reply_text(*reply);
        return false;
    }
    if (!reply->startsWith(key.toLatin1())) {
        last_error = unknown_response_text(*reply);
        return false;
    }
    *args = get_cmd_response_args(*reply);
    return true;
}

bool Logger_Data_Handler_Class::cmd_get_software_version(int* major, int* minor)
{
    QByteArray reply;
    QStringList args;
    if (!send_query_cmd(QStringLiteral("sys_get_software_version()\r\n"), QStringLiteral("sys_get_software_version"),
                        QStringLiteral("software_version"), &reply, &args))
        return false;
    // Exactly two values are required, and the outputs are written only after this test, so a
    // failure leaves them as they were.
    if (args.size() != 2) {
        last_error = unknown_response_text(reply);
        return false;
    }
    *major = to_int(args.at(0));
    *minor = to_int(args.at(1));
    return true;
}

bool Logger_Data_Handler_Class::cmd_get_system_capabilities()
{
    QByteArray reply;
    QStringList args;
    if (!send_query_cmd(QStringLiteral("sys_get_system_capabilities()\r\n"), QStringLiteral("sys_system_capabilities"),
                        QStringLiteral("sys_system_capabilities"), &reply, &args))
        return false;
    // Checked before the first assignment, so a short reply leaves all the old capabilities in
    // place. Values beyond the eighth are ignored.
    if (args.size() < 8) {
        last_error = unknown_response_text(reply);
        return false;
    }
    sys_cap_0 = to_int(args.at(0));
    sys_cap_agm = to_int(args.at(1));
    sys_cap_gps = to_int(args.at(2));
    sys_cap_can_channels = to_int(args.at(3));
    sys_cap_lte = to_int(args.at(4));
    sys_cap_automotive_eth = to_int(args.at(5));
    sys_cap_rs485_ports = to_int(args.at(6));
    sys_cap_ethercat = to_int(args.at(7));
    return true;
}

bool Logger_Data_Handler_Class::cmd_get_subsystems_rdy()
{
    QByteArray reply;
    QStringList args;
    if (!send_query_cmd(QStringLiteral("sys_get_subsystems_rdy()\r\n"), QStringLiteral("sys_get_subsystems_rdy"),
                        QStringLiteral("sys_subsystems_rdy"), &reply, &args))
        return false;
    // False here leaves last_error empty, which lets a caller tell "answered, but not ready" from
    // a command that failed.
    return args.size() == 1 && to_int(args.at(0)) == 1;
}

bool Logger_Data_Handler_Class::cmd_get_mst_cpu_hw_version(int* version)
{
    QByteArray reply;
    QStringList args;
    if (!send_query_cmd(QStringLiteral("get_mst_cpu_hw_version()\r\n"), QStringLiteral("get_mst_cpu_hw_version"),
                        QStringLiteral("mst_cpu_hw_version"), &reply, &args))
        return false;
    if (args.isEmpty())
        return false;
    *version = to_int(args.at(0));
    // Zero or less counts as failure, which covers a value that is no number; by then the output
    // has already been written.
    return *version > 0;
}

bool Logger_Data_Handler_Class::cmd_disable_stop_logging()
{
    return send_ok_cmd(QStringLiteral("sys_disable_stop_logging()\r\n"), QStringLiteral("sys_disable_stop_logging"),
                       true);
}

bool Logger_Data_Handler_Class::cmd_restart_lte()
{
    return send_ok_cmd(QStringLiteral("sys_restart_lte()\r\n"), QStringLiteral("sys_restart_lte"), false);
}

bool Logger_Data_Handler_Class::cmd_write_lte_config(const QString& text)
{
    // The length goes in front of the text: "abc" is sent as sys_write_lte_config(3,abc). The text
    // is inserted last, so a "%1" inside it is not taken for a placeholder.
    return send_ok_cmd(QStringLiteral("sys_write_lte_config(%1,%2)\r\n").arg(text.size()).arg(text),
                       QStringLiteral("sys_write_lte_config"), false);
}

// Cuts the text out of the raw reply by its announced length, so commas within it do no harm. For
// sys_lte_config(3,abc) the first comma is at 16 and the three bytes from 17 on are the text.
bool Logger_Data_Handler_Class::cmd_read_lte_config(QString* text)
{
    QByteArray reply;
    QStringList args;
    if (!send_query_cmd(QStringLiteral("sys_read_lte_config()\r\n"), QStringLiteral("sys_read_lte_config"),
                        QStringLiteral("sys_lte_config"), &reply, &args))
        return false;
    if (args.isEmpty())
        return false;
    const int n = to_int(args.at(0));
    if (!text)
        return false;
    // Cleared before the remaining checks, so a malformed reply leaves an empty text rather than
    // an old one.
    text->clear();
    const int p = reply.indexOf(',');
    if (p < 1)
        return false;
    // A negative length is a malformed reply, not "the rest of the reply".
    if (n < 0 || reply.size() - p <= n)
        return false;
    const QByteArray bytes = reply.mid(p + 1, n);
    // The text ends at the first zero byte, even if the announced length goes further.
    const int zero = bytes.indexOf('\0');
    text->append(QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero));
    return true;
}

bool Logger_Data_Handler_Class::cmd_get_n5tap_channel_infos(int port, int channel, QString* moduleUuid,
                                                            QString* oneWireUuid, uint8_t* oneWireStatus,
                                                            uint8_t* busTermination, QString* bootloaderVersion,
                                                            QString* firmwareVersion, QString* hardwareVersion)
{
    QByteArray reply;
    QStringList args;
    // Callers count channels from 0, the command from 1: channel 0 is sent as 1. The port goes
    // into both the command name and the expected reply key.
    if (!send_query_cmd(QStringLiteral("get_n5tap_%1_channel_infos( %2 )\r\n").arg(port).arg(channel + 1),
                        QStringLiteral("n5tap_*_channel_infos"), QStringLiteral("n5tap_%1_channel_infos").arg(port),
                        &reply, &args))
        return false;
    // The highest position read below is 12, so all 13 values must be there. This failure sets no
    // last_error.
    if (args.size() != 13)
        return false;
    *busTermination = uint8_t(to_int(args.at(1)) & 0xFF);
    *oneWireStatus = uint8_t(to_int(args.at(12)) & 0xFF);
    *moduleUuid = args.at(2);
    *bootloaderVersion = args.at(3);
    *firmwareVersion = args.at(4);
    *hardwareVersion = args.at(5);
    *oneWireUuid = args.at(11);
    return true;
}

// Unlike the n5tap query, channel goes into the command name unchanged. Channel 1 with both flags
// 0, id 256, length 2 and data "AB" gives write_can_1_msg(0,0,256,2,AB).
bool Logger_Data_Handler_Class::cmd_send_can_msg(int channel, uint8_t ext29, uint8_t rtr, int id, uint8_t length,
                                                 const QByteArray& data)
{
    // The data is sent as text up to its first zero byte, so zero padding at the end of a buffer
    // stays out of the command.
    const int zero = data.indexOf('\0');
    const QString data_text = QString::fromLatin1(data.constData(), zero < 0 ? data.size() : zero);
    return send_ok_cmd(QStringLiteral("write_can_%1_msg(%2,%3,%4,%5,%6)\r\n")
                           .arg(channel)
                           .arg(int(ext29))
                           .arg(int(rtr))
                           .arg(id)
                           .arg(int(length))
                           .arg(data_text),
                       QStringLiteral("write_can_*_msg"), true);
}
