// The CAN channels: messages the program asks the logger to send (tests read them from what it received).
#include "sim_command_table.h"

namespace {

QByteArray writeMessage(SimCommandContext& c)
{
    if (c.cmd.number > 11 || c.cmd.args.size() != 5)
        return SimCommandTable::badArguments();
    return SimCommandTable::ok();
}

} // namespace

void sim_commands_can(SimCommandTable& t)
{
    t.add(QStringLiteral("write_can_#_msg"), QStringLiteral("write_can_N_msg(ext29,rtr,id,len,hexdata)"),
          writeMessage);
}
