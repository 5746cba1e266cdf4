// The RS485 ports: their supply and line speed, the transparent mode of the port CPUs, the transmit buffers
// through which the program talks to the N5TAP modules (which answer through sim_rs485_bus), and the N5TAP
// channel information.
#include "sim_command_table.h"
#include "sim_system_state.h"

namespace {

// A port above 9 is answered as an unknown command before the argument is looked at. The channel
// is parsed only for the range check and goes into the reply as the text received, so "07" comes
// back as "07". A missing argument reads as empty text, fails the conversion and is refused.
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
    return "n5tap_" + p + "_channel_infos=" + channel + ",1,N5TAP-" + p + '-' + channel + ",1.02,2.10,B3,0,0,0,0,0,OW-"
           + p + '-' + channel + ",1";
}

// The single decimal argument of a command, or -1.
int onlyNumber(const SimCommandContext& c)
{
    // -1 can stand for failure because the callers accept no negative value; a literal "-1" is
    // therefore refused like unreadable text.
    if (c.cmd.args.size() != 1)
        return -1;
    bool ok = false;
    const int v = c.cmd.args.at(0).trimmed().toInt(&ok, 10);
    return ok ? v : -1;
}

// Only checks the port and the argument; no simulated state changes.
QByteArray supplyOut(SimCommandContext& c)
{
    const int on = onlyNumber(c);
    if (c.cmd.number > 9 || (on != 0 && on != 1))
        return SimCommandTable::badArguments();
    return SimCommandTable::ok();
}

QByteArray baudrate(SimCommandContext& c)
{
    // The test for zero or less covers a baud rate of 0 as well as the -1 of onlyNumber. The rate
    // itself is not stored.
    if (c.cmd.number > 9 || onlyNumber(c) <= 0)
        return SimCommandTable::badArguments();
    return SimCommandTable::ok();
}

QByteArray cpuTransparentMode(SimCommandContext& c)
{
    const int on = onlyNumber(c);
    // The bus is asked only once the argument is known to be 0 or 1. It decides which CPU numbers
    // it takes, and its refusal becomes the same bad-arguments reply.
    if ((on != 0 && on != 1) || !c.system.rs485().set_transparent(c.cmd.number, on == 1))
        return SimCommandTable::badArguments();
    return SimCommandTable::ok();
}

QByteArray allTransparentMode(SimCommandContext& c)
{
    const int on = onlyNumber(c);
    if (on != 0 && on != 1)
        return SimCommandTable::badArguments();
    c.system.rs485().set_all_transparent(on == 1);
    return SimCommandTable::ok();
}

// write_cpu_N_buff(offset,count,hexdata)
QByteArray writeCpuBuffer(SimCommandContext& c)
{
    if (c.cmd.args.size() != 3)
        return SimCommandTable::badArguments();
    bool okOffset = false, okCount = false;
    const int offset = c.cmd.args.at(0).toInt(&okOffset, 10);
    const int count = c.cmd.args.at(1).toInt(&okCount, 10);
    const QByteArray hex = c.cmd.args.at(2).toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex skips characters that are no hex digits, so the decoded size is compared as well as
    // the text length: "12GG" with count 2 has the right length but decodes to one byte. A
    // negative count fails the first comparison. The buffer write stands last, so it runs only
    // when the other checks have passed; judging the offset is left to it.
    if (!okOffset || !okCount || hex.size() != 2 * count || bytes.size() != count
        || !c.system.rs485().write_cpu_buffer(c.cmd.number, offset, bytes))
        return SimCommandTable::badArguments();
    return SimCommandTable::ok();
}

// write_rs485_N_buff(0,length)
QByteArray sendRs485Buffer(SimCommandContext& c)
{
    // The offset is compared as text, so "00" is refused too. The length is only parsed here;
    // whether it is acceptable is up to send_buffer.
    if (c.cmd.args.size() != 2 || c.cmd.args.at(0) != QLatin1String("0"))
        return SimCommandTable::badArguments();
    bool ok = false;
    const int length = c.cmd.args.at(1).toInt(&ok, 10);
    if (!ok || !c.system.rs485().send_buffer(c.cmd.number, length))
        return SimCommandTable::badArguments();
    return SimCommandTable::ok();
}

} // namespace

// In the names with a "#", that place stands for the port or CPU number, which the handlers read
// from c.cmd.number; the arguments hold only what is between the brackets.
void sim_commands_rs485(SimCommandTable& t)
{
    t.add(QStringLiteral("get_n5tap_#_channel_infos"), QStringLiteral("get_n5tap_P_channel_infos( C )"),
          n5tapChannelInfos);
    t.add(QStringLiteral("set_rs485_#_supply_out"), QStringLiteral("set_rs485_P_supply_out(0|1)"), supplyOut);
    t.add(QStringLiteral("set_rs485_#_baudrate"), QStringLiteral("set_rs485_P_baudrate(baud)"), baudrate);
    t.add(QStringLiteral("set_cpu_#_transparent_mode"), QStringLiteral("set_cpu_C_transparent_mode(0|1) (CPU 8-12)"),
          cpuTransparentMode);
    t.add(QStringLiteral("sys_set_transparent_mode"), QStringLiteral("sys_set_transparent_mode(0|1)"),
          allTransparentMode);
    t.add(QStringLiteral("write_cpu_#_buff"), QStringLiteral("write_cpu_C_buff(offset,count,hexdata)"), writeCpuBuffer);
    t.add(QStringLiteral("write_rs485_#_buff"), QStringLiteral("write_rs485_P_buff(0,length)"), sendRs485Buffer);
}
