/*
 * Derives the acceptance filters of a CAN channel from its DBC signals and DAQ lists, and cuts the
 * signal selection back when there are more filters than kMaxFilters. The combined list holds the
 * DAQ filters first and the DBC ones after them; the channel's own stored filters are used only
 * when both sources give nothing. The limiting step builds the same list for the selected signals,
 * then clears flags from the end of the signal list.
 */
#include "can_acceptance_filters.h"

#include "streamingclass_a2l_cfg.h"
#include "streamingclass_cfg_can.h"
#include "streamingclass_dbc_signal.h"

#include <QSet>

namespace {

constexpr quint32 kMask11 = 0x7FF;
constexpr quint32 kMask29 = 0x1FFFFFFF;
constexpr quint8 kTypeClassic = 2;
constexpr quint8 kRecordOrLive = StreamingClass_DBC_Signal::kFlagRecord | StreamingClass_DBC_Signal::kFlagLive;

StreamingClass_Cfg_CAN_Filter classicFilter(quint8 is29bit, quint32 id)
{
    StreamingClass_Cfg_CAN_Filter f;
    f.is_29bit = is29bit;
    f.type = kTypeClassic;
    f.reject = 0;
    f.id1 = id;
    f.id2 = is29bit != 0 ? kMask29 : kMask11;
    return f;
}

// A message: its identifier and the format byte, as the filters and signals carry them.
quint64 acceptanceKey(quint8 format, quint32 id)
{
    // The format sits above the 32 identifier bits, so identifier 0x100 gives the key 0x100 with
    // format 0 and 0x100000100 with format 1.
    return (quint64(format) << 32) | id;
}

struct FilterKey {
    quint64 high;
    quint64 low;
    bool operator==(const FilterKey& o) const { return high == o.high && low == o.low; }
};

uint qHash(const FilterKey& k, uint seed = 0)
{
    return ::qHash(k.high, seed) ^ ::qHash(k.low, seed * 31u + 7u);
}

FilterKey filterKey(const StreamingClass_Cfg_CAN_Filter& f)
{
    // All five fields go into the key, so filters that differ only in type or reject stay
    // separate. A 29-bit classic accepting filter has the high half 0x10200.
    return {(quint64(f.is_29bit) << 16) | (quint64(f.type) << 8) | f.reject, (quint64(f.id1) << 32) | f.id2};
}

} // namespace

QList<StreamingClass_Cfg_CAN_Filter> create_filters_for_dbc_signals(const QList<StreamingClass_DBC_Signal*>& dbcSignals,
                                                                    bool selected_only)
{
    QList<StreamingClass_Cfg_CAN_Filter> result;
    QSet<quint64> seen;
    for (const StreamingClass_DBC_Signal* s : dbcSignals) {
        if (!s || (selected_only && (s->flags & kRecordOrLive) == 0))
            continue;
        const quint64 key = acceptanceKey(s->isExtended, s->msgId);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(classicFilter(s->isExtended, s->msgId));
    }
    return result;
}

QList<StreamingClass_Cfg_CAN_Filter> create_filters_for_a2l_daqs(const StreamingClass_A2L_CFG& cfg)
{
    QList<StreamingClass_Cfg_CAN_Filter> result;
    if (cfg.transport != ACTIVE_A2L_IF_CCP_XCP_O_CAN)
        return result;
    for (const StreamingClass_A2L_DAQ* daq : cfg.daqs) {
        if (!daq)
            continue;
        // The sign bit marks the format and the mask then removes it: 0x98DAF110 is negative as a
        // qint32 and gives the 29-bit identifier 0x18DAF110.
        const qint32 id = daq->can_id;
        if (id < 0)
            result.append(classicFilter(1, quint32(id) & kMask29));
        else
            result.append(classicFilter(0, quint32(id) & kMask11));
    }
    return result;
}

QList<StreamingClass_Cfg_CAN_Filter> merge_filter_lists(const QList<StreamingClass_Cfg_CAN_Filter>& a,
                                                        const QList<StreamingClass_Cfg_CAN_Filter>& b)
{
    QList<StreamingClass_Cfg_CAN_Filter> result;
    QSet<FilterKey> seen;
    for (const QList<StreamingClass_Cfg_CAN_Filter>* list : {&a, &b}) {
        for (const StreamingClass_Cfg_CAN_Filter& f : *list) {
            const FilterKey key = filterKey(f);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            result.append(f);
        }
    }
    return result;
}

QList<StreamingClass_Cfg_CAN_Filter> StreamingClass_Cfg_CAN::get_combined_filter_list(bool selected_only) const
{
    QList<StreamingClass_Cfg_CAN_Filter> r =
        merge_filter_lists(create_filters_for_dbc_signals(dbc_signals, selected_only), {});
    // The DAQ filters are the first argument, so they lead the result, and a DBC message with an
    // equal filter adds nothing.
    r = merge_filter_lists(create_filters_for_a2l_daqs(a2l_module.get_a2l_cfg()), r);
    if (!r.isEmpty())
        return r;
    // Merging with an empty list drops the duplicates among the stored filters and keeps their
    // order.
    return merge_filter_lists(filters, {});
}

void StreamingClass_Cfg_CAN::limit_dbc_filters()
{
    const QList<StreamingClass_Cfg_CAN_Filter> combined = get_combined_filter_list(true);
    int excess = combined.size() - kMaxFilters;
    if (excess <= 0)
        return;

    QSet<quint64> filtered; // the messages that have a filter in the combined list
    for (const StreamingClass_Cfg_CAN_Filter& f : combined)
        filtered.insert(acceptanceKey(f.is_29bit, f.id1));

    // Going backwards, the messages whose signals stand last in the list give way first. Once a
    // message is cleared, its earlier signals fail the flag test below, so it is taken off the
    // excess only once.
    for (int i = dbc_signals.size() - 1; i >= 0 && excess > 0; --i) {
        const StreamingClass_DBC_Signal* s = dbc_signals.at(i);
        if ((s->flags & kRecordOrLive) == 0)
            continue;
        const quint8 format = s->isExtended;
        const quint32 id = s->msgId;
        if (!filtered.contains(acceptanceKey(format, id)))
            continue;
        // The whole message goes: every signal of it loses Record and Live.
        for (StreamingClass_DBC_Signal* other : qAsConst(dbc_signals)) {
            if (other->isExtended == format && other->msgId == id)
                other->flags &= quint8(~kRecordOrLive);
        }
        --excess;
    }
}
