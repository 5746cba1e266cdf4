#pragma once
// Small builders for the placement tests: a slave configuration that owns its DAQ lists, measurements,
// hand-made ODTs and a one-line picture of a DAQ list's layout.
#include "record_test_util.h"
#include "streaming_frame.h"
#include "streamingclass_a2l_cfg.h"
#include "streamingclass_a2l_daq.h"
#include "streamingclass_a2l_measurement.h"

#include <QStringList>

#include <string>

namespace placementtest {

struct Slave {
    enum Mode { Static, Dynamic };
    explicit Slave(Mode mode)
    {
        cfg.daq_mode = mode == Dynamic ? StreamingClass_A2L_CFG::kDaqModeDynamic : 0;
        cfg.daq_flags = 0;
        cfg.max_pid_expanded = 191;
    }
    // A DAQ list owned by the configuration.
    StreamingClass_A2L_DAQ* addDaq(quint16 maxOdt, quint16 odtSize)
    {
        auto* daq = new StreamingClass_A2L_DAQ;
        daq->max_odt = maxOdt;
        daq->odt_size = odtSize;
        cfg.daqs.append(daq);
        return daq;
    }
    StreamingClass_A2L_CFG cfg;
};

inline StreamingClass_A2L_MEASUREMENT measurement(const QString& name, quint8 dataType, quint32 address,
                                                  qint16 extension = 0)
{
    StreamingClass_A2L_MEASUREMENT m;
    m.name = name;
    m.data_type = dataType;
    m.ecu_address = address;
    m.ecu_address_extension = extension;
    return m;
}

// An element holding the names joined by '+' ("" for none).
inline StreamingClass_A2L_ODT_ELEMENT* element(const QString& names, quint8 size, qint32 address = 0)
{
    auto* e = new StreamingClass_A2L_ODT_ELEMENT;
    e->size = size;
    e->address = address;
    if (!names.isEmpty())
        e->names = names.split(QLatin1Char('+'));
    return e;
}

inline StreamingClass_A2L_ODT* odt(const QList<StreamingClass_A2L_ODT_ELEMENT*>& elements)
{
    auto* o = new StreamingClass_A2L_ODT;
    o->elements = elements;
    return o;
}

// "[A+F:4 B:2 C@0:1] [D:4]": each ODT in brackets; an element is its names joined by '+', "@offset" for a
// byte of a cut measurement, and ":size".
inline std::string layout(const StreamingClass_A2L_DAQ& daq)
{
    QStringList odts;
    for (const StreamingClass_A2L_ODT* o : daq.odts) {
        QStringList elements;
        for (const StreamingClass_A2L_ODT_ELEMENT* e : o->elements) {
            QString text = e->names.join(QLatin1Char('+'));
            if (e->split)
                text += QLatin1Char('@') + QString::number(e->split_offset);
            elements.append(text + QLatin1Char(':') + QString::number(e->size));
        }
        odts.append(QLatin1Char('[') + elements.join(QLatin1Char(' ')) + QLatin1Char(']'));
    }
    return odts.join(QLatin1Char(' ')).toStdString();
}

// The whole DAQ list as its blob: equal bytes, equal layout and content.
using recordtest::bytesOf;

} // namespace placementtest
