// The EtherCAT master of interface 0: the slaves on its bus with their TX-PDO entries, as the discovery asks for
// them, and the clearing of its requested slave list. Other answers (counts out of range, short or "ERROR"
// replies) come from the reply overrides of the knobs; silence from no_text_reply.
#include "sim_command_table.h"

namespace {

struct SimEcatEntry {
    const char* name;
    int start_bit;
    int bits;
    int index;
    int subindex;
    int type;
};

struct SimEcatSlave {
    int number;
    const char* name;
    int vendor;
    int product;
    int revision;
};

// Index 0 is the master itself. The name of slave 1 is cut by the discovery (its 20th character is a blank).
const SimEcatSlave kSlaves[] = {
    {0, "Master", 0, 0, 0},
    {1, "EL3102 Analog Input 2Ch", 2, 203305042, 1048576},
    {2, "EL1008", 2, 66072658, 1179648},
};
constexpr int kSlaveCount = int(sizeof kSlaves / sizeof kSlaves[0]);

const SimEcatEntry kEntries[] = {
    {"Status", 0, 16, 0x6000, 1, 6},
    {"Value", 16, 16, 0x6000, 17, 3},
};
constexpr int kEntryCount = int(sizeof kEntries / sizeof kEntries[0]);

// The slave index of the first argument, or -1.
int slaveIndex(const SimCommand& cmd)
{
    bool ok = false;
    const int i = cmd.args.value(0).trimmed().toInt(&ok);
    return ok && i >= 0 && i < kSlaveCount ? i : -1;
}

QByteArray slaveCount(SimCommandContext&)
{
    // The count leaves out the master: indices 0 to n are asked.
    return "ecm_0_slave_cnt=" + QByteArray::number(kSlaveCount - 1);
}

QByteArray txPdoCount(SimCommandContext& c)
{
    const int i = slaveIndex(c.cmd);
    if (i < 0)
        return SimCommandTable::badArguments();
    return "ecm_0_slave_tx_pdo_cnt=" + QByteArray::number(i) + ',' + QByteArray::number(kEntryCount);
}

QByteArray slaveInfos(SimCommandContext& c)
{
    const int i = slaveIndex(c.cmd);
    if (i < 0)
        return SimCommandTable::badArguments();
    const SimEcatSlave& s = kSlaves[i];
    return "ecm_0_slave_infos=" + QByteArray::number(s.number) + ',' + s.name + ',' + QByteArray::number(s.vendor) + ','
           + QByteArray::number(s.product) + ',' + QByteArray::number(s.revision);
}

QByteArray txPdoInfos(SimCommandContext& c)
{
    const int i = slaveIndex(c.cmd);
    bool ok = false;
    const int j = c.cmd.args.value(1).trimmed().toInt(&ok);
    if (i < 0 || !ok || j < 0 || j >= kEntryCount || c.cmd.args.size() != 2)
        return SimCommandTable::badArguments();
    const SimEcatEntry& e = kEntries[j];
    // Each slave's entries follow the previous slave's in the process data.
    const int start = (i * kEntryCount * 16) + e.start_bit;
    return "ecm_0_slave_tx_pdo_infos=" + QByteArray::number(i) + ',' + QByteArray::number(j) + ',' + e.name + ','
           + QByteArray::number(start) + ',' + QByteArray::number(e.bits) + ',' + QByteArray::number(e.index) + ','
           + QByteArray::number(e.subindex) + ',' + QByteArray::number(e.type);
}

QByteArray clearRequestedSlaves(SimCommandContext&)
{
    return SimCommandTable::ok();
}

} // namespace

void sim_commands_ethercat(SimCommandTable& t)
{
    t.add(QStringLiteral("get_ecm_0_slave_cnt"), QStringLiteral("get_ecm_0_slave_cnt()"), slaveCount);
    t.add(QStringLiteral("get_ecm_0_slave_tx_pdo_cnt"), QStringLiteral("get_ecm_0_slave_tx_pdo_cnt(slave)"),
          txPdoCount);
    t.add(QStringLiteral("get_ecm_0_slave_infos"), QStringLiteral("get_ecm_0_slave_infos(slave)"), slaveInfos);
    t.add(QStringLiteral("get_ecm_0_slave_tx_pdo_infos"), QStringLiteral("get_ecm_0_slave_tx_pdo_infos(slave,entry)"),
          txPdoInfos);
    t.add(QStringLiteral("clr_ecm_0_req_slaves"), QStringLiteral("clr_ecm_0_req_slaves()"), clearRequestedSlaves);
}
