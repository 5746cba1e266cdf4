// Live decoding of CCP/XCP data transfer objects (DTOs) into measurement values.
//
// A DTO is one message whose byte 0 is an ODT's PID and whose following bytes are the ODT's elements in order;
// on CAN it comes on its DAQ list's identifier.
// Each call finds the DAQ list and ODT of every message by its PID, gathers each measurement's bytes into its
// run-time members (which persist from call to call, so a value split over several DTOs completes even across
// batches) and converts every measurement whose bytes are complete. GUI thread only.
//
// The layout is resolved once per call (element names to measurements), so a batch costs a walk over its
// messages' elements, not a search of the measurement list per element name.
#include "streamingclass_a2l_module.h"

#include "bitextract.h"
#include "can_msg_class.h"
#include "rawmessagebaseclass.h"
#include "streamingclass_a2l_conversion.h"

#include <QDebug>
#include <QHash>

#include <cstring>
#include <vector>

namespace {

// PIDs for which an XCP overload was detected and not yet reported solved. One list for the whole program,
// shared by every module and every call.
std::vector<quint8>& overloadList()
{
    static std::vector<quint8> list;
    return list;
}

// Whether a CAN frame is a transfer of the DAQ list: on CAN a list's transfers come on its own identifier (bit
// 31 of the list's marks a 29-bit one), and a frame of another message whose first byte happens to be a PID is
// none. A list without an identifier takes any frame.
bool carriesTransfersOf(const CAN_Msg_Class& frame, const StreamingClass_A2L_DAQ& daq)
{
    const quint32 id = quint32(daq.can_id);
    if (id == 0)
        return true;
    const bool extended = (id & 0x80000000u) != 0;
    return (frame.extended_id != 0) == extended && frame.id == (id & (extended ? 0x1FFFFFFFu : 0x7FFu));
}

bool overloadCheckApplies(const StreamingClass_A2L_CFG& cfg)
{
    const quint32 flags = cfg.daq_flags;
    if (!(cfg.daq_mode & 0x08) || (flags & 0x10))
        return false;
    return (flags & 0x04) || (!(flags & 0x02) && !(flags & 0x08));
}

} // namespace

void StreamingClass_A2L_MEASUREMENT::setHelperRawBytes(int pos, quint8 byte)
{
    if (pos < 0 || pos >= kHelperBytes) {
        qWarning("setHelperRawBytes - Not set! Byte Pos - too High!");
        return;
    }
    if (helper_raw_bytes_set[pos])
        std::memset(helper_raw_bytes_set, 0, sizeof helper_raw_bytes_set);
    helper_raw_bytes[pos] = byte;
    helper_raw_bytes_set[pos] = 1;
}

QList<StreamingClass_A2L_MEASUREMENT*>
StreamingClass_A2L_Module::extract_live_values(const QList<RawMessageBaseClass*>& messages, quint8 selectionMask)
{
    QList<StreamingClass_A2L_MEASUREMENT*> result;
    const int count = measurements.size();

    // Measurements by name, in list order; names that occur twice share a group for the result's
    // "at most once per name" rule.
    QHash<QString, std::vector<int>> byName;
    byName.reserve(count);
    std::vector<int> group(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        std::vector<int>& same = byName[measurements[i]->name];
        group[size_t(i)] = same.empty() ? i : same.front();
        same.push_back(i);
        measurements[i]->start_pid = 0;
    }

    // Start PIDs: the first ODT (in list order) that names a measurement, skipping PID 0.
    for (const StreamingClass_A2L_DAQ* daq : a2l_cfg.daqs)
        for (const StreamingClass_A2L_ODT* odt : daq->odts)
            for (const StreamingClass_A2L_ODT_ELEMENT* el : odt->elements)
                for (const QString& name : el->names) {
                    const auto it = byName.constFind(name);
                    if (it == byName.constEnd())
                        continue;
                    for (int i : *it)
                        if (measurements[i]->start_pid == 0)
                            measurements[i]->start_pid = odt->pid;
                }

    if (messages.isEmpty())
        return result;

    // The layout resolved once for the whole batch: per DAQ list, per ODT, per element, per name the selected
    // measurements it fills (list order); and each selected measurement's computation method.
    std::vector<char> selected(size_t(count), 0);
    std::vector<const StreamingClass_A2L_COMPU_METHOD*> methods(size_t(count), nullptr);
    for (int i = 0; i < count; ++i) {
        selected[size_t(i)] = (measurements[i]->selection_flags & selectionMask) != 0;
        if (selected[size_t(i)])
            methods[size_t(i)] = get_compu_method(*measurements[i]);
    }
    struct Range {
        int begin, end;
    };
    struct ElementPlan {
        quint8 size, split, splitOffset;
        Range names; // in nameTargets
    };
    std::vector<int> targetIndex;   // measurement indexes
    std::vector<Range> nameTargets; // per element name: its range in targetIndex
    std::vector<ElementPlan> elements;
    std::vector<Range> odtPlans;  // per ODT: its range in elements
    std::vector<int> daqOdtBegin; // per DAQ list: the index of its first ODT in odtPlans
    daqOdtBegin.reserve(size_t(a2l_cfg.daqs.size()));
    for (const StreamingClass_A2L_DAQ* daq : a2l_cfg.daqs) {
        daqOdtBegin.push_back(int(odtPlans.size()));
        for (const StreamingClass_A2L_ODT* odt : daq->odts) {
            Range op{int(elements.size()), 0};
            for (const StreamingClass_A2L_ODT_ELEMENT* el : odt->elements) {
                ElementPlan ep{el->size, quint8(el->split == 1), el->split_offset, {int(nameTargets.size()), 0}};
                for (const QString& name : el->names) {
                    Range nt{int(targetIndex.size()), 0};
                    const auto found = byName.constFind(name);
                    if (found != byName.constEnd())
                        for (int i : *found)
                            if (selected[size_t(i)])
                                targetIndex.push_back(i);
                    nt.end = int(targetIndex.size());
                    nameTargets.push_back(nt);
                }
                ep.names.end = int(nameTargets.size());
                elements.push_back(ep);
            }
            op.end = int(elements.size());
            odtPlans.push_back(op);
        }
    }

    std::vector<char> inResult(size_t(count), 0);
    const bool checkOverload = overloadCheckApplies(a2l_cfg);
    std::vector<quint8>& overloads = overloadList();

    const bool onCan = a2l_cfg.transport == ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    for (RawMessageBaseClass* msg : messages) {
        if (!msg || msg->get_size() < 1 || !msg->get_data())
            continue;
        quint8* bytes = msg->get_data();
        const int size = msg->get_size();
        const auto* frame = onCan ? dynamic_cast<const CAN_Msg_Class*>(msg) : nullptr;

        for (int d = 0; d < a2l_cfg.daqs.size(); ++d) {
            StreamingClass_A2L_DAQ* daq = a2l_cfg.daqs[d];
            const int odtCount = daq->odts.size();
            if (odtCount == 0 || (frame && !carriesTransfersOf(*frame, *daq)))
                continue;
            const int first = daq->first_pid;

            if (checkOverload) {
                const quint8 p = bytes[0];
                const quint8 q = ((p & 0x80) && p != 0xFF) ? quint8(p & 0x7F) : p;
                if (first <= q && q < first + odtCount) {
                    for (size_t i = 0; i < overloads.size(); ++i) {
                        if (overloads[i] == p) {
                            qInfo().noquote() << "XCP -> Overload Condition solved, PID:" << int(p);
                            daq->set_overload_state(0);
                            overloads.erase(overloads.begin() + long(i));
                            // The entry that moved into this place is not examined in this scan.
                        }
                    }
                    if ((p & 0x80) && p != 0xFF) {
                        bytes[0] = q;
                        qWarning().noquote() << "XCP -> Overload Condition detected, PID:" << int(q);
                        daq->set_overload_state(1);
                        overloads.push_back(q);
                    }
                }
            }

            const int p = bytes[0];
            if (p < first || p >= first + odtCount)
                continue;
            const Range& odt = odtPlans[size_t(daqOdtBegin[size_t(d)] + (p - first))];

            quint8 o = 1;
            bool resetPending = true;
            for (int e = odt.begin; e < odt.end; ++e) {
                const ElementPlan& el = elements[size_t(e)];
                // An element whose bytes lie beyond the message is not read.
                const int need = el.split ? 1 : el.size;
                if (int(o) + need <= size) {
                    for (int nIdx = el.names.begin; nIdx < el.names.end; ++nIdx) {
                        const Range& nt = nameTargets[size_t(nIdx)];
                        for (int t = nt.begin; t < nt.end; ++t) {
                            const int i = targetIndex[size_t(t)];
                            StreamingClass_A2L_MEASUREMENT* m = measurements[i];
                            if (m->start_pid == p && resetPending) {
                                std::memset(m->helper_raw_bytes_set, 0, sizeof m->helper_raw_bytes_set);
                                resetPending = false;
                            }
                            if (el.split) {
                                m->setHelperRawBytes(el.splitOffset, bytes[o]);
                            } else {
                                for (int k = 0; k < el.size; ++k)
                                    m->setHelperRawBytes(k, bytes[o + k]);
                            }
                            const int n = a2lDataTypeSize(m->data_type, 1);
                            bool complete = true;
                            for (int k = 0; k < n && complete; ++k)
                                complete = m->helper_raw_bytes_set[k] != 0;
                            if (complete) {
                                double v = 0.0;
                                const bool physical =
                                    convert_measurement_value(m->helper_raw_bytes, 0, m, methods[size_t(i)], &v);
                                m->value = v;
                                m->value_is_raw = physical ? 0 : 1;
                                char& done = inResult[size_t(group[size_t(i)])];
                                if (!done) {
                                    done = 1;
                                    result.append(m);
                                }
                            }
                            if (!el.split)
                                break; // a whole element fills only the first measurement of each name
                        }
                    }
                }
                o = quint8(o + el.size);
            }
        }
    }
    return result;
}
