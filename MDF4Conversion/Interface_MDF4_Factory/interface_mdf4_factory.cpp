/*
 * Turns the configuration into the complete list of channel groups for a conversion, and
 * separately lists the multiplexed DBC groups that cannot be made. createChannelGroups goes
 * through the sources in a fixed order and appends what each creator returns, ownership moving
 * along with the pointers. DBC signals are first gathered into messages by a combined key;
 * creation and the left-out list share that step, so both see the same messages. DBC and AIM
 * layouts that do not fit are reported through the context and skipped. The channels receive their
 * context last, once all groups exist.
 */
#include "interface_mdf4_factory.h"

#include "channelgroup_names.h"
#include "interface_mdf4_agm.h"
#include "interface_mdf4_can_aim.h"
#include "interface_mdf4_can_ccp_xcp.h"
#include "interface_mdf4_can_dbc.h"
#include "interface_mdf4_eth_xcp.h"
#include "interface_mdf4_ethercat.h"
#include "interface_mdf4_gps.h"
#include "interface_mdf4_n5tap.h"
#include "mdf4_conversion_context.h"
#include "terminalstruct.h"

#include <map>

namespace {

using ChannelVector = std::vector<std::unique_ptr<MDF4_DataChannel>>;

// Standard before extended, then data length, then identifier.
uint64_t dbcMessageKey(const StreamingClass_DBC_Signal& s)
{
    // The identifier fills bits 0 to 31, the data length starts at bit 32 and the format at bit
    // 40. Identifier 0x1A0 with 8 bytes gives 0x8000001A0 as a standard frame and 0x108000001A0 as
    // an extended one, so the two never share a message.
    return uint64_t(s.msgId) | (uint64_t(s.dlc) << 32) | (uint64_t(s.isExtended) << 40);
}

void append(MDF4_ChannelGroupVector& to, MDF4_ChannelGroupVector&& from)
{
    // Leaves null pointers behind in from, which must not be used afterwards.
    for (auto& g : from)
        to.push_back(std::move(g));
}

// A DBC layout that lies outside its message, or has a byte order the readers do not know, gives no channel.
bool dbcLayoutFits(MDF4_Conversion_Context* context, uint8_t canNr, const StreamingClass_DBC_Signal& s,
                   const StreamingClass_DBC_Signal* mux)
{
    // A size of 0 from dbcSignalBytes means that the layout does not fit. The multiplexor is
    // measured against the data length of s, which is also its own, because both come from one
    // message and the length is part of the message key.
    const bool fits = dbcSignalBytes(s.startBit, s.bitLength, s.byteOrder, s.dlc) != 0
                      && (!mux || dbcSignalBytes(mux->startBit, mux->bitLength, mux->byteOrder, s.dlc) != 0);
    if (!fits) {
        context->reportError(toUtf8(QStringLiteral("CAN-DBC Signal %1 does not fit into its message (start bit "
                                                   "%2, length %3, byte order %4): ")
                                        .arg(s.name)
                                        .arg(s.startBit)
                                        .arg(s.bitLength)
                                        .arg(s.byteOrder)
                                    + canDbcMessageText(canNr, s.msgId)));
    }
    return fits;
}

// Sorts the signals of one message in a single pass and builds the multiplexed groups only
// afterwards, because the switch may come later in the list than the signals that depend on it.
MDF4_ChannelGroupVector createCanDbcMessageGroups(MDF4_Conversion_Context* context,
                                                  const std::vector<const StreamingClass_DBC_Signal*>& message,
                                                  uint8_t canNr, const StreamingClass_Cfg_CAN& can)
{
    MDF4_ChannelGroupVector groups;
    const quint8 options = can.get_export_options();
    const QString groupName = buildChannelGroupName(options, QStringLiteral("CAN"), canNr,
                                                    can.get_ch_group_custom_name(), QStringLiteral("DBC"));
    // The message must hold at least one signal; dbcMessagesOf ensures this by creating an entry
    // only when it has a signal to put in.
    const uint32_t msgId = message.front()->msgId;
    ChannelVector plain;
    const StreamingClass_DBC_Signal* mux = nullptr;
    // The map gathers signals with equal multiplexor values and sorts the values: 3, 0, 3 become a
    // group for 0 and then one group for 3 with two signals.
    std::map<uint32_t, std::vector<const StreamingClass_DBC_Signal*>> byMuxValue;
    for (const StreamingClass_DBC_Signal* s : message) {
        switch (s->muxType) {
        case DBC_MUX_NONE:
            if ((s->flags & StreamingClass_DBC_Signal::kFlagRecord) && dbcLayoutFits(context, canNr, *s, nullptr)) {
                plain.push_back(std::make_unique<MDF4_DataChannel_Linear_CAN_DBC>(
                    canNr, *s, channelNameFor(options, groupName, s->name), nullptr));
            }
            break;
        case DBC_MUX_SWITCH:
            // A second switch is reported but does not stop the message; the last one found is
            // used for all multiplexed signals.
            if (mux)
                context->reportError(toUtf8(QStringLiteral("CAN-DBC More than 1 Multiplexor available: ")
                                            + canDbcMessageText(canNr, msgId)));
            mux = s;
            break;
        case DBC_MUX_MULTIPLEXED:
            // The record flag is not looked at yet, so a value whose signals are all unrecorded
            // still gets an entry here, and later a group without channels.
            byMuxValue[uint32_t(s->muxValue)].push_back(s);
            break;
        default:
            break;
        }
    }
    // Added before the multiplexor is checked, so a missing switch costs the message its
    // multiplexed groups only.
    if (!plain.empty())
        groups.push_back(std::make_unique<Interface_MDF4_CAN_DBC>(groupName, std::move(plain), context));
    if (byMuxValue.empty())
        return groups;
    // Without the switch a reader could not tell which value a frame carries, so none of the
    // multiplexed signals can be given a channel.
    if (!mux) {
        context->reportError(toUtf8(QStringLiteral("CAN-DBC Multiplexed channels without Multiplexor: ")
                                    + canDbcMessageText(canNr, msgId)));
        return groups;
    }
    const QString muxGroupName = buildChannelGroupName(options, QStringLiteral("CAN"), canNr,
                                                       can.get_ch_group_custom_name(), QStringLiteral("DBCMUX"));
    for (const auto& value : byMuxValue) {
        ChannelVector channels;
        for (const StreamingClass_DBC_Signal* s : value.second) {
            // The switch is checked again with each signal. If the switch itself does not fit,
            // every recorded multiplexed signal of the message is dropped, each with its own error
            // line.
            if ((s->flags & StreamingClass_DBC_Signal::kFlagRecord) && dbcLayoutFits(context, canNr, *s, mux)) {
                channels.push_back(std::make_unique<MDF4_DataChannel_Linear_CAN_DBC>(
                    canNr, *s, channelNameFor(options, groupName, s->name), mux));
            }
        }
        groups.push_back(std::make_unique<Interface_MDF4_CAN_DBC>(muxGroupName, std::move(channels), context));
    }
    return groups;
}

// The signals of one CAN channel's DBC messages, by message.
std::map<uint64_t, std::vector<const StreamingClass_DBC_Signal*>> dbcMessagesOf(const StreamingClass_Cfg_CAN& can)
{
    std::map<uint64_t, std::vector<const StreamingClass_DBC_Signal*>> messages;
    for (const StreamingClass_DBC_Signal* s : can.dbc_signals) {
        // Null entries are dropped here because the users of this map dereference the pointers
        // unchecked. Within a message the signals keep the order of the configuration.
        if (s)
            messages[dbcMessageKey(*s)].push_back(s);
    }
    return messages;
}

} // namespace

bool CanDbcGroupLeftOut::isFrameOf(uint8_t canNr, const StdLogEntry& entry) const
{
    // The format is compared as well as the number, since a standard and an extended frame with
    // the same identifier value are different messages. The data length must match exactly; a
    // longer frame does not count.
    return entry.type == StdLogEntry::kTypeCan && entry.interfaceIndex == canNr && entry.headerByte2 == dlc
           && ((entry.identifier & StdLogEntry::kExtendedIdFlag) != 0) == extended
           && canIdentifierValue(entry.identifier) == msgId;
}

std::vector<CanDbcGroupLeftOut> canDbcGroupsLeftOut(const TerminalStruct& cfg, uint8_t canNr)
{
    std::vector<CanDbcGroupLeftOut> out;
    const StreamingClass_Cfg_CAN& can = cfg.cfg_can[canNr];
    for (const auto& message : dbcMessagesOf(can)) {
        bool hasSwitch = false;
        bool hasMultiplexed = false;
        for (const StreamingClass_DBC_Signal* s : message.second) {
            hasSwitch = hasSwitch || s->muxType == DBC_MUX_SWITCH;
            // Only multiplexed signals that are to be recorded count, while a switch counts with
            // or without its record flag.
            hasMultiplexed =
                hasMultiplexed
                || (s->muxType == DBC_MUX_MULTIPLEXED && (s->flags & StreamingClass_DBC_Signal::kFlagRecord));
        }
        // Equal flags mean that both parts are there or that neither is, so nothing is missing. A
        // switch alone (true, false) or recorded multiplexed signals alone (false, true) go on to
        // the list.
        if (hasSwitch == hasMultiplexed)
            continue;
        // Any signal of the message would do: identifier, data length and format are the key they
        // were gathered by.
        const StreamingClass_DBC_Signal& s = *message.second.front();
        CanDbcGroupLeftOut left;
        left.group = buildChannelGroupName(can.get_export_options(), QStringLiteral("CAN"), canNr,
                                           can.get_ch_group_custom_name(), QStringLiteral("DBCMUX"));
        left.message = canDbcMessageText(canNr, s.msgId);
        left.msgId = s.msgId;
        left.extended = s.isExtended != 0;
        left.dlc = s.dlc;
        out.push_back(left);
    }
    return out;
}

MDF4_ChannelGroupVector createCanDbcGroupsOfChannel(MDF4_Conversion_Context* context, uint8_t canNr,
                                                    const TerminalStruct& cfg)
{
    const StreamingClass_Cfg_CAN& can = cfg.cfg_can[canNr];
    MDF4_ChannelGroupVector groups;
    // Walks the messages in key order, which fixes the order of the groups.
    for (const auto& message : dbcMessagesOf(can))
        append(groups, createCanDbcMessageGroups(context, message.second, canNr, can));
    return groups;
}

MDF4_ChannelGroupVector createCanAimGroups(MDF4_Conversion_Context* context, const TerminalStruct& cfg)
{
    MDF4_ChannelGroupVector groups;
    for (uint8_t c = 0; c < cfg.cfg_can.size(); ++c) {
        const QList<AimMsgMeta>& rows = *cfg.cfg_can[c].get_aim_modules();
        for (int m = 0; m < rows.size(); ++m) {
            const AimMsgMeta& row = rows[m];
            // This test comes first because rows without sample bits have to be stopped before the
            // layout check, which they could pass. They are reported as a warning, whereas a
            // layout that does not fit is an error.
            if (!Interface_MDF4_CAN_AIM::channelsHoldSamples(row)) {
                // Channels without bits would pass any length check: a head could ask for millions of them.
                context->reportWarning(toUtf8(QStringLiteral("CAN-AIM module %1 is left out: %2 channels of %3 "
                                                             "samples of %4 bytes cannot be read from a message of "
                                                             "%5 bytes (CAN-%6 msgID:%7).")
                                                  .arg(m)
                                                  .arg(row.channelsInMsg)
                                                  .arg(row.samplesInMsg)
                                                  .arg(row.sampleSizeInBytes)
                                                  .arg(row.msgLength)
                                                  .arg(c)
                                                  .arg(uint32_t(row.MsgId), 0, 16)));
                continue;
            }
            // A layout size of 0 stands for a row that does not fit. A channel count of zero or
            // below is refused along with it, so a group is built only from a row with at least
            // one channel.
            if (Interface_MDF4_CAN_AIM::layoutBytes(row) == 0 || row.channelsInMsg <= 0) {
                context->reportError(toUtf8(QStringLiteral("CAN-AIM module %1 does not fit into its message of %2 "
                                                           "bytes (%3 channels of %4 samples of %5 bytes, gap %6): "
                                                           "CAN-%7 msgID:%8")
                                                .arg(m)
                                                .arg(row.msgLength)
                                                .arg(row.channelsInMsg)
                                                .arg(row.samplesInMsg)
                                                .arg(row.sampleSizeInBytes)
                                                .arg(row.gapBetweenChannelsInBytes)
                                                .arg(c)
                                                .arg(uint32_t(row.MsgId), 0, 16)));
                continue;
            }
            // The name carries the row's index in the configuration, not a running count. If row 1
            // of channel 0 is left out, the groups are CAN_0_AIM_0 and CAN_0_AIM_2, and the
            // numbers still agree with those in the messages above.
            groups.push_back(std::make_unique<Interface_MDF4_CAN_AIM>(c, QStringLiteral("CAN_%1_AIM_%2").arg(c).arg(m),
                                                                      row, context));
        }
    }
    return groups;
}

MDF4_ChannelGroupVector createChannelGroups(MDF4_Conversion_Context* context, const TerminalStruct& cfg)
{
    MDF4_ChannelGroupVector groups;
    if (cfg.cfg_gps.enabled)
        groups.push_back(std::make_unique<Interface_MDF4_GPS>(context));
    if (cfg.cfg_agm.enabled)
        groups.push_back(std::make_unique<Interface_MDF4_AGM>(context));
    for (int port = 0; port < int(cfg.cfg_rs485.size()); ++port) {
        const StreamingClass_Cfg_RS485& rs485 = cfg.cfg_rs485[size_t(port)];
        // Both settings are needed: a port with N5TAP enabled but its supply output off gets no
        // group.
        if (rs485.n5tap_cfg.enabled && rs485.supply_out_enabled)
            groups.push_back(std::make_unique<Interface_MDF4_N5TAP>(port, context));
    }
    for (uint8_t c = 0; c < cfg.cfg_can.size(); ++c)
        append(groups, createCanDbcGroupsOfChannel(context, c, cfg));
    // A loop of its own, so that the DBC groups of all channels come before the first CCP/XCP
    // group. Merging it with the loop above would change the order of the groups.
    for (int c = 0; c < int(cfg.cfg_can.size()); ++c)
        append(groups, Interface_MDF4_CAN_CCP_XCP::createGroups(context, cfg, c));
    for (uint8_t i = 0; i < cfg.cfg_ethercat.size(); ++i)
        append(groups, createEthercatRecordGroups(context, i, cfg));
    append(groups, Interface_MDF4_ETH_XCP::createGroups(context, cfg, 0));
    append(groups, createCanAimGroups(context, cfg));

    // The DBC, EtherCAT and GPS channels are constructed without a context argument, so it is set
    // here in one place. Code that calls one of the creators directly does not get this step and
    // has to see to the context itself.
    for (const auto& group : groups) {
        for (const auto& channel : group->dataChannels)
            channel->context = context;
    }
    return groups;
}
