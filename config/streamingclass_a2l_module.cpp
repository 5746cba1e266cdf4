/*
 * Keeps the records of one A2L module together: it owns them, looks them up by name, checks and
 * prunes them, and streams, copies and compares the whole. References run by name from a
 * measurement to its computation method and from there to a table, and pruning follows that
 * direction. Replacing or pruning a list deletes records, so pointers obtained earlier from the
 * lookups may no longer be valid afterwards. Copying and the full comparison go through the
 * streamed form, which makes the write and read operators at the end the reference for what
 * belongs to a module.
 */
#include "streamingclass_a2l_module.h"

#include "bitextract.h"
#include "streaming_frame.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <vector>

namespace {

// Deletes every record of `owned` (first to last), then takes `list`.
template <typename R>
void replaceList(QList<R*>& owned, const QList<R*>& list)
{
    // Each pointer leaves the list before its record is deleted, so the list never holds a
    // dangling one. The old records are gone before the new list is taken, hence the two must not
    // share any.
    while (!owned.isEmpty())
        delete owned.takeFirst();
    owned = list;
}

// Keeps the records for which keep() is true, in order, and deletes the others.
template <typename R, typename Keep>
int deleteUnless(QList<R*>& list, Keep keep)
{
    QList<R*> kept;
    int removed = 0;
    // Null entries are passed to keep() too, so each caller decides about them. Until the swap
    // below, the list still contains pointers to records already deleted; keep() must therefore
    // look at its argument and not at the list.
    for (R* item : list) {
        if (keep(item)) {
            kept.append(item);
        } else {
            delete item;
            ++removed;
        }
    }
    list.swap(kept);
    return removed;
}

// Identity of an ODT element for the "does a DAQ list hold this measurement" question.
quint64 addressKey(qint32 address, quint8 extension)
{
    // The cast to quint32 stops a negative address from filling the upper bits with its sign, and
    // widening before the shift saves the top address byte. Address 0x1000 with extension 2 gives
    // 0x100002; address -1 with extension 0 gives 0xFFFFFFFF00.
    return (quint64(quint32(address)) << 8) | extension;
}

} // namespace

StreamingClass_A2L_Module::StreamingClass_A2L_Module() = default;

StreamingClass_A2L_Module::StreamingClass_A2L_Module(const QString& fileName,
                                                     const QList<StreamingClass_A2L_MEASUREMENT*>& measurementList,
                                                     const QList<StreamingClass_A2L_COMPU_METHOD*>& methodList,
                                                     const QList<StreamingClass_A2L_COMPU_TAB*>& tabList,
                                                     const QList<StreamingClass_A2L_COMPU_VTAB*>& vtabList)
{
    a2l_file_name = fileName;
    set_measurements(measurementList);
    set_compu_methods(methodList);
    set_compu_tabs(tabList);
    set_compu_vtabs(vtabList);
}

StreamingClass_A2L_Module::StreamingClass_A2L_Module(const StreamingClass_A2L_Module& other)
{
    recordframe::deepCopy(other, *this);
}

StreamingClass_A2L_Module& StreamingClass_A2L_Module::operator=(const StreamingClass_A2L_Module& other)
{
    // Assigning a module to itself must do nothing, since the copy would otherwise read into the
    // object it is copying from.
    if (this != &other)
        recordframe::deepCopy(other, *this);
    return *this;
}

StreamingClass_A2L_Module::~StreamingClass_A2L_Module()
{
    recordframe::deleteAll(measurements);
    recordframe::deleteAll(compu_methods);
    recordframe::deleteAll(compu_tabs);
    recordframe::deleteAll(compu_vtabs);
}

void StreamingClass_A2L_Module::clear()
{
    recordframe::deleteAll(measurements);
    recordframe::deleteAll(compu_methods);
    recordframe::deleteAll(compu_tabs);
    recordframe::deleteAll(compu_vtabs);
    a2l_file_name = QString();
    enabled = 0;
    a2l_cfg.set_transport(ACTIVE_A2L_IF_NONE);
    a2l_cfg.set_defaults();
    hsfz_activation = 0;
    option_flags = 0;
}

void StreamingClass_A2L_Module::reset()
{
    enabled = 0;
    clear();
}

void StreamingClass_A2L_Module::set_measurements(const QList<StreamingClass_A2L_MEASUREMENT*>& list)
{
    replaceList(measurements, list);
}

void StreamingClass_A2L_Module::set_compu_methods(const QList<StreamingClass_A2L_COMPU_METHOD*>& list)
{
    replaceList(compu_methods, list);
}

void StreamingClass_A2L_Module::set_compu_tabs(const QList<StreamingClass_A2L_COMPU_TAB*>& list)
{
    replaceList(compu_tabs, list);
}

void StreamingClass_A2L_Module::set_compu_vtabs(const QList<StreamingClass_A2L_COMPU_VTAB*>& list)
{
    replaceList(compu_vtabs, list);
}

StreamingClass_A2L_COMPU_METHOD*
StreamingClass_A2L_Module::get_compu_method(const StreamingClass_A2L_MEASUREMENT& measurement) const
{
    // This scans the list on every call, which suits single lookups. The checks over all
    // measurements build a hash with firstByName() instead.
    for (StreamingClass_A2L_COMPU_METHOD* m : compu_methods) {
        if (m && m->name == measurement.conversion)
            return m;
    }
    return nullptr;
}

StreamingClass_A2L_COMPU_TAB* StreamingClass_A2L_Module::get_compu_tab(const QString& name) const
{
    for (StreamingClass_A2L_COMPU_TAB* t : compu_tabs) {
        if (t && t->name == name)
            return t;
    }
    return nullptr;
}

StreamingClass_A2L_COMPU_VTAB* StreamingClass_A2L_Module::get_compu_vtab(const QString& name) const
{
    for (StreamingClass_A2L_COMPU_VTAB* t : compu_vtabs) {
        if (t && t->name == name)
            return t;
    }
    return nullptr;
}

int StreamingClass_A2L_Module::remove_measurements_larger_than(int maxBytes)
{
    // The limit itself is allowed: with maxBytes 4 a size of 4 stays and a size of 8 goes. Null
    // entries stay and are not counted.
    return deleteUnless(measurements, [&](const StreamingClass_A2L_MEASUREMENT* m) {
        return !m || a2lDataTypeSize(m->data_type, 1) <= maxBytes;
    });
}

bool StreamingClass_A2L_Module::is_ECU_ADDRESS_parameters_valid(StreamingClass_A2L_MEASUREMENT** faulty,
                                                                const std::function<bool()>& interrupted) const
{
    // Only measurements with dotted names at one address and extension can conflict. Sorted by address, each
    // such group is one run; a group conflicts when its first member (in list order) and a later one differ in
    // data type: that first such pair is the group's one report. faulty is the first member of the group whose
    // first member comes first in the list.
    std::vector<int> dotted;
    const QChar dot(QLatin1Char('.'));
    // List positions are collected instead of pointers, because the choice of the faulty
    // measurement further down compares positions.
    for (int i = 0; i < measurements.size(); ++i) {
        const StreamingClass_A2L_MEASUREMENT* m = measurements[i];
        if (m && m->name.contains(dot))
            dotted.push_back(i);
    }
    // The extension goes through quint16 so that a negative one cannot spill into the address
    // bits: address 0x1000 with extension -1 gives 0x1000FFFF.
    auto key = [this](int i) {
        const StreamingClass_A2L_MEASUREMENT* m = measurements[i];
        return (quint64(m->ecu_address) << 16) | quint16(m->ecu_address_extension);
    };
    // The positions go in ascending and the sort is stable, so within one address they stay
    // ascending. That makes the first entry of each run the first in list order; an unstable sort
    // would break this.
    std::stable_sort(dotted.begin(), dotted.end(), [&](int a, int b) { return key(a) < key(b); });
    int first = -1;
    for (size_t g = 0; g < dotted.size();) {
        // The callback is asked once per address group. After a break, a true result means just
        // that the groups visited so far had no conflict.
        if (interrupted && interrupted())
            break;
        size_t end = g + 1;
        while (end < dotted.size() && key(dotted[end]) == key(dotted[g]))
            ++end;
        const StreamingClass_A2L_MEASUREMENT* a = measurements[dotted[g]];
        // Comparing with the first member is enough: if all later ones match it, they match each
        // other. For data types 2, 2, 3 the report names the first and the third.
        for (size_t k = g + 1; k < end; ++k) {
            const StreamingClass_A2L_MEASUREMENT* b = measurements[dotted[k]];
            if (a->data_type == b->data_type)
                continue;
            qWarning().noquote()
                << QStringLiteral("is_ECU_ADDRESS_parameters_valid -> Faulty Item A: %1 (%2) B: %3 (%4) Address%5")
                       .arg(a->name)
                       .arg(a->data_type)
                       .arg(b->name)
                       .arg(b->data_type)
                       .arg(a->ecu_address);
            // Groups come in address order, not list order. If a conflict at a low address starts
            // at position 7 and one at a higher address at position 2, the second replaces the
            // first.
            if (first < 0 || dotted[g] < first)
                first = dotted[g];
            break;
        }
        // end is at least g + 1, so the loop advances even for a group of one.
        g = end;
    }
    // Without a conflict the caller's pointer is left untouched, so it should be set beforehand if
    // it is read regardless of the result.
    if (first >= 0 && faulty)
        *faulty = measurements[first];
    return first < 0;
}

namespace {
// Name lookups for the checks over a whole module: the first record of each name, as the linear lookups
// find it, without a scan per measurement.
template <typename R>
QHash<QString, R*> firstByName(const QList<R*>& list)
{
    QHash<QString, R*> index;
    index.reserve(list.size());
    for (R* r : list) {
        // insert() would replace an earlier record of the same name. Skipping known names keeps
        // the first one, so these checks judge the same record that get_compu_method() and the
        // table lookups return.
        if (r && !index.contains(r->name))
            index.insert(r->name, r);
    }
    return index;
}

enum class MissingRef { None, Method, Tab, VTab };

MissingRef missingReference(const StreamingClass_A2L_MEASUREMENT& m,
                            const QHash<QString, StreamingClass_A2L_COMPU_METHOD*>& methods,
                            const QHash<QString, StreamingClass_A2L_COMPU_TAB*>& tabs,
                            const QHash<QString, StreamingClass_A2L_COMPU_VTAB*>& vtabs)
{
    // A missing method ends the check at once, since the table to look for is known only from the
    // method.
    const StreamingClass_A2L_COMPU_METHOD* method = methods.value(m.conversion);
    if (!method)
        return MissingRef::Method;
    const quint8 type = method->get_conversionType();
    // The conversion type decides which table list must hold the reference. A verbal conversion
    // whose reference exists only among the plain tables still counts as missing; types other than
    // these three need no table.
    if ((type == A2L_CONV_TAB_INTP || type == A2L_CONV_TAB_NOINTP) && !tabs.contains(method->compu_tab_ref))
        return MissingRef::Tab;
    if (type == A2L_CONV_TAB_VERB && !vtabs.contains(method->compu_tab_ref))
        return MissingRef::VTab;
    return MissingRef::None;
}
} // namespace

bool StreamingClass_A2L_Module::has_all_compu_references(StreamingClass_A2L_MEASUREMENT** missing) const
{
    // The hashes borrow pointers from the lists, so they are built for each call and must not
    // outlive a change to those lists.
    const auto methods = firstByName(compu_methods);
    const auto tabs = firstByName(compu_tabs);
    const auto vtabs = firstByName(compu_vtabs);
    for (StreamingClass_A2L_MEASUREMENT* m : measurements) {
        if (m && missingReference(*m, methods, tabs, vtabs) != MissingRef::None) {
            if (missing)
                *missing = m;
            return false;
        }
    }
    return true;
}

int StreamingClass_A2L_Module::purge_measurements_with_missing_computation_methods()
{
    // Only measurements are deleted below, so the records these hashes point to stay alive
    // throughout. Since the same test decides here and in has_all_compu_references(), that check
    // succeeds after a purge.
    const auto methods = firstByName(compu_methods);
    const auto tabs = firstByName(compu_tabs);
    const auto vtabs = firstByName(compu_vtabs);
    const int count = deleteUnless(measurements, [&](const StreamingClass_A2L_MEASUREMENT* m) {
        if (!m)
            return true;
        // The missing cases log their reason and then share the lines below the switch, which log
        // the names and have the measurement deleted.
        switch (missingReference(*m, methods, tabs, vtabs)) {
        case MissingRef::None:
            return true;
        case MissingRef::Method:
            qDebug().noquote() << QStringLiteral("Compu Meth missing");
            break;
        case MissingRef::Tab:
            qDebug().noquote() << QStringLiteral("Compu Tab missing");
            break;
        case MissingRef::VTab:
            qDebug().noquote() << QStringLiteral("Compu VTab missing");
            break;
        }
        qDebug().noquote() << QStringLiteral("Purging: %1 %2").arg(m->name, m->conversion);
        return false;
    });
    qWarning().noquote() << QStringLiteral(
                                "purge_measurements_with_missing_computation_methods( ) -> Deleted MSG count:  %1")
                                .arg(count);
    return count;
}

void StreamingClass_A2L_Module::remove_unassigned_measurements()
{
    const quint8 transport = a2l_cfg.transport;
    const bool hasTransport = transport == ACTIVE_A2L_IF_CCP_XCP_O_CAN || transport == ACTIVE_A2L_IF_XCP_O_UDP
                              || transport == ACTIVE_A2L_IF_XCP_O_TCP;
    // With nothing that could hold a measurement, the whole module is emptied, including file
    // name, enable flag and configuration, and not just the measurements.
    if (!hasTransport || a2l_cfg.daqs.isEmpty()) {
        clear();
        return;
    }

    // Every (address, extension, name) that some ODT element of some DAQ list carries: the same answer as
    // StreamingClass_A2L_DAQ::contains_measurement, in one pass over the elements.
    QSet<QPair<quint64, QString>> assigned;
    for (const StreamingClass_A2L_DAQ* daq : a2l_cfg.daqs) {
        if (!daq)
            continue;
        for (const StreamingClass_A2L_ODT* odt : daq->odts) {
            if (!odt)
                continue;
            for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements) {
                if (!e)
                    continue;
                const quint64 key = addressKey(e->address, e->address_extension);
                // One element can carry several names for its address. Each becomes an entry of
                // its own, so a measurement must match by name as well as by address and
                // extension.
                for (const QString& name : e->names)
                    assigned.insert(qMakePair(key, name));
            }
        }
    }
    // The measurement's address and extension are cast to the types addressKey() takes for
    // elements; an extension of -1 becomes 0xFF. Null entries are dropped here, which is why the
    // next loop can use its pointers unchecked.
    deleteUnless(measurements, [&](const StreamingClass_A2L_MEASUREMENT* m) {
        return m
               && assigned.contains(
                   qMakePair(addressKey(qint32(m->ecu_address), quint8(m->ecu_address_extension)), m->name));
    });

    // The names are collected after the measurements were pruned, so a method used only by removed
    // measurements goes too. Collecting them earlier would keep it.
    QSet<QString> conversions;
    for (const StreamingClass_A2L_MEASUREMENT* m : measurements)
        conversions.insert(m->conversion);
    deleteUnless(compu_methods,
                 [&](const StreamingClass_A2L_COMPU_METHOD* c) { return c && conversions.contains(c->name); });

    // The same step follows for tables, now from the remaining methods. If measurement M uses
    // method C and C refers to T, then T stays as long as M does. Both table kinds share one set,
    // so a plain and a verbal table both named T stay.
    QSet<QString> tableRefs;
    for (const StreamingClass_A2L_COMPU_METHOD* c : compu_methods)
        tableRefs.insert(c->compu_tab_ref);
    deleteUnless(compu_tabs, [&](const StreamingClass_A2L_COMPU_TAB* t) { return t && tableRefs.contains(t->name); });
    deleteUnless(compu_vtabs, [&](const StreamingClass_A2L_COMPU_VTAB* t) { return t && tableRefs.contains(t->name); });
}

bool StreamingClass_A2L_Module::is_changed(const StreamingClass_A2L_Module& a, const StreamingClass_A2L_Module& b,
                                           bool fullCompare)
{
    if (!fullCompare) {
        if (a.hsfz_activation != b.hsfz_activation || a.measurements.size() != b.measurements.size())
            return true;
        // The counts were found equal above, so the index is valid in both lists. Records are
        // compared by position, which makes a mere change of order count as a change.
        for (int i = 0; i < a.measurements.size(); ++i) {
            const StreamingClass_A2L_MEASUREMENT* x = a.measurements[i];
            const StreamingClass_A2L_MEASUREMENT* y = b.measurements[i];
            if (x == y)
                continue;
            if (!x || !y || x->name != y->name || x->ecu_address != y->ecu_address)
                return true;
        }
        return false;
    }
    // The bytes cover everything streamed, including the transport and the contents of methods and
    // tables, which operator== does not compare. Live values are not streamed and so cause no
    // difference.
    const bool changed = recordframe::toBytes(a) != recordframe::toBytes(b);
    qDebug().noquote() << (changed ? QStringLiteral("A2L Module Changed!") : QStringLiteral("A2L Module Unchanged!"));
    return changed;
}

bool operator==(const StreamingClass_A2L_Module& a, const StreamingClass_A2L_Module& b)
{
    // The comparison stops at the first difference, so the pairwise pass over the measurements
    // runs last, when all else agrees.
    return a.a2l_file_name == b.a2l_file_name && a.hsfz_activation == b.hsfz_activation
           && a.option_flags == b.option_flags && a.measurements.size() == b.measurements.size()
           && a.compu_methods.size() == b.compu_methods.size() && a.compu_tabs.size() == b.compu_tabs.size()
           && a.compu_vtabs.size() == b.compu_vtabs.size() && a.enabled == b.enabled && a.a2l_cfg == b.a2l_cfg
           && equalRecordLists(a.measurements, b.measurements);
}

bool operator!=(const StreamingClass_A2L_Module& a, const StreamingClass_A2L_Module& b)
{
    return !(a == b);
}

bool a2l_cfg_bytes_differ(const StreamingClass_A2L_CFG& a, const StreamingClass_A2L_CFG& b)
{
    // The transport is not part of the configuration's own blob, so two configurations that differ
    // only there give false.
    return recordframe::toBytes(a) != recordframe::toBytes(b);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_Module& m)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_Module::kFormatVersion, [&](QDataStream& s) {
        s << m.a2l_file_name;
        recordframe::writePtrList(s, m.measurements);
        recordframe::writePtrList(s, m.compu_methods);
        recordframe::writePtrList(s, m.compu_tabs);
        recordframe::writePtrList(s, m.compu_vtabs);
        // The only place where the transport byte is streamed: beside the enable flag, before the
        // configuration record's own blob.
        recordframe::writeBlob(s, StreamingClass_A2L_Module::kConfigBlobVersion,
                               [&](QDataStream& c) { c << m.enabled << m.a2l_cfg.transport << m.a2l_cfg; });
        // These two come last because the reader takes them only from version 2 and version 3 on.
        // A further field belongs after them, with a higher kFormatVersion and its own version
        // test in the reader.
        s << m.hsfz_activation << m.option_flags;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_Module& m)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 version) {
        // The new records are gathered in local lists first, so the module's present measurements
        // are still there when their readings are carried over.
        QString fileName;
        QList<StreamingClass_A2L_MEASUREMENT*> measurementList;
        QList<StreamingClass_A2L_COMPU_METHOD*> methodList;
        QList<StreamingClass_A2L_COMPU_TAB*> tabList;
        QList<StreamingClass_A2L_COMPU_VTAB*> vtabList;
        s >> fileName;
        recordframe::readPtrList(s, measurementList);
        recordframe::readPtrList(s, methodList);
        recordframe::readPtrList(s, tabList);
        recordframe::readPtrList(s, vtabList);
        // Unlike the lists, these three go straight into the module, in the order the writer put
        // them into the nested blob.
        recordframe::readBlob(s, [&](recordframe::Fields& c, qint32) { c >> m.enabled >> m.a2l_cfg.transport >> m.a2l_cfg; });
        m.a2l_file_name = fileName;
        // This must come before set_measurements(), which deletes the old records that the
        // readings are taken from. From the setters on, the module owns the new records.
        keep_a2l_live_values(m.measurements, measurementList);
        m.set_measurements(measurementList);
        m.set_compu_methods(methodList);
        m.set_compu_tabs(tabList);
        m.set_compu_vtabs(vtabList);
        // Both are zeroed first so that a shorter layout leaves nothing from the module's earlier
        // contents. A version 2 blob sets the HSFZ activation and leaves the option flags at 0;
        // version 1 leaves both at 0.
        m.hsfz_activation = 0;
        m.option_flags = 0;
        if (version >= 2)
            s >> m.hsfz_activation;
        if (version >= 3)
            s >> m.option_flags;
    });
}
