#pragma once
// The whole configuration of one of the logger's twelve CAN / CAN-FD channels: mode, bus options, nominal
// and data-phase bit timing on the 120 MHz CAN clock, remote-frame handling, manual acceptance filters, the
// DBC signals chosen for recording and live display, the CCP/XCP module of an A2L file, the MDF4 naming
// of its channel groups and the AIM module layouts on the bus. Configuration record type 20 + channel.
//
// Owns the signals in `dbc_signals` and, through the module, every A2L record. Not copyable: copy a
// channel through its blob. GUI thread only.
#include "aimmsgmeta.h"
#include "streamingclass_a2l_module.h"
#include "streamingclass_cfg_can_filter.h"
#include "streamingclass_dbc_signal.h"

#include <QDataStream>
#include <QList>
#include <QString>
#include <QtGlobal>

class CAN_Msg_Class;

class StreamingClass_Cfg_CAN {
public:
    static constexpr qint32 kFormatVersion = 4;
    // The divider range that the channel dialog offers and that a read keeps.
    static constexpr int kMaxClkDiv = 512;
    // The logger accepts at most this many acceptance filters per channel.
    static constexpr int kMaxFilters = 128;

    // export_options bits 0-1: 0 module meta data only, 1 meta data and custom name merged, 2 or 3 the
    // custom name only; bit 2: channel names are the group name, "_" and the signal name.
    static constexpr quint8 kExportNamingMask = 0x03;
    static constexpr quint8 kExportMergeGroupIntoChannelName = 0x04;

    StreamingClass_Cfg_CAN();
    ~StreamingClass_Cfg_CAN();
    StreamingClass_Cfg_CAN(const StreamingClass_Cfg_CAN&) = delete;
    StreamingClass_Cfg_CAN& operator=(const StreamingClass_Cfg_CAN&) = delete;

    QList<AimMsgMeta>* get_aim_modules() { return &aim_modules; }
    const QList<AimMsgMeta>* get_aim_modules() const { return &aim_modules; }
    void set_aim_modules(const QList<AimMsgMeta>& modules) { aim_modules = modules; }
    QList<AimMsgMeta> copy_aim_modules() const { return aim_modules; }
    void clear_aim_modules() { aim_modules.clear(); }
    quint8 get_export_options() const { return export_options; }
    void set_export_options(quint8 options) { export_options = options; }
    QString get_ch_group_custom_name() const { return ch_group_custom_name; }
    void set_ch_group_custom_name(const QString& name) { ch_group_custom_name = name; }

    // Bus settings for CCP/XCP on CAN from `a2l_module`: channel on, classic CAN, single shot, the nominal
    // timing found for the module's bit rate and sample point, the data phase at its defaults. A module for
    // XCP on Ethernet only draws a warning; any other transport changes nothing.
    void load_can_cfg_from_a2l();

    // Decodes the channel's Live DBC signals from received frames of this channel and returns the signals
    // that got a value, in decoding order, one entry per decoded occurrence. The entries point into
    // `dbc_signals`; the caller does not own them.
    QList<StreamingClass_DBC_Signal*> extract_dbc_live_values(const QList<CAN_Msg_Class*>& frames);

    // The acceptance filters the channel needs: one per DAQ list identifier of a CCP/XCP-on-CAN module,
    // then one per further message of the DBC signals (only the Record or Live ones with selected_only);
    // when both give none, the manual filters without duplicates.
    QList<StreamingClass_Cfg_CAN_Filter> get_combined_filter_list(bool selected_only) const;
    // Takes DBC messages out of recording and live display, last signals first, until the combined list
    // (selected signals only) fits into kMaxFilters or no flagged signal is left.
    void limit_dbc_filters();

    // Copies enable, mode, bus options, the eight timing fields, custom name and export options.
    void copy_channel_settings(const StreamingClass_Cfg_CAN& other);

    StreamingClass_A2L_Module a2l_module;
    quint8 can_enabled = 0;
    quint8 can_mode = 0; // 0 "CAN", 1 "CAN-FD ", 2 "CAN-FD (with Bit-Rate-Switching)"
    quint8 listen_only = 0;
    quint8 no_automatic_retransmission = 0; // "SingleShot"
    quint8 termination = 0;                 // 120 Ohm
    quint16 clkdiv = 15;                    // nominal: 1 to 512
    quint8 tseg_1 = 11;                     // 2 to 64
    quint8 tseg_2 = 4;                      // 1 to 16
    quint8 sjw = 1;                         // 1 to 16
    quint8 clkdiv_fast = 15;                // data phase: 1 to 32
    quint8 tseg_1_fast = 11;                // 2 to 16
    quint8 tseg_2_fast = 4;                 // 1 to 8
    quint8 sjw_fast = 1;                    // 1 to 4
    quint8 std_remote_frames_reject = 0;    // 0 "filter", 1 "reject"
    quint8 ext_remote_frames_reject = 0;
    QList<StreamingClass_Cfg_CAN_Filter> filters;
    QList<StreamingClass_DBC_Signal*> dbc_signals; // owned
    QString ch_group_custom_name = QStringLiteral("");
    quint8 export_options = 0;
    QList<AimMsgMeta> aim_modules;
};

// True when mode, bus options, the eight timing fields, custom name or export options differ; the enable,
// the remote-frame bytes, the lists and the module take no part.
bool operator!=(const StreamingClass_Cfg_CAN& a, const StreamingClass_Cfg_CAN& b);

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_CAN& can);
// Reads a channel blob of any version. A divider above 512 is read as 512; counts stop at the end of data.
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_CAN& can);

// The nominal timing (divider 1 to 512, segment 1 2 to 64, segment 2 1 to 16) whose bit rate on the
// 120 MHz clock comes closest to bitRate (bit/s), and among those the sample point closest to samplePoint
// (percent); the first in search order wins a tie. Nothing happens when an output pointer is null.
void calc_bit_timing(int bitRate, int samplePoint, int* clkdiv, int* tseg1, int* tseg2);
