// CAN frames the program asks the logger to send: the logger puts them on the bus, where the simulated AIM
// modules take their commands (sim_aim_bus); tests read the frames from what the logger received.
#include "sim_command_table.h"
#include "sim_system_state.h"

namespace {

QByteArray writeMessage(SimCommandContext& c)
{
    if (c.cmd.number > 11 || c.cmd.args.size() != 5)
        return SimCommandTable::badArguments();
    const int error = c.system.aim().knobs().error_code;
    if (error != 0)
        return "ERROR=" + QByteArray::number(error);
    bool okId = false, okLength = false;
    const uint32_t id = c.cmd.args.at(2).trimmed().toUInt(&okId, 10);
    const int length = c.cmd.args.at(3).trimmed().toInt(&okLength, 10);
    const QByteArray hex = c.cmd.args.at(4).trimmed().toLatin1();
    const QByteArray data = QByteArray::fromHex(hex);
    // The logger sends what it is given; only a frame that reads as one reaches the modules.
    if (okId && okLength && length >= 0 && length <= 64 && hex.size() == 2 * data.size())
        c.system.aim().frame_sent(c.cmd.number, id, data.left(length));
    return SimCommandTable::ok();
}

} // namespace

void sim_commands_aim(SimCommandTable& t)
{
    t.add(QStringLiteral("write_can_#_msg"), QStringLiteral("write_can_N_msg(ext29,rtr,id,len,hexdata)"), writeMessage);
}
