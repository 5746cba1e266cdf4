// The RS485 ports' N5TAP modules.
#include "sim_command_table.h"

namespace {

QByteArray n5tapChannelInfos(SimCommandContext& c)
{
    const int port = c.cmd.number;
    if (port > 9)
        return SimCommandTable::unknownCommand();
    const QByteArray p = QByteArray::number(port);
    const QByteArray channel = c.cmd.args.value(0).toLatin1();
    bool ok = false;
    const int ch = channel.toInt(&ok);
    if (!ok || ch < 1 || ch > 16)
        return SimCommandTable::badArguments();
    // channel, bus termination, module uuid, bootloader, firmware, hardware, 5 unused, 1-wire uuid and status
    return "n5tap_" + p + "_channel_infos=" + channel + ",1,N5TAP-" + p + '-' + channel
           + ",1.02,2.10,B3,0,0,0,0,0,OW-" + p + '-' + channel + ",1";
}

} // namespace

void sim_commands_rs485(SimCommandTable& t)
{
    t.add(QStringLiteral("get_n5tap_#_channel_infos"), QStringLiteral("get_n5tap_P_channel_infos( C )"),
          n5tapChannelInfos);
}
