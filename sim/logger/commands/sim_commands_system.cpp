// The logger's own status and version queries, and the logging switch the connection gate uses.
#include "sim_command_table.h"
#include "sim_system_state.h"

namespace {

QByteArray softwareVersion(SimCommandContext& c)
{
    // Major and minor are joined by a comma, not the dot of --software-version, so 1.61 is
    // answered as "software_version=1,61".
    return "software_version=" + QByteArray::number(c.knobs.software_major) + ','
           + QByteArray::number(c.knobs.software_minor);
}

QByteArray systemCapabilities(SimCommandContext&)
{
    // gps/agm/can channels/lte/automotive eth/rs485 ports/ethercat as a fully equipped logger.
    return QByteArrayLiteral("sys_system_capabilities=1,1,1,12,1,1,10,1");
}

QByteArray subsystemsReady(SimCommandContext&)
{
    return QByteArrayLiteral("sys_subsystems_rdy=1");
}

QByteArray cpuHardwareVersion(SimCommandContext&)
{
    return QByteArrayLiteral("mst_cpu_hw_version=3");
}

QByteArray disableStopLogging(SimCommandContext& c)
{
    // Only the Recording bit is cleared and the rest of the status word stays as it was. Going
    // through change() edits the shared settings in place, so a word set with --live-status loses
    // nothing but this bit.
    c.system.change([](SimSystemSettings& s) { s.status_bits &= ~SimSystemSettings::Recording; });
    return SimCommandTable::ok();
}

} // namespace

// The handlers above have internal linkage, so this registration is how other files reach them.
// Each entry pairs the command name with its usage text and handler.
void sim_commands_system(SimCommandTable& t)
{
    t.add(QStringLiteral("sys_get_software_version"), QStringLiteral("sys_get_software_version()"), softwareVersion);
    t.add(QStringLiteral("sys_get_system_capabilities"), QStringLiteral("sys_get_system_capabilities()"),
          systemCapabilities);
    t.add(QStringLiteral("sys_get_subsystems_rdy"), QStringLiteral("sys_get_subsystems_rdy()"), subsystemsReady);
    t.add(QStringLiteral("get_mst_cpu_hw_version"), QStringLiteral("get_mst_cpu_hw_version()"), cpuHardwareVersion);
    t.add(QStringLiteral("sys_disable_stop_logging"), QStringLiteral("sys_disable_stop_logging()"), disableStopLogging);
}
