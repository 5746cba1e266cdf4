#include "sim_command_catalogue.h"

#include <QRegularExpression>

SimCommandCatalogue::Command SimCommandCatalogue::parse(const QByteArray& text)
{
    Command cmd;
    QByteArray t = text;
    while (t.endsWith('\n') || t.endsWith('\r'))
        t.chop(1);
    const int open = t.indexOf('(');
    const int close = t.lastIndexOf(')');
    if (open < 0 || close < open) {
        cmd.name = QString::fromLatin1(t.trimmed());
        return cmd;
    }
    cmd.name = QString::fromLatin1(t.left(open).trimmed());
    cmd.raw_args = t.mid(open + 1, close - open - 1);
    const QString inner = QString::fromLatin1(cmd.raw_args).trimmed();
    if (!inner.isEmpty()) {
        for (const QString& a : inner.split(QLatin1Char(',')))
            cmd.args.append(a.trimmed());
    }
    return cmd;
}

QStringList SimCommandCatalogue::command_names()
{
    return {QStringLiteral("sys_get_software_version()"),
            QStringLiteral("sys_get_system_capabilities()"),
            QStringLiteral("sys_get_subsystems_rdy()"),
            QStringLiteral("get_mst_cpu_hw_version()"),
            QStringLiteral("sys_disable_stop_logging()"),
            QStringLiteral("sys_restart_lte()"),
            QStringLiteral("sys_write_lte_config(n,text)"),
            QStringLiteral("sys_read_lte_config()"),
            QStringLiteral("get_n5tap_P_channel_infos( C )"),
            QStringLiteral("write_can_N_msg(ext29,rtr,id,len,hexdata)")};
}

QByteArray SimCommandCatalogue::reply(const Command& cmd, const SimKnobs& knobs)
{
    const auto over = knobs.reply_overrides.constFind(cmd.name);
    if (over != knobs.reply_overrides.constEnd())
        return *over;
    if (knobs.error_code != 0)
        return QByteArrayLiteral("ERROR=") + QByteArray::number(knobs.error_code);

    const QString& n = cmd.name;
    if (n == QLatin1String("sys_get_software_version"))
        return "software_version=" + QByteArray::number(knobs.software_major) + ','
               + QByteArray::number(knobs.software_minor);
    if (n == QLatin1String("sys_get_system_capabilities"))
        // gps/agm/can channels/lte/automotive eth/rs485 ports/ethercat as a fully equipped logger.
        return QByteArrayLiteral("sys_system_capabilities=1,1,1,12,1,1,10,1");
    if (n == QLatin1String("sys_get_subsystems_rdy"))
        return QByteArrayLiteral("sys_subsystems_rdy=1");
    if (n == QLatin1String("get_mst_cpu_hw_version"))
        return QByteArrayLiteral("mst_cpu_hw_version=3");
    if (n == QLatin1String("sys_disable_stop_logging") || n == QLatin1String("sys_restart_lte"))
        return QByteArrayLiteral("OK");
    if (n == QLatin1String("sys_write_lte_config")) {
        // "<n>,<text>": the text is the n characters after the first comma, commas included.
        const int comma = cmd.raw_args.indexOf(',');
        bool ok = false;
        const int len = comma < 0 ? -1 : cmd.raw_args.left(comma).trimmed().toInt(&ok);
        if (!ok || len < 0 || cmd.raw_args.size() - comma - 1 != len)
            return QByteArrayLiteral("ERROR=-1103");
        lte_config = cmd.raw_args.mid(comma + 1);
        return QByteArrayLiteral("OK");
    }
    if (n == QLatin1String("sys_read_lte_config"))
        return "sys_lte_config=" + QByteArray::number(lte_config.size()) + ',' + lte_config;

    static const QRegularExpression n5tap(QStringLiteral("^get_n5tap_(\\d)_channel_infos$"));
    const QRegularExpressionMatch m5 = n5tap.match(n);
    if (m5.hasMatch()) {
        const QByteArray port = m5.captured(1).toLatin1();
        const QByteArray channel = cmd.args.value(0).toLatin1();
        bool ok = false;
        const int ch = channel.toInt(&ok);
        if (!ok || ch < 1 || ch > 16)
            return QByteArrayLiteral("ERROR=-1103");
        // channel, bus termination, module uuid, bootloader, firmware, hardware, 5 unused, 1-wire uuid and status
        return "n5tap_" + port + "_channel_infos=" + channel + ",1,N5TAP-" + port + '-' + channel
               + ",1.02,2.10,B3,0,0,0,0,0,OW-" + port + '-' + channel + ",1";
    }
    static const QRegularExpression can(QStringLiteral("^write_can_(\\d+)_msg$"));
    const QRegularExpressionMatch mc = can.match(n);
    if (mc.hasMatch()) {
        const int ch = mc.captured(1).toInt();
        if (ch > 11 || cmd.args.size() != 5)
            return QByteArrayLiteral("ERROR=-1103");
        can_messages_sent.append(cmd.raw_args);
        return QByteArrayLiteral("OK");
    }
    return QByteArrayLiteral("ERROR=-1100");
}
