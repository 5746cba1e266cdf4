/*
 * Builds A2L modules for tests in two ways: directly in memory through the add functions, or as
 * the text of a complete file with static DAQ lists. Each add function allocates one object,
 * appends it to the module, its configuration or a DAQ, and returns the pointer so that a test can
 * change further fields. Objects refer to each other by name or channel number and nothing checks
 * these links, so the caller must keep them consistent. buildModule() combines the pieces into a
 * ready module.
 */
#include "a2l_test_modules.h"

#include <QMetaType>

namespace a2ltest {

StreamingClass_A2L_MEASUREMENT* addMeasurement(StreamingClass_A2L_Module& module, const QString& name, quint8 dataType,
                                               quint32 address, const QString& conversion, const QString& longId)
{
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    m->name = name;
    // Only a null longId gets the default, for example "A description" for A. An empty but
    // non-null string is kept, which lets a test have a measurement without a description.
    m->long_identifier = longId.isNull() ? name + QStringLiteral(" description") : longId;
    m->data_type = dataType;
    m->ecu_address = address;
    m->conversion = conversion;
    // Wide enough for every 8-bit and 16-bit value, but large 32-bit values lie outside, so a test
    // that needs those must set its own limits.
    m->lower_limit = -1e9;
    m->upper_limit = 1e9;
    module.measurements.append(m);
    return m;
}

StreamingClass_A2L_COMPU_METHOD* addMethod(StreamingClass_A2L_Module& module, const QString& name, quint8 type,
                                           const QString& unit, const QString& tableRef)
{
    auto* c = new StreamingClass_A2L_COMPU_METHOD;
    c->name = name;
    c->conversion_type = type;
    c->unit = unit;
    c->compu_tab_ref = tableRef;
    // Set for every conversion type, so a linear method starts with factor 1 instead of 0. The
    // other coefficients keep what the constructor gave them.
    c->coeffs_linear[0] = 1.0;
    module.compu_methods.append(c);
    return c;
}

StreamingClass_A2L_COMPU_VTAB* addVerbalTable(StreamingClass_A2L_Module& module, const QString& name,
                                              const QList<QPair<qint32, QString>>& pairs)
{
    auto* t = new StreamingClass_A2L_COMPU_VTAB;
    t->name = name;
    // Rows keep the order of pairs, and repeated values are not merged.
    for (const auto& p : pairs) {
        auto* row = new StreamingClass_A2L_COMPU_VTAB_PAIR;
        row->value = p.first;
        row->text = p.second;
        t->pairs.append(row);
    }
    module.compu_vtabs.append(t);
    return t;
}

StreamingClass_A2L_RASTER_EVENT* addEvent(StreamingClass_A2L_Module& module, quint8 channel, const QString& name,
                                          const QString& shortName)
{
    auto* e = new StreamingClass_A2L_RASTER_EVENT;
    e->channel = channel;
    e->name = name;
    e->short_name = shortName;
    // Events and DAQ lists go into the module's configuration, not beside its measurements. A DAQ
    // finds its event through event_channel, which has to equal the channel given here.
    module.get_a2l_cfg().raster_events.append(e);
    return e;
}

StreamingClass_A2L_DAQ* addDaq(StreamingClass_A2L_Module& module, const QString& name, quint8 channel, quint16 maxOdt,
                               quint16 odtSize, qint32 canId, quint8 firstPid, qint32 rate)
{
    auto* d = new StreamingClass_A2L_DAQ;
    d->name = name;
    d->event_channel = channel;
    // Only states the limit: the new DAQ holds no ODT until addOdt() is called, and addOdt() does
    // not compare against it.
    d->max_odt = maxOdt;
    d->odt_size = odtSize;
    d->can_id = canId;
    d->first_pid = firstPid;
    d->period_unit = 1;
    d->period_rate = rate;
    module.get_a2l_cfg().daqs.append(d);
    return d;
}

StreamingClass_A2L_ODT* addOdt(StreamingClass_A2L_DAQ& daq, const QList<int>& sizes, const QList<QStringList>& names,
                               qint32 address)
{
    auto* odt = new StreamingClass_A2L_ODT;
    // The length of sizes decides how many elements there are. Missing entries in names leave an
    // element unnamed and surplus ones are ignored. Addresses rise by one per element whatever its
    // size: address 0x100 with three sizes gives 0x100, 0x101 and 0x102.
    for (int i = 0; i < sizes.size(); ++i) {
        auto* e = new StreamingClass_A2L_ODT_ELEMENT;
        e->size = quint8(sizes[i]);
        e->address = address + i;
        if (i < names.size())
            e->names = names[i];
        odt->elements.append(e);
    }
    daq.odts.append(odt);
    return odt;
}

void setTransport(StreamingClass_A2L_Module& module, Transport t)
{
    StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
    // CCP and XCP on CAN share one transport value, so only the XCP flag in daq_mode tells them
    // apart. The mode is assigned as a whole, which drops flags set earlier.
    switch (t) {
    case Transport::Ccp:
        cfg.transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
        cfg.daq_mode = 0;
        break;
    case Transport::XcpCanStatic:
        cfg.transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
        cfg.daq_mode = StreamingClass_A2L_CFG::kDaqModeXcp;
        break;
    case Transport::XcpCanDynamic:
        cfg.transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
        cfg.daq_mode = StreamingClass_A2L_CFG::kDaqModeXcp | StreamingClass_A2L_CFG::kDaqModeDynamic;
        break;
    case Transport::XcpUdp:
        cfg.transport = ACTIVE_A2L_IF_XCP_O_UDP;
        cfg.daq_mode = StreamingClass_A2L_CFG::kDaqModeXcp;
        break;
    }
}

void buildModule(StreamingClass_A2L_Module& module, Transport transport, int daqs)
{
    setTransport(module, transport);
    addMethod(module, QStringLiteral("lin"), A2L_CONV_LINEAR, QStringLiteral("km/h"));
    addMeasurement(module, QStringLiteral("A"), A2L_UWORD, 0x100);
    addMeasurement(module, QStringLiteral("B"), A2L_UWORD, 0x200);
    addMeasurement(module, QStringLiteral("C"), A2L_UWORD, 0x300);
    for (int i = 0; i < daqs; ++i) {
        addEvent(module, quint8(i), QStringLiteral("event %1").arg(i), QStringLiteral("%1ms").arg((i + 1) * 10));
        // Each DAQ gets its own event, CAN id and PID range. For i = 1 that is channel 1, "20ms",
        // id 0x101, first PID 8 and rate 20. With 8 ODTs per list the PIDs 0 to 7 and 8 to 15 do
        // not overlap. The first PID has 8 bits, so 32 lists fit (31 * 8 = 248) and a 33rd would
        // start at 0 again.
        addDaq(module, QStringLiteral("DAQ%1").arg(i), quint8(i), 8, 7, 0x100 + i, quint8(i * 8), (i + 1) * 10);
    }
}

} // namespace a2ltest

namespace {
// Signal spies of these tests look at arguments of these types.
const int registered = [] {
    // Runs during static initialisation, so no test has to call it. QSignalSpy stores arguments as
    // QVariant and needs the types registered for that.
    qRegisterMetaType<StreamingClass_A2L_Module*>("StreamingClass_A2L_Module*");
    qRegisterMetaType<Qt::Orientation>();
    return 0;
}();
} // namespace

namespace a2ltest {

QByteArray staticXcpFile(const QList<int>& daqNumbers, bool can, const QByteArray& daqListCanIds)
{
    QByteArray measurements;
    QByteArray lists;
    // PIDs follow the position in daqNumbers, events follow the number itself. For {0, 3} the
    // second list is DAQ_LIST 3 with FIRST_PID 4, clear of the first list's four ODTs, and
    // EVENT_FIXED 1, because 3 is odd. The result stays within the two events declared below.
    for (int i = 0; i < daqNumbers.size(); ++i) {
        measurements += "/begin MEASUREMENT m" + QByteArray::number(i) + " \"signal\" UBYTE ident 1 0 0 255 "
                        "ECU_ADDRESS 0x" + QByteArray::number(0x100 + i, 16)
                        + " BYTE_ORDER MSB_LAST /end MEASUREMENT\n";
        lists += "/begin DAQ_LIST " + QByteArray::number(daqNumbers[i]) + " DAQ_LIST_TYPE DAQ MAX_ODT 4 "
                 "MAX_ODT_ENTRIES 7 FIRST_PID " + QByteArray::number(4 * i) + " EVENT_FIXED "
                 + QByteArray::number(daqNumbers[i] % 2) + " /end DAQ_LIST\n";
    }
    // daqListCanIds is used on CAN only and ignored for UDP. It stands directly before "/end", so
    // it must end with a space or newline of its own.
    const QByteArray transport =
        can ? "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8 BAUDRATE 500000\n" + daqListCanIds
                  + "/end XCP_ON_CAN\n"
            : QByteArray("/begin XCP_ON_UDP_IP 0x0100 5555 ADDRESS \"192.168.1.2\" /end XCP_ON_UDP_IP\n");
    return "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE ECU \"\"\n"
           "/begin COMPU_METHOD ident \"\" IDENTICAL \"%6.0\" \"\" /end COMPU_METHOD\n"
           + measurements
           + "/begin IF_DATA XCP\n"
             "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE "
             "/end PROTOCOL_LAYER\n"
             "/begin DAQ STATIC 8 2 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
             "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n"
             "/begin EVENT \"10 ms\" \"e10\" 0 DAQ 1 10 6 0 /end EVENT\n"
             "/begin EVENT \"100 ms\" \"e100\" 1 DAQ 1 100 6 0 /end EVENT\n"
           + lists + "/end DAQ\n" + transport + "/end IF_DATA\n/end MODULE\n/end PROJECT\n";
}

} // namespace a2ltest
