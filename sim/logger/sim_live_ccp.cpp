// The CCP and XCP sessions the logger runs on its CAN channels and its Ethernet port, as they show on the bus
// and in the live data: every DAQ list's ODTs (on CAN on the list's identifier) at the list's period, and the
// session's state.
#include "sim_live_service.h"

#include "live_record_builder.h"
#include "sim_config_store.h"
#include "sim_signal_values.h"
#include "terminalstruct.h"

#include <iterator>

namespace LB = LiveRecordBuilder;

namespace {

constexpr uint8_t kStateRunning = 18; // "CCP Session Active/Running", "XCP Session Active/Running"
// XCP on Ethernet: "DAQ Running", without an error.
constexpr int8_t kEthStateRunning = 8;
constexpr int8_t kEthNoError = -1;
constexpr int kEthernetSession = 12; // the session's key in daq_transfers, after the twelve CAN channels
constexpr uint64_t kStateIntervalUs = 100000;

// The period of a DAQ list: its rate times its time unit. CCP's unit codes count from 1 µs (1 µs, 10 µs, ...
// 1 s, 10 s, 1 min, 1 h, 1 day; a code without a unit counts as 10 ms), XCP's from 1 ns (0 is 1 ns, 6 is
// 1 ms, 9 is 1 s).
uint64_t periodUs(qint16 unit, qint32 rate, bool xcp)
{
    const uint64_t times = uint64_t(qMax(rate, 1));
    if (xcp) {
        double ns = 1.0;
        for (int i = 0; i < qBound(0, int(unit), 12); ++i)
            ns *= 10.0;
        return qMax<uint64_t>(1, uint64_t(ns / 1000.0 * double(times)));
    }
    static const uint64_t units[] = {1,       10,       100,         1000,          10000,         100000,
                                     1000000, 10000000, 60000000ULL, 3600000000ULL, 86400000000ULL};
    const uint64_t u = unit >= 0 && unit < qint16(std::size(units)) ? units[unit] : 10000;
    return u * times;
}

// Whether a multiple of `period` lies in (before, now].
bool due(uint64_t before, uint64_t now, uint64_t period)
{
    return now / period != before / period;
}

} // namespace

QByteArray SimLiveService::ccp_xcp_sessions(uint64_t now_us, QList<uint32_t> (&daq_ids)[12], QByteArray* states)
{
    QByteArray out;
    if (!config)
        return out;
    // The lists keep their periods in the logger's time, however late a burst comes.
    const uint64_t before = session_clock_us;
    session_clock_us = now_us;
    const bool stateDue = due(before, session_clock_us, kStateIntervalUs);
    for (int c = 0; c < 12; ++c) {
        const StreamingClass_Cfg_CAN& can = config->config()->cfg_can[size_t(c)];
        const StreamingClass_A2L_Module& module = can.a2l_module;
        const StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
        if (!can.can_enabled || !module.get_enabled() || cfg.transport != ACTIVE_A2L_IF_CCP_XCP_O_CAN)
            continue;
        bool session = false;
        for (int d = 0; d < cfg.daqs.size(); ++d) {
            const StreamingClass_A2L_DAQ* daq = cfg.daqs[d];
            if (!daq || daq->odts.isEmpty() || daq->can_id == 0)
                continue;
            session = true;
            const uint32_t id = canIdWord(daq->can_id);
            daq_ids[c] << id;
            const bool xcp = cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeXcp;
            if (!due(before, session_clock_us, periodUs(daq->period_unit, daq->period_rate, xcp)))
                continue;
            // The PID is the ODT's, never one that marks an overload; the frame fits the channel.
            const uint32_t sent = daq_transfers[(quint64(c) << 32) | quint64(d)]++;
            const int length = busLength(qBound(2, 1 + int(daq->get_odt_size()), 64), is_fd(c));
            for (const StreamingClass_A2L_ODT* odt : daq->odts)
                out += LB::canFrame(uint8_t(c), uint32_t(now_us), id,
                                    char(odt->pid) + odt_data(module, *odt, length - 1, sent));
        }
        if (session && stateDue && states)
            *states += LB::ccpXcpStatusFrame(uint8_t(c), kStateRunning, 0);
    }
    return out;
}

QByteArray SimLiveService::odt_data(const StreamingClass_A2L_Module& module, const StreamingClass_A2L_ODT& odt,
                                    int length, uint32_t transfer)
{
    // Each byte counts the list's transfers where no element's measurement has a range, so that every value
    // changes.
    QByteArray data(qMax(0, length), char(transfer & 0xFF));
    int at = 0;
    for (const StreamingClass_A2L_ODT_ELEMENT* el : odt.elements) {
        if (!el)
            continue;
        const QByteArray& value = element_values.bytes(*el, module, transfer);
        const int size = el->split == 1 ? 1 : int(el->size);
        for (int i = 0; i < size && at + i < data.size(); ++i) {
            const int from = el->split == 1 ? int(el->split_offset) : i;
            if (from < value.size())
                data[at + i] = value[from];
        }
        at += size;
    }
    return data;
}

QByteArray SimLiveService::xcp_eth_session(uint64_t now_us, QByteArray* states)
{
    QByteArray out;
    if (!config)
        return out;
    const StreamingClass_Cfg_Ethernet& eth = config->config()->cfg_ethernet;
    const StreamingClass_A2L_Module& module = eth.get_a2l_module();
    const StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
    const uint64_t before = eth_session_clock_us;
    eth_session_clock_us = now_us;
    if (!(eth.get_module_selection() & StreamingClass_Cfg_Ethernet::kSelectXcp) || !module.get_enabled()
        || (cfg.transport != ACTIVE_A2L_IF_XCP_O_UDP && cfg.transport != ACTIVE_A2L_IF_XCP_O_TCP))
        return out;
    bool session = false;
    for (int d = 0; d < cfg.daqs.size(); ++d) {
        const StreamingClass_A2L_DAQ* daq = cfg.daqs[d];
        if (!daq || daq->odts.isEmpty())
            continue;
        session = true;
        if (!due(before, now_us, periodUs(daq->period_unit, daq->period_rate, true)))
            continue;
        const uint32_t sent = daq_transfers[(quint64(kEthernetSession) << 32) | quint64(d)]++;
        for (const StreamingClass_A2L_ODT* odt : daq->odts) {
            // On Ethernet a DTO is as long as its elements.
            int length = 0;
            for (const StreamingClass_A2L_ODT_ELEMENT* el : odt->elements)
                length += el ? (el->split == 1 ? 1 : int(el->size)) : 0;
            QByteArray frame = LB::ethernetFrame(char(odt->pid) + odt_data(module, *odt, length, sent));
            for (int i = 0; i < 4; ++i)
                frame[8 + i] = char((now_us >> (8 * i)) & 0xFF);
            out += frame;
        }
    }
    if (session && states && due(before, now_us, kStateIntervalUs))
        *states += LB::xcpStatusFrame(kEthNoError, kEthStateRunning, 0, kEthNoError);
    return out;
}

uint32_t SimLiveService::canIdWord(qint32 canId)
{
    const uint32_t id = uint32_t(canId);
    return (id & 0x80000000u) ? (0x40000000u | (id & 0x1FFFFFFFu)) : (id & 0x7FFu);
}
