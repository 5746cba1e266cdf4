#pragma once
// The configuration of the logger's Ethernet interface (configuration record type 80): XCP on Ethernet
// through an embedded A2L module, OEM tunnelling and port mirroring over HSFZ, which of the two the
// interface uses, and the MDF4 naming of its data. Not copyable (the module owns its records): copy it
// through its blob. GUI thread only.
#include "streamingclass_a2l_module.h"
#include "streamingclass_cfg_ethernet_hsfz.h"

#include <QDataStream>
#include <QString>
#include <QtGlobal>

class StreamingClass_Cfg_Ethernet {
public:
    static constexpr qint32 kFormatVersion = 3;
    // module_selection bits
    static constexpr quint8 kSelectXcp = 0x01;
    static constexpr quint8 kSelectHsfz = 0x02;

    StreamingClass_Cfg_Ethernet();
    StreamingClass_Cfg_Ethernet(const StreamingClass_Cfg_Ethernet&) = delete;
    StreamingClass_Cfg_Ethernet& operator=(const StreamingClass_Cfg_Ethernet&) = delete;

    // Custom name "", export options 0, the module reset, the HSFZ defaults; module_selection stays.
    void reset();

    StreamingClass_A2L_Module& get_a2l_module() { return a2l_module; }
    const StreamingClass_A2L_Module& get_a2l_module() const { return a2l_module; }
    StreamingClass_Cfg_Ethernet_HSFZ& get_hsfz_cfg() { return hsfz_cfg; }
    const StreamingClass_Cfg_Ethernet_HSFZ& get_hsfz_cfg() const { return hsfz_cfg; }
    quint8 get_module_selection() const { return module_selection; }
    void set_module_selection(quint8 selection) { module_selection = selection; }
    QString get_ch_group_custom_name() const { return ch_group_custom_name; }
    void set_ch_group_custom_name(const QString& name) { ch_group_custom_name = name; }
    quint8 get_export_options() const { return export_options; }
    void set_export_options(quint8 options) { export_options = options; }

    StreamingClass_A2L_Module a2l_module; // its `enabled` is the XCP enable of the interface
    StreamingClass_Cfg_Ethernet_HSFZ hsfz_cfg;
    QString ch_group_custom_name = QStringLiteral(""); // "ETH channel group custom name for MDF4 export"
    quint8 export_options = 0;                         // the naming bits of the CAN channel record
    quint8 module_selection = 0;                       // bit 0 XCP, bit 1 HSFZ; 0: the interface is not used
};

bool operator==(const StreamingClass_Cfg_Ethernet& a, const StreamingClass_Cfg_Ethernet& b);
bool operator!=(const StreamingClass_Cfg_Ethernet& a, const StreamingClass_Cfg_Ethernet& b);

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_Ethernet& eth);
QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_Ethernet& eth);
