#pragma once
// A2L modules for the CCP/XCP conversion tests: measurements, computation methods and DAQ lists with ODTs and
// elements, put into a CAN channel or the Ethernet record of a configuration; and an AIM module.
#include "terminalstruct.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace convtest {

inline StreamingClass_A2L_MEASUREMENT* a2lMeasurement(const QString& name, quint8 dataType, const QString& method,
                                                      quint8 byteOrder = A2L_MSB_LAST)
{
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    m->name = name;
    m->data_type = dataType;
    m->conversion = method;
    m->byte_order = byteOrder;
    return m;
}

inline StreamingClass_A2L_COMPU_METHOD* a2lMethod(const QString& name, quint8 type, const QString& unit = QString())
{
    auto* m = new StreamingClass_A2L_COMPU_METHOD;
    m->name = name;
    m->conversion_type = type;
    m->unit = unit;
    return m;
}

struct OdtElement {
    quint8 size;
    QStringList names;
    quint8 split = 0;
    quint8 splitOffset = 0;
};

inline StreamingClass_A2L_ODT* a2lOdt(quint8 pid, std::initializer_list<OdtElement> elements)
{
    auto* odt = new StreamingClass_A2L_ODT;
    odt->pid = pid;
    QList<StreamingClass_A2L_ODT_ELEMENT*> list;
    quint8 number = 0;
    for (const OdtElement& element : elements) {
        auto* e = new StreamingClass_A2L_ODT_ELEMENT;
        e->element_number = number++;
        e->size = element.size;
        e->names = element.names;
        e->split = element.split;
        e->split_offset = element.splitOffset;
        list << e;
    }
    odt->set_elements(list);
    return odt;
}

inline StreamingClass_A2L_DAQ* a2lDaq(qint32 canId, std::initializer_list<StreamingClass_A2L_ODT*> odts)
{
    auto* daq = new StreamingClass_A2L_DAQ;
    daq->can_id = canId;
    daq->set_odts(QList<StreamingClass_A2L_ODT*>(odts));
    return daq;
}

inline void setModule(StreamingClass_A2L_Module& module, quint8 transport,
                      const QList<StreamingClass_A2L_MEASUREMENT*>& measurements,
                      const QList<StreamingClass_A2L_COMPU_METHOD*>& methods,
                      const QList<StreamingClass_A2L_DAQ*>& daqs)
{
    module.set_measurements(measurements);
    module.set_compu_methods(methods);
    module.get_a2l_cfg().set_transport(transport);
    module.get_a2l_cfg().set_daqs(daqs);
}

// CAN channel can: CCP with A (UWORD, linear 0.5 x - 10 in km/h) in ODT 1 and L (ULONG) split over ODTs 1 and 2
// of the DAQ list on 0x200. The Ethernet record: XCP on UDP, E (SWORD) in ODT 5.
inline void addCcpAndXcpModules(TerminalStruct& cfg, StreamingClass_Cfg_CAN& can)
{
    can.can_enabled = 1;
    auto* lin = a2lMethod(QStringLiteral("lin"), A2L_CONV_LINEAR, QStringLiteral("km/h"));
    lin->coeffs_linear[0] = 0.5;
    lin->coeffs_linear[1] = -10;
    setModule(can.a2l_module, ACTIVE_A2L_IF_CCP_XCP_O_CAN,
              {a2lMeasurement(QStringLiteral("A"), A2L_UWORD, QStringLiteral("lin")),
               a2lMeasurement(QStringLiteral("L"), A2L_ULONG, QStringLiteral("id"))},
              {lin, a2lMethod(QStringLiteral("id"), A2L_CONV_IDENTICAL)},
              {a2lDaq(0x200, {a2lOdt(1, {{2, {QStringLiteral("A")}}, {2, {QStringLiteral("L")}, 1, 0}}),
                              a2lOdt(2, {{2, {QStringLiteral("L")}, 1, 2}})})});
    cfg.cfg_ethernet.set_module_selection(1);
    setModule(cfg.cfg_ethernet.get_a2l_module(), ACTIVE_A2L_IF_XCP_O_UDP,
              {a2lMeasurement(QStringLiteral("E"), A2L_SWORD, QStringLiteral("id"))},
              {a2lMethod(QStringLiteral("id"), A2L_CONV_IDENTICAL)},
              {a2lDaq(0, {a2lOdt(5, {{2, {QStringLiteral("E")}}})})});
}

// An AIM module on message 0x300 of 8 bytes: one channel, two 2-byte samples a message.
inline void addAimModule(StreamingClass_Cfg_CAN& can)
{
    AimMsgMeta aim;
    aim.MsgId = 0x300;
    aim.msgLength = 8;
    aim.channelsInMsg = 1;
    aim.samplesInMsg = 2;
    aim.sampleSizeInBytes = 2;
    can.set_aim_modules({aim});
}

} // namespace convtest
