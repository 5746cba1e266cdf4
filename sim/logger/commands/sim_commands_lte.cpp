// The LTE modem: restart, and its configuration text kept until read back.
#include "sim_command_table.h"

namespace {

struct LteState {
    QByteArray config;
};

QByteArray restart(SimCommandContext&)
{
    return SimCommandTable::ok();
}

QByteArray writeConfig(SimCommandContext& c)
{
    // "<n>,<text>": the text is the n characters after the first comma, commas included.
    const QByteArray& raw = c.cmd.raw_args;
    const int comma = raw.indexOf(',');
    bool ok = false;
    const int len = comma < 0 ? -1 : raw.left(comma).trimmed().toInt(&ok);
    if (!ok || len < 0 || raw.size() - comma - 1 != len)
        return SimCommandTable::badArguments();
    c.state.of<LteState>().config = raw.mid(comma + 1);
    return SimCommandTable::ok();
}

QByteArray readConfig(SimCommandContext& c)
{
    const QByteArray& config = c.state.of<LteState>().config;
    return "sys_lte_config=" + QByteArray::number(config.size()) + ',' + config;
}

} // namespace

void sim_commands_lte(SimCommandTable& t)
{
    t.add(QStringLiteral("sys_restart_lte"), QStringLiteral("sys_restart_lte()"), restart);
    t.add(QStringLiteral("sys_write_lte_config"), QStringLiteral("sys_write_lte_config(n,text)"), writeConfig);
    t.add(QStringLiteral("sys_read_lte_config"), QStringLiteral("sys_read_lte_config()"), readConfig);
}
