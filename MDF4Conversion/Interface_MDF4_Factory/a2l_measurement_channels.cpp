/*
 * Turns the A2L measurements that a bus record's DAQ lists name into MDF4 channel groups, and
 * later decodes their values from log entries. createA2lGroups checks that the bus is switched on
 * and has a fitting transport, then lets A2lGroupBuilder walk DAQs, ODTs and elements and make one
 * CCP_XCP_Signal per measurement found. a2lMeasurementToMDF4DataChannel fills in the signal's
 * conversion data and picks the conversion layer, and the resulting A2lChannel keeps a copy of the
 * signal. During conversion extractData asks that signal for the raw value and appends its bytes
 * to the record. Split measurements wait in m_pending until their parts are complete, so the
 * left-behind step has to run after the whole walk.
 */
#include "a2l_measurement_channels.h"

#include "bitextract.h"
#include "channelgroup_names.h"
#include "interface_mdf4_can_ccp_xcp.h"
#include "interface_mdf4_eth_xcp.h"
#include "mdf4_conversion_context.h"
#include "streamingclass_a2l_conversion.h"
#include "terminalstruct.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <cmath>
#include <cstring>

// The bus is a function-local static that lives until the program ends, which matters because each
// channel keeps only a reference to it.
const A2lBus& A2lBus::can()
{
    static const A2lBus bus{1, CCP_XCP_Signal::Can, "CAN", "CCP_XCP", "_CCP_XCP", "canNr"};
    return bus;
}

const A2lBus& A2lBus::ethernet()
{
    static const A2lBus bus{12, CCP_XCP_Signal::Ethernet, "ETH", "XCP", "_ETH_XCP", "ethNr"};
    return bus;
}

uint8_t a2lToCNDType(uint8_t t)
{
    // Types 0 to 7 alternate between unsigned (even) and signed (odd), and 8 and 9 are floats: 6
    // gives 0, 3 gives 2, 9 gives 4.
    if (t <= 9)
        return t >= 8 ? 4 : (t % 2 ? 2 : 0);
    qWarning() << "a2lToCNDType - landed in default..";
    return 0;
}

double invertRatFunc(const StreamingClass_A2L_COMPU_METHOD& m, double y, double lower, double upper)
{
    if (m.conversion_type != A2L_CONV_RAT_FUNC)
        return y;
    return rat_func_physical(m.coeffs, y, lower, upper);
}

namespace {

// One A2L channel on top of its conversion layer.
template <class Layer>
class A2lChannel : public Layer, public A2lSignalChannel {
public:
    // The layer is a base class and so is built first; the body can then overwrite its request
    // fields with this bus's entry type and number.
    template <class... LayerArgs>
    A2lChannel(const A2lBus& bus, const char* layerName, uint8_t busNr, const CCP_XCP_Signal& signal,
               LayerArgs&&... layerArgs)
        : Layer(std::forward<LayerArgs>(layerArgs)...), m_signal(signal), m_bus(bus), m_layerName(layerName)
    {
        this->reqType = bus.recordType;
        this->reqNr = busNr;
        // A split value is gathered over several messages, so its buffer is given the full size of
        // the A2L type up front. An unsplit value needs no buffer.
        if (m_signal.splitted)
            m_signal.byteContainer.resize(uint8_t(a2lDataTypeSize(m_signal.measurement->data_type, 1)));
        this->payloadNeed = m_signal.payloadNeed();
    }

    const CCP_XCP_Signal& a2lSignal() const override { return m_signal; }

    bool matchesEntry(const StdLogEntry* entry) const override
    {
        return isOwnBus(entry) && m_signal.matchesEntry(entry);
    }

    // Appends exactly byteSize bytes to out and returns true, or returns false with out untouched.
    // The signal is asked before the timestamp is checked, so an entry it turns down does not move
    // the channel's timestamp on.
    bool extractData(const StdLogEntry* entry, std::vector<uint8_t>& out) override
    {
        if (!isOwnBus(entry) || !m_signal.processMessage(entry))
            return false;
        // checkTimestamp stands to the left of && because it also updates the channel's timestamp;
        // it has to run for every accepted value, even when there is no context to report to.
        if (this->checkTimestamp(entry->timestamp) && this->context) {
            QString text = QStringLiteral("TS-Overflow for %1 handled.").arg(this->name);
            if (m_bus.interfaceKind == CCP_XCP_Signal::Ethernet)
                text += QStringLiteral(" MDF4_DataChannel_") + QLatin1String(m_layerName)
                        + QLatin1String(m_bus.classSuffix);
            this->context->reportStatus(toUtf8(text));
        }
        const uint8_t* payload = entry->payloadData();
        const int32_t size = entry->payloadSize();
        // Values are widened to 64 bits and copied here whole, and byteSize later cuts off the
        // upper bytes. A 2-byte signed -2 becomes FE FF FF ... on a little-endian host, and the
        // first two bytes are again -2 in 16 bits.
        uint8_t bytes[8] = {};
        const uint8_t type = m_signal.measurement->data_type;
        // Only the RAT_FUNC step below uses this copy; the other conversions store the raw bytes
        // and leave the arithmetic to the MDF4 conversion.
        double asDouble = 0.0;
        if (type <= 7 && type % 2 == 0) {
            this->valueU64 = m_signal.getU64Value(payload, size);
            std::memcpy(bytes, &this->valueU64, 8);
            asDouble = double(this->valueU64);
        } else if (type <= 7) {
            this->valueI64 = m_signal.getI64Value(payload, size);
            std::memcpy(bytes, &this->valueI64, 8);
            asDouble = double(this->valueI64);
        } else if (type == 8) {
            this->valueF32 = m_signal.getFloatValue(payload, size);
            std::memcpy(bytes, &this->valueF32, 4);
            asDouble = double(this->valueF32);
        } else if (type == 9) {
            this->valueF64 = m_signal.getDoubleValue(payload, size);
            std::memcpy(bytes, &this->valueF64, 8);
            asDouble = this->valueF64;
        } else {
            // strcmp gives non-zero for differing names, so the Ethernet wording is chosen for
            // every Ethernet layer except Formula.
            const char* cls = m_bus.interfaceKind == CCP_XCP_Signal::Ethernet && std::strcmp(m_layerName, "Formula")
                                  ? "MDF4_DataChannel_Linear_ETH_XCP"
                                  : "MDF4_DataChannel_Linear_CCP_XCP";
            qCritical().noquote() << QLatin1String(cls) + QStringLiteral("::extractData() landed in default dataType!");
            // A solved channel still owes its record 8 bytes: no value.
            asDouble = std::nan("");
        }
        // A RAT_FUNC channel was created with 8-byte doubles and factor 1, so the solved physical
        // value has to replace the raw bytes here. This must follow the branches above, which
        // supply asDouble.
        if (isRatFunc()) {
            const StreamingClass_A2L_MEASUREMENT* m = m_signal.measurement;
            this->valueF64 = m ? invertRatFunc(*m_signal.compuMethod, asDouble, m->lower_limit, m->upper_limit)
                               : invertRatFunc(*m_signal.compuMethod, asDouble);
            std::memcpy(bytes, &this->valueF64, 8);
        }
        // byteSize must not exceed the 8 bytes of the array. It was fixed when the channel was
        // made, so each record keeps the same column width.
        out.insert(out.end(), bytes, bytes + this->byteSize);
        return true;
    }

private:
    // The pointer is tested as well because the caller dereferences the method.
    bool isRatFunc() const { return m_signal.conversionType == A2L_CONV_RAT_FUNC && m_signal.compuMethod; }
    bool isOwnBus(const StdLogEntry* entry) const
    {
        if (entry->type != this->reqType || entry->interfaceIndex != this->reqNr)
            return false;
        // On Ethernet only frames (first header byte 1) carry DTOs; tunnelled messages (2) do not.
        return m_bus.interfaceKind != CCP_XCP_Signal::Ethernet || entry->headerByte1 == 1;
    }

    CCP_XCP_Signal m_signal;
    // Neither the bus nor the layer name is copied: the bus must outlive the channel, and the name
    // is expected to be a string literal.
    const A2lBus& m_bus;
    const char* m_layerName;
};

// The layers' constructors are protected; these open them to A2lChannel.
struct IdentityLayer : MDF4_DataChannel_Identity {
    using MDF4_DataChannel_Identity::MDF4_DataChannel_Identity;
};
struct LinearLayer : MDF4_DataChannel_Linear {
    using MDF4_DataChannel_Linear::MDF4_DataChannel_Linear;
};
struct FormulaLayer : MDF4_DataChannel_Formula {
    using MDF4_DataChannel_Formula::MDF4_DataChannel_Formula;
};
struct InterpolatedLayer : MDF4_DataChannel_Val2Val_Table_Interpolated {
    using MDF4_DataChannel_Val2Val_Table_Interpolated::MDF4_DataChannel_Val2Val_Table_Interpolated;
};
struct TableLayer : MDF4_DataChannel_Val2Val_Table_nonInterpolated {
    using MDF4_DataChannel_Val2Val_Table_nonInterpolated::MDF4_DataChannel_Val2Val_Table_nonInterpolated;
};
struct TextLayer : MDF4_DataChannel_Val2Txt_Table {
    using MDF4_DataChannel_Val2Txt_Table::MDF4_DataChannel_Val2Txt_Table;
};

// Null stands for "no CAN settings": either the bus is Ethernet or the number lies past the
// configured channels.
const StreamingClass_Cfg_CAN* canRecord(const A2lBus& bus, uint32_t busNr, const TerminalStruct& cfg)
{
    return bus.interfaceKind == CCP_XCP_Signal::Can && busNr < cfg.cfg_can.size() ? &cfg.cfg_can[busNr] : nullptr;
}

// A null module marks a bus that the configuration does not have; callers must test it before
// using the rest.
struct BusRecord {
    const StreamingClass_A2L_Module* module = nullptr;
    quint8 exportOptions = 0;
    QString customName;
};

// The Ethernet settings exist once, so busNr plays no part in choosing them and only shows up in
// names.
BusRecord busRecord(const A2lBus& bus, uint32_t busNr, const TerminalStruct& cfg)
{
    BusRecord r;
    if (const StreamingClass_Cfg_CAN* can = canRecord(bus, busNr, cfg)) {
        r.module = &can->a2l_module;
        r.exportOptions = can->get_export_options();
        r.customName = can->get_ch_group_custom_name();
    } else if (bus.interfaceKind == CCP_XCP_Signal::Ethernet) {
        r.module = &cfg.cfg_ethernet.get_a2l_module();
        r.exportOptions = cfg.cfg_ethernet.get_export_options();
        r.customName = cfg.cfg_ethernet.get_ch_group_custom_name();
    }
    return r;
}

// With export options 0, CAN number 2 gives "CAN_2_CCP_XCP" and Ethernet number 0 gives
// "ETH_0_XCP".
QString groupNameOf(const A2lBus& bus, uint32_t busNr, const BusRecord& r)
{
    return buildChannelGroupName(r.exportOptions, QLatin1String(bus.prefix), busNr, r.customName,
                                 QLatin1String(bus.suffix));
}

} // namespace

// Returning null means that this one measurement gets no channel; the caller goes on with the
// others. The signal may already have been partly filled in by then.
std::unique_ptr<MDF4_DataChannel> a2lMeasurementToMDF4DataChannel(const A2lBus& bus, uint32_t busNr, CCP_XCP_Signal* s,
                                                                  const TerminalStruct& cfg,
                                                                  MDF4_Conversion_Context* context)
{
    const BusRecord record = busRecord(bus, busNr, cfg);
    if (!record.module || !s->measurement)
        return nullptr;
    const StreamingClass_A2L_Module& module = *record.module;
    // Stored in the signal, not just in a local, because the channel's copy needs the method again
    // to solve RAT_FUNC values.
    s->compuMethod = module.get_compu_method(*s->measurement);
    if (!s->compuMethod) {
        qCritical().noquote() << QStringLiteral(
                                     "MDF4_DataChannel *Interface_MDF4_CCP::a2lMeasurementToMDF4DataChannel(uint32_t "
                                     "%1, CCP_XCP_Signal* sigToFill, StreamingClass_A2L_Module* a2lModule) -> "
                                     "sigToFill->compuMethod == NULL")
                                     .arg(QLatin1String(bus.busWord));
        return nullptr;
    }
    const StreamingClass_A2L_COMPU_METHOD& method = *s->compuMethod;
    const StreamingClass_A2L_MEASUREMENT& m = *s->measurement;
    const QString groupName = groupNameOf(bus, busNr, record);
    // With export-option bit 2 set, a measurement "speed" in group "CAN_2_CCP_XCP" is named
    // "CAN_2_CCP_XCP_speed".
    const QString name = channelNameFor(record.exportOptions, groupName, m.name);
    const StreamingClass_Cfg_CAN* can = canRecord(bus, busNr, cfg);
    // The identifier comes from the DAQ list and has a meaning on CAN only; it stays 0 for
    // Ethernet or for a signal without a DAQ.
    s->canId = can && s->daq ? uint32_t(s->daq->can_id) : 0;
    s->conversionType = method.conversion_type;

    const uint8_t dataType = a2lToCNDType(m.data_type);
    const uint32_t size = uint32_t(a2lDataTypeSize(m.data_type, 1));
    const uint8_t nr = uint8_t(busNr);
    // Shared by the value and text tables. The lambda captures locals by reference, so it must not
    // be kept beyond this call.
    auto missingTable = [&]() -> std::unique_ptr<MDF4_DataChannel> {
        if (context) {
            context->reportError(toUtf8(QStringLiteral("A2L measurement %1: the conversion table %2 of its computation "
                                                       "method %3 is missing; the measurement is not converted.")
                                            .arg(m.name, method.compu_tab_ref, method.name)));
        }
        return nullptr;
    };
    // Except for RAT_FUNC, the channel's type and size describe the raw value, and the layer
    // carries the rule that turns it into the physical one.
    switch (method.conversion_type) {
    case A2L_CONV_FORM:
        return std::make_unique<A2lChannel<FormulaLayer>>(bus, "Formula", nr, *s, name, dataType, size, method.unit,
                                                          method.formula, m.lower_limit, m.upper_limit);
    // The first coefficient is passed as the factor and the second as the offset: with 0.5 and
    // -40, a raw 100 reads as 10.
    case A2L_CONV_LINEAR:
        return std::make_unique<A2lChannel<LinearLayer>>(bus, "Linear", nr, *s, name, dataType, size, method.unit,
                                                         method.coeffs_linear[0], method.coeffs_linear[1],
                                                         m.lower_limit, m.upper_limit);
    // Type 4 and 8 bytes are used whatever the raw type is, since extractData stores the solved
    // double. Factor 1 and offset 0 keep a reader from converting it a second time.
    case A2L_CONV_RAT_FUNC:
        return std::make_unique<A2lChannel<LinearLayer>>(bus, "Linear", nr, *s, name, uint8_t(4), 8u, method.unit, 1.0,
                                                         0.0, m.lower_limit, m.upper_limit);
    case A2L_CONV_TAB_INTP:
    case A2L_CONV_TAB_NOINTP: {
        const StreamingClass_A2L_COMPU_TAB* tab = module.get_compu_tab(method.compu_tab_ref);
        if (!tab)
            return missingTable();
        ValueTable table;
        // The pairs are copied into a table of the channel's own, in the order of the A2L table.
        for (const auto* p : tab->pairs)
            table.emplace_back(p->in_value, p->out_value);
        if (method.conversion_type == A2L_CONV_TAB_INTP) {
            return std::make_unique<A2lChannel<InterpolatedLayer>>(bus, "Val2Val_Table_Interpolated", nr, *s, name,
                                                                   dataType, size, method.unit, std::move(table),
                                                                   m.lower_limit, m.upper_limit);
        }
        return std::make_unique<A2lChannel<TableLayer>>(bus, "Val2Val_Table_nonInterpolated", nr, *s, name, dataType,
                                                        size, method.unit, std::move(table), m.lower_limit,
                                                        m.upper_limit);
    }
    case A2L_CONV_TAB_VERB: {
        const StreamingClass_A2L_COMPU_VTAB* vtab = module.get_compu_vtab(method.compu_tab_ref);
        if (!vtab)
            return missingTable();
        ValueTextTable table;
        for (const auto* p : vtab->pairs)
            table.emplace_back(uint32_t(p->value), p->text);
        return std::make_unique<A2lChannel<TextLayer>>(bus, "Val2Txt_Table", nr, *s, name, dataType, size, method.unit,
                                                       std::move(table), m.lower_limit, m.upper_limit);
    }
    // Any other conversion type keeps the raw value as it is, still with the unit and limits.
    default:
        return std::make_unique<A2lChannel<IdentityLayer>>(bus, "Identity", nr, *s, name, dataType, size, method.unit,
                                                           m.lower_limit, m.upper_limit);
    }
}

namespace {

// The walk over one bus record's DAQ lists (see createA2lGroups).
class A2lGroupBuilder {
public:
    A2lGroupBuilder(const A2lBus& bus, MDF4_Conversion_Context* context, const TerminalStruct& cfg, int busNr,
                    const BusRecord& record)
        : m_bus(bus), m_context(context), m_cfg(cfg), m_busNr(busNr), m_name(groupNameOf(bus, uint32_t(busNr), record))
    {
        // record.module must not be null; createA2lGroups returns before it gets here otherwise.
        // The index spares walkOdt a search through all measurements for every element name.
        for (const StreamingClass_A2L_MEASUREMENT* m : record.module->measurements) {
            if (m && !m_measurements.contains(m->name))
                m_measurements.insert(m->name, m);
        }
    }

    // The parts of a split value may lie in different ODTs and DAQ lists, so what is still pending
    // can be judged only after the last one.
    void walk(const QList<StreamingClass_A2L_DAQ*>& daqs)
    {
        for (const StreamingClass_A2L_DAQ* daq : daqs) {
            for (const StreamingClass_A2L_ODT* odt : daq->odts)
                walkOdt(*daq, *odt);
        }
        leftBehind();
    }

    // In order of completion: a split measurement that is completed within an ODT gets its group
    // before the group of that ODT's unsplit measurements.
    std::vector<std::unique_ptr<MDF4_ChannelGroup>> groups;

private:
    void walkOdt(const StreamingClass_A2L_DAQ& daq, const StreamingClass_A2L_ODT& odt)
    {
        std::vector<CCP_XCP_Signal> odtList;
        for (const StreamingClass_A2L_ODT_ELEMENT* element : odt.elements) {
            // Offsets are 16 bits wide: ODTs of XCP on Ethernet are longer than 255 bytes.
            uint16_t offset = 0;
            // The offset is the sum of the sizes of all elements with a lower number, so the order
            // of the list does not matter. With sizes 2, 4 and 1 for numbers 0, 1 and 2, the last
            // element starts at 6.
            for (const StreamingClass_A2L_ODT_ELEMENT* other : odt.elements) {
                if (other->element_number < element->element_number)
                    offset = uint16_t(offset + other->size);
            }
            // One element may carry several names; each known one gets its own signal on the same
            // bytes.
            for (const QString& name : element->names) {
                const StreamingClass_A2L_MEASUREMENT* m = m_measurements.value(name, nullptr);
                // An unknown name yields no channel, but its element still counts in the offsets
                // of those behind it.
                if (!m)
                    continue;
                CCP_XCP_Signal s(m_bus.interfaceKind);
                s.splitted = element->split == 1 ? 1 : 0;
                s.daq = &daq;
                s.measurement = m;
                // The part records where the bytes lie in the ODT and, through split_offset, at
                // which byte of the value they belong. Each signal starts with this single part;
                // addSplittedSignal joins further ones.
                s.parts.push_back(CCP_XCP_Signal_Part{odt.pid, offset, element->size, element->split_offset});
                if (!s.splitted) {
                    odtList.push_back(std::move(s));
                } else if (splitPartFits(s)) {
                    addSplittedSignal(std::move(s));
                }
            }
        }
        // An ODT that holds nothing but split or unknown measurements gets no group of its own.
        if (!odtList.empty()) {
            MDF4_ChannelGroup& group = makeGroup();
            for (CCP_XCP_Signal& s : odtList)
                addChannel(group, s);
        }
    }

    // A split part that reaches past its value cannot be put together: the measurement is left out.
    bool splitPartFits(const CCP_XCP_Signal& s)
    {
        // Expects a fresh signal with its single part. For a 4-byte value, 2 bytes at position 2
        // fit (2 + 2 = 4), while 2 bytes at position 3 do not (5 > 4).
        const CCP_XCP_Signal_Part& p = s.parts.front();
        const int32_t size = a2lDataTypeSize(s.measurement->data_type, 1);
        // Once a measurement is rejected, its later parts are refused as well, even fitting ones.
        // Without this they would start a new pending entry, and the error would be reported again
        // for each bad part.
        if (m_misfits.contains(s.measurement->name))
            return false;
        if (int32_t(p.position) + int32_t(p.length) <= size)
            return true;
        m_misfits.insert(s.measurement->name);
        m_context->reportError(toUtf8(QStringLiteral("%1: split part of measurement %2 (byte %3, %4 bytes) lies "
                                                     "outside its %5-byte value; the measurement is not converted.")
                                          .arg(m_name, s.measurement->name)
                                          .arg(p.position)
                                          .arg(p.length)
                                          .arg(size)));
        // Parts that were accepted earlier have to go too, or leftBehind could still make a
        // channel of them. Erasing invalidates the iterator, hence the break; there is at most one
        // entry per name.
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->measurement->name == s.measurement->name) {
                m_pending.erase(it);
                break;
            }
        }
        return false;
    }

    // Parts are joined by measurement name. For an 8-byte value sent as 7 + 1 bytes, the first
    // call stores the signal and the second adds its part, makes the group and removes the entry.
    void addSplittedSignal(CCP_XCP_Signal s)
    {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->measurement->name != s.measurement->name)
                continue;
            it->parts.push_back(s.parts.front());
            if (!it->hasAllParts())
                return;
            MDF4_ChannelGroup& group = makeGroup();
            // The channel copies the signal, so this has to happen before the entry is erased.
            addChannel(group, *it);
            m_pending.erase(it);
            return;
        }
        // A first part is stored without asking whether it is already complete. One that covers
        // the whole value therefore waits for leftBehind, unless another part of the same name
        // arrives.
        m_pending.push_back(std::move(s));
    }

    void leftBehind()
    {
        if (m_pending.empty())
            return;
        m_context->reportStatus("Possibly converting an old log without Splitted / Not Splitted Flag..");
        if (m_bus.interfaceKind == CCP_XCP_Signal::Ethernet)
            qDebug() << "Incomplete and/or Left Behind Signals Eth XCP: " << m_pending.size();
        else
            qDebug() << "Incomplete and/or Left Behind Signals: " << m_pending.size();
        for (CCP_XCP_Signal& s : m_pending) {
            // Only a first part as long as the whole value can be read alone: 4 bytes of a 4-byte
            // value become a channel, 2 of 4 are dropped.
            if (int32_t(s.parts.front().length) != a2lDataTypeSize(s.measurement->data_type, 1))
                continue;
            // The flag must be cleared before the channel is made, since its constructor sets up
            // the gathering buffer by it.
            s.splitted = 0;
            MDF4_ChannelGroup& group = makeGroup();
            addChannel(group, s);
        }
        m_pending.clear();
    }

    MDF4_ChannelGroup& makeGroup()
    {
        if (m_bus.interfaceKind == CCP_XCP_Signal::Ethernet)
            groups.push_back(std::make_unique<Interface_MDF4_ETH_XCP>(m_name, m_context));
        else
            groups.push_back(std::make_unique<Interface_MDF4_CAN_CCP_XCP>(m_name, m_context));
        // The reference points to the group itself, not into the vector, so it stays valid when
        // more groups are added.
        return *groups.back();
    }

    // A measurement without a channel is left out while its group stays. The signal is passed on
    // for completion and so cannot be const.
    void addChannel(MDF4_ChannelGroup& group, CCP_XCP_Signal& s)
    {
        if (auto channel = a2lMeasurementToMDF4DataChannel(m_bus, uint32_t(m_busNr), &s, m_cfg, m_context))
            group.dataChannels.push_back(std::move(channel));
    }

    // The builder holds references and raw pointers into the configuration; it lives only within
    // createA2lGroups, whose arguments outlast it.
    const A2lBus& m_bus;
    MDF4_Conversion_Context* m_context;
    const TerminalStruct& m_cfg;
    int m_busNr;
    QString m_name;
    QHash<QString, const StreamingClass_A2L_MEASUREMENT*> m_measurements; // first of each name
    // Split signals still short of parts, at most one per measurement name, kept across all ODTs.
    std::vector<CCP_XCP_Signal> m_pending;
    // Names of measurements already reported as not fitting.
    QSet<QString> m_misfits;
};

} // namespace

std::vector<std::unique_ptr<MDF4_ChannelGroup>> createA2lGroups(const A2lBus& bus, MDF4_Conversion_Context* context,
                                                                const TerminalStruct& cfg, int busNr)
{
    const BusRecord record = busRecord(bus, uint32_t(busNr), cfg);
    // For CAN, a non-null module also proves that busNr lies within cfg_can, which is indexed
    // without a further test below. A negative number becomes a huge unsigned one and ends here
    // too.
    if (!record.module)
        return {};
    const quint8 transport = record.module->get_a2l_cfg().get_transport();
    if (bus.interfaceKind == CCP_XCP_Signal::Ethernet) {
        // Ethernet needs bit 0 of the module selection as well as XCP over UDP or TCP; if either
        // is missing, the bus yields no groups.
        if (!(cfg.cfg_ethernet.get_module_selection() & 1u))
            return {};
        if (transport != ACTIVE_A2L_IF_XCP_O_UDP && transport != ACTIVE_A2L_IF_XCP_O_TCP) {
            qDebug() << "Active Interfasz:" << transport;
            return {};
        }
    } else if (!cfg.cfg_can[size_t(busNr)].can_enabled || transport != ACTIVE_A2L_IF_CCP_XCP_O_CAN) {
        return {};
    }
    A2lGroupBuilder builder(bus, context, cfg, busNr, record);
    builder.walk(record.module->get_a2l_cfg().daqs);
    // A member is not moved implicitly on return, and a vector of unique_ptr cannot be copied, so
    // the move has to be written out.
    return std::move(builder.groups);
}
