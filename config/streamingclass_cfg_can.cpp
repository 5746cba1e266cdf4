/*
 * Keeps a CAN channel's bus settings and streams the whole channel as one versioned record.
 * Loading from an A2L module takes the bit rate and sample point out of the module's
 * configuration, has calc_bit_timing search for matching dividers and segments, and stores them in
 * the same fields that copying, comparing and streaming use. Reading accepts older layouts by
 * branching on the version, and it replaces the DBC signal objects, so pointers to the old ones do
 * not survive it.
 */
#include "streamingclass_cfg_can.h"

#include "streaming_frame.h"

#include <QDebug>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kCanClockHz = 120000000.0;

// The channel settings after a CCP/XCP-on-CAN module has been loaded: data phase at the default 500 kbit/s.
constexpr quint8 kDefaultClkDivFast = 15;
// Together with the divider: 120 MHz / 15 / (1 + 11 + 4) = 500 kbit/s, sampled at 12 / 16 = 75 %.
constexpr quint8 kDefaultTseg1Fast = 11;
constexpr quint8 kDefaultTseg2Fast = 4;
constexpr quint8 kDefaultSjwFast = 1;

} // namespace

StreamingClass_Cfg_CAN::StreamingClass_Cfg_CAN()
{
    a2l_module.clear();
}

StreamingClass_Cfg_CAN::~StreamingClass_Cfg_CAN()
{
    // The list holds plain pointers, so the signals have to be freed here. Copying a channel is
    // disabled, which keeps two channels from freeing the same signals.
    recordframe::deleteAll(dbc_signals);
}

void StreamingClass_Cfg_CAN::copy_channel_settings(const StreamingClass_Cfg_CAN& other)
{
    // Takes the fields that operator!= compares, plus the enable, so afterwards the two channels
    // compare equal. A setting added to one of the two functions belongs in the other as well.
    // Filters, signals, AIM rows, the module and the remote-frame bytes stay as they are.
    can_enabled = other.can_enabled;
    can_mode = other.can_mode;
    listen_only = other.listen_only;
    no_automatic_retransmission = other.no_automatic_retransmission;
    termination = other.termination;
    clkdiv = other.clkdiv;
    tseg_1 = other.tseg_1;
    tseg_2 = other.tseg_2;
    sjw = other.sjw;
    clkdiv_fast = other.clkdiv_fast;
    tseg_1_fast = other.tseg_1_fast;
    tseg_2_fast = other.tseg_2_fast;
    sjw_fast = other.sjw_fast;
    ch_group_custom_name = other.ch_group_custom_name;
    export_options = other.export_options;
}

bool operator!=(const StreamingClass_Cfg_CAN& a, const StreamingClass_Cfg_CAN& b)
{
    return a.can_mode != b.can_mode || a.listen_only != b.listen_only
           || a.no_automatic_retransmission != b.no_automatic_retransmission || a.termination != b.termination
           || a.clkdiv != b.clkdiv || a.tseg_1 != b.tseg_1 || a.tseg_2 != b.tseg_2 || a.sjw != b.sjw
           || a.clkdiv_fast != b.clkdiv_fast || a.tseg_1_fast != b.tseg_1_fast || a.tseg_2_fast != b.tseg_2_fast
           || a.sjw_fast != b.sjw_fast || a.ch_group_custom_name != b.ch_group_custom_name
           || a.export_options != b.export_options;
}

void calc_bit_timing(int bitRate, int samplePoint, int* clkdiv, int* tseg1, int* tseg2)
{
    if (!clkdiv || !tseg1 || !tseg2)
        return;
    // These values are the result when bitRate is zero or negative: the starting rate of 0 is then
    // nearer than any rate the search can produce.
    int bestDiv = 15;
    int bestSeg1 = 11;
    int bestSeg2 = 4;
    qint64 bestRate = 0;
    double bestSample = 0.0;
    // The search stops at the divider a read keeps, so that what is found survives the record's round trip.
    for (int d = 1; d <= StreamingClass_Cfg_CAN::kMaxClkDiv; ++d) {
        for (int s1 = 2; s1 <= 64; ++s1) {
            for (int s2 = 1; s2 <= 16; ++s2) {
                const int n = s1 + s2 + 1;
                // The cast drops the fraction, so a target of 333333 counts as met exactly by 120
                // MHz / 5 / 72 = 333333.33.
                const qint64 rate = qint64(kCanClockHz / d / n);
                // The sample is taken after the one-quantum sync segment and segment 1, hence s1 +
                // 1 out of n.
                const double sample = (s1 + 1) * 100.0 / n;
                const qint64 error = std::llabs(qint64(bitRate) - rate);
                const qint64 bestError = std::llabs(qint64(bitRate) - bestRate);
                // The bit rate decides first and the sample point only breaks ties. For 500000
                // bit/s at 80 %, 240 quanta are needed; dividers 1 and 2 would need n = 240 and
                // 120, above the maximum of 81. Divider 3 with n = 80 fits, and segments 63 and 16
                // give 64 / 80 = 80 %. Divider 4 with 47 and 12 is equally good, but the strict
                // comparison keeps the earlier find.
                if (error < bestError
                    || (error == bestError && std::abs(samplePoint - sample) < std::abs(samplePoint - bestSample))) {
                    bestDiv = d;
                    bestSeg1 = s1;
                    bestSeg2 = s2;
                    bestRate = rate;
                    bestSample = sample;
                }
            }
        }
    }
    *clkdiv = bestDiv;
    *tseg1 = bestSeg1;
    *tseg2 = bestSeg2;
    qDebug() << "T-BR:" << bitRate << " T-SP:" << samplePoint;
    qDebug() << "Calculated: " << bestRate << " SamplePoint:" << bestSample << " Clk:" << bestDiv
             << " Tseg1:" << bestSeg1 << " Tseg2:" << bestSeg2;
}

void StreamingClass_Cfg_CAN::load_can_cfg_from_a2l()
{
    const StreamingClass_A2L_CFG& cfg = a2l_module.get_a2l_cfg();
    switch (cfg.transport) {
    case ACTIVE_A2L_IF_CCP_XCP_O_CAN:
        qDebug() << "Active Interface - ACTIVE_A2L_IF_CCP_XCP_O_CAN -- load_can_cfg_from_a2l";
        break;
    case ACTIVE_A2L_IF_XCP_O_UDP:
    case ACTIVE_A2L_IF_XCP_O_TCP:
        qWarning() << "Active Interface - ACTIVE_A2L_IF_XCP_... Ethernet  -- load_can_cfg_from_a2l - IF you see "
                      "this something with eth landed in can..";
        return;
    default:
        return;
    }

    can_enabled = 1;
    can_mode = 0;
    listen_only = 0;
    no_automatic_retransmission = 1;
    termination = 0;
    // Forced into 1 to 16: 0 becomes 1 and 20 becomes 16.
    sjw = cfg.sjw == 0 ? 1 : (cfg.sjw > 16 ? 16 : cfg.sjw);

    int div = 0;
    int seg1 = 0;
    int seg2 = 0;
    calc_bit_timing(cfg.baudrate, cfg.sample_point, &div, &seg1, &seg2);
    if (div >= 1 && div <= kMaxClkDiv)
        clkdiv = quint16(div);
    if (seg1 >= 2 && seg1 <= 64)
        tseg_1 = quint8(seg1);
    if (seg2 >= 1 && seg2 <= 16)
        tseg_2 = quint8(seg2);

    clkdiv_fast = kDefaultClkDivFast;
    tseg_1_fast = kDefaultTseg1Fast;
    tseg_2_fast = kDefaultTseg2Fast;
    sjw_fast = kDefaultSjwFast;
    std_remote_frames_reject = 0;
    ext_remote_frames_reject = 0;
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_CAN& can)
{
    return recordframe::writeBlob(out, StreamingClass_Cfg_CAN::kFormatVersion, [&](QDataStream& s) {
        s << can.can_enabled << can.can_mode << can.listen_only << can.no_automatic_retransmission << can.termination;
        s << can.clkdiv << can.tseg_1 << can.tseg_2 << can.sjw;
        s << can.clkdiv_fast << can.tseg_1_fast << can.tseg_2_fast << can.sjw_fast;
        s << can.std_remote_frames_reject << can.ext_remote_frames_reject;
        recordframe::writeList(s, can.filters);
        recordframe::writePtrList(s, can.dbc_signals);
        s << can.a2l_module;
        s << can.ch_group_custom_name << can.export_options;
        // The rows follow with no frame of their own, so this count is the only thing that tells a
        // reader how many there are.
        s << qint32(can.aim_modules.size());
        for (const AimMsgMeta& row : can.aim_modules)
            writeAimRow(s, row);
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_CAN& can)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 version) {
        s >> can.can_enabled >> can.can_mode >> can.listen_only >> can.no_automatic_retransmission >> can.termination;
        s >> can.clkdiv >> can.tseg_1 >> can.tseg_2 >> can.sjw;
        if (can.clkdiv > StreamingClass_Cfg_CAN::kMaxClkDiv)
            can.clkdiv = StreamingClass_Cfg_CAN::kMaxClkDiv;
        s >> can.clkdiv_fast >> can.tseg_1_fast >> can.tseg_2_fast >> can.sjw_fast;
        s >> can.std_remote_frames_reject >> can.ext_remote_frames_reject;
        recordframe::readList(s, can.filters);
        // The old signals are set aside rather than deleted at once, because keep_dbc_live_values
        // works on both lists. They are freed only after that call, and pointers handed out
        // earlier by extract_dbc_live_values are invalid from then on.
        QList<StreamingClass_DBC_Signal*> previous;
        previous.swap(can.dbc_signals);
        recordframe::readPtrList(s, can.dbc_signals);
        keep_dbc_live_values(previous, can.dbc_signals);
        recordframe::deleteAll(previous);

        // Only bodies from version 2 on contain a module. Version 0 empties the channel's module,
        // while version 1 leaves the present one untouched.
        if (version >= 2)
            s >> can.a2l_module;
        else if (version == 0)
            can.a2l_module.clear();

        if (version >= 3) {
            s >> can.ch_group_custom_name >> can.export_options;
        } else {
            can.ch_group_custom_name = QStringLiteral("");
            can.export_options = 0;
        }

        // Cleared before the version check, so a body older than version 4 leaves no rows from the
        // previous configuration.
        can.aim_modules.clear();
        if (version >= 4) {
            // Rows have no blob of their own: only the end of the body bounds a damaged count.
            quint32 count = 0;
            s >> count;
            for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
                AimMsgMeta row;
                readAimRow(s, row);
                // A row cut off by the end of the data is dropped; the complete rows before it
                // stay.
                if (s.status() != QDataStream::Ok)
                    break;
                can.aim_modules.append(row);
            }
        }
    });
}
