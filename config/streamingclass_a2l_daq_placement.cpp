// Placing CCP/XCP measurements into the ODTs of a DAQ list within the slave's limits, taking them out again,
// and repacking a DAQ list's elements into fewer ODTs.
//
// The layout these produce is what the logger requests from the ECU: the order of elements and ODTs is part
// of the result. None of them renumbers anything; the configuration record does that afterwards.
//
// The slave's limits: an ODT carries at most the list's odt_size bytes (which the import keeps within its
// MAX_ODT_ENTRIES as well), an entry at most the configuration's max_odt_entry_size.
//
// Guarantees kept on every path: a refused measurement leaves no element behind and no ODT opened for it;
// a repack never loses an element and always ends.
#include "bitextract.h"
#include "streamingclass_a2l_cfg.h"
#include "streamingclass_a2l_daq.h"
#include "streamingclass_a2l_measurement.h"

#include <QDebug>
#include <QVarLengthArray>

#include <algorithm>

namespace {

using Element = StreamingClass_A2L_ODT_ELEMENT;
using Odt = StreamingClass_A2L_ODT;

using UsedBytes = QVarLengthArray<int, 64>;
constexpr int kNoOdt = -1; // a null entry in the ODT list: never takes an element

// Free room of an ODT holding `used` bytes, as the placement counts it: the ODT's free bytes (never below 0)
// taken as an 8-bit number.
int roomOf(int used, quint16 odtSize)
{
    if (used == kNoOdt)
        return 0;
    return quint8(std::max(0, int(odtSize) - used));
}

int bytesIn(const Odt* odt)
{
    int bytes = 0;
    for (const Element* e : odt->elements)
        bytes += e ? e->size : 0;
    return bytes;
}

// ODTs of the other DAQ lists of the configuration; this list's own ODTs are counted live by the caller.
int odtsOfOtherLists(const StreamingClass_A2L_CFG& cfg, const StreamingClass_A2L_DAQ* self)
{
    int total = 0;
    for (const StreamingClass_A2L_DAQ* daq : cfg.daqs)
        if (daq && daq != self)
            total += daq->get_odt_count();
    return total;
}

// The bytes of a cut measurement: the one-byte parts that carry its name.
int cutSize(const QList<Odt*>& odts, const QString& name)
{
    int parts = 0;
    for (const Odt* odt : odts)
        if (odt)
            for (const Element* e : odt->elements)
                parts += e && e->split && e->names.contains(name) ? 1 : 0;
    return parts;
}

} // namespace

bool StreamingClass_A2L_DAQ::add_measurement(const StreamingClass_A2L_CFG& cfg, quint8 strategy,
                                             const StreamingClass_A2L_MEASUREMENT& measurement)
{
    // One walk over the list answers contains_measurement, finds the element to share and counts the bytes
    // each ODT holds; the counts are then kept up to date as parts go in, so that a long list is not walked
    // again for every part.
    const qint32 address = qint32(measurement.ecu_address);
    const quint8 extension8 = quint8(measurement.ecu_address_extension);
    const int size = a2lDataTypeSize(measurement.data_type, 1);
    bool contained = false;
    Element* shared = nullptr;
    UsedBytes used;
    used.reserve(odts.size());
    for (Odt* odt : odts) {
        int bytes = 0;
        if (odt) {
            for (Element* e : odt->elements) {
                if (!e)
                    continue;
                bytes += e->size;
                if (e->address != address)
                    continue;
                if (e->address_extension == extension8 && e->names.contains(measurement.name, Qt::CaseSensitive))
                    contained = true;
                // For sharing, the extension is compared as a number, so one outside 0 to 255 never matches. An
                // element shorter than the measurement (a narrower member of a union) holds not all its bytes.
                if (!shared && int(e->address_extension) == int(measurement.ecu_address_extension)
                    && (e->split || e->size >= size))
                    shared = e;
            }
        }
        used.append(odt ? bytes : kNoOdt);
    }
    if (contained) // as contains_measurement
        return true;

    if (size > 7)
        return false;

    // A byte of a cut measurement is shared only when that measurement has all the bytes of this one.
    if (shared && shared->split && !shared->names.isEmpty() && cutSize(odts, shared->names.first()) < size)
        shared = nullptr;

    if (shared) {
        if (shared->split == 0 || shared->names.isEmpty()) {
            shared->names.append(measurement.name);
            return true;
        }
        // One byte of a measurement that was cut: join every byte of that measurement.
        const QString cutName = shared->names.first();
        for (Odt* odt : odts) {
            if (!odt)
                continue;
            for (Element* part : odt->elements) {
                if (!part)
                    continue;
                for (int n = part->names.count(cutName); n > 0; --n)
                    part->names.append(measurement.name);
            }
        }
        return true;
    }

    // An entry longer than the slave takes goes in as one-byte parts; the strategy that cuts nothing cannot
    // place it.
    const bool tooLong = cfg.max_odt_entry_size > 0 && size > int(cfg.max_odt_entry_size);
    if (tooLong && strategy == DAQ_ASS_STRAT_NO_SPLIT)
        return false;
    int largestRoom = 0;
    for (int o = 0; o < used.size(); ++o)
        largestRoom = std::max(largestRoom, roomOf(used[o], odt_size));
    const bool cut = size > 1
                     && (tooLong || (strategy == DAQ_ASS_STRAT_OPT_MSG_CNT && largestRoom > 0 && largestRoom < size)
                         || strategy == DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE);
    const int partCount = cut ? size : 1;
    const int partSize = cut ? 1 : size;

    // A part that not even an empty ODT can hold is refused before anything changes; otherwise every ODT
    // opened below takes the part it was opened for.
    if (partSize > roomOf(0, odt_size))
        return false;

    const bool dynamic = (cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic) != 0;
    const int limit = cfg.odt_limit();
    const int otherOdts = dynamic ? odtsOfOtherLists(cfg, this) : 0;
    auto mayOpenOdt = [&]() {
        if (!dynamic)
            return odts.size() < int(max_odt);
        return otherOdts + odts.size() < limit;
    };

    QVarLengthArray<Element*, 8> placed;
    bool resorted = false;
    for (int i = 0; i < partCount; ++i) {
        auto* e = new Element;
        e->size = quint8(partSize);
        e->address_extension = quint8(measurement.ecu_address_extension);
        e->address = qint32(measurement.ecu_address + quint32(i));
        e->names.append(measurement.name);
        e->split = cut ? 1 : 0;
        e->split_offset = cut ? quint8(i) : 0;

        for (;;) {
            int target = -1;
            int freeTotal = 0;
            for (int o = 0; o < used.size(); ++o) {
                const int room = roomOf(used[o], odt_size);
                if (target < 0 && room >= partSize)
                    target = o;
                freeTotal += room;
            }
            if (target >= 0) {
                odts[target]->elements.append(e);
                used[target] += partSize;
                placed.append(e);
                break;
            }
            if (mayOpenOdt()) {
                odts.append(new Odt);
                used.append(0);
                continue;
            }
            if (!resorted && freeTotal >= partSize) {
                resort_odts();
                resorted = true;
                used.clear();
                for (const Odt* odt : odts)
                    used.append(odt ? bytesIn(odt) : kNoOdt);
                continue;
            }
            // Refused: take out exactly the parts placed by this call, and the ODTs that held only them.
            delete e;
            for (Element* p : placed) {
                for (int o = odts.size() - 1; o >= 0; --o) {
                    Odt* odt = odts[o];
                    if (!odt || !odt->elements.removeOne(p))
                        continue;
                    if (odt->elements.isEmpty()) {
                        delete odt;
                        odts.removeAt(o);
                    }
                    break;
                }
                delete p;
            }
            return false;
        }
    }
    return true;
}

bool StreamingClass_A2L_DAQ::remove_measurement(const StreamingClass_A2L_MEASUREMENT& measurement)
{
    bool found = false;
    QVarLengthArray<const Element*, 16> emptied;
    for (Odt* odt : odts) {
        if (!odt)
            continue;
        for (Element* e : odt->elements) {
            if (e && e->names.removeOne(measurement.name)) {
                found = true;
                if (e->names.isEmpty())
                    emptied.append(e);
            }
        }
    }
    if (emptied.isEmpty())
        return found;

    // Only the elements whose last name this was go, and only the ODTs that this leaves empty; an element or
    // ODT that was empty before stays as it was.
    for (int o = odts.size() - 1; o >= 0; --o) {
        Odt* odt = odts[o];
        if (!odt)
            continue;
        bool lostOne = false;
        for (int i = odt->elements.size() - 1; i >= 0; --i) {
            Element* e = odt->elements[i];
            if (e && std::find(emptied.begin(), emptied.end(), e) != emptied.end()) {
                odt->elements.removeAt(i);
                delete e;
                lostOne = true;
            }
        }
        if (lostOne && odt->elements.isEmpty()) {
            delete odt;
            odts.removeAt(o);
        }
    }
    return true;
}

void StreamingClass_A2L_DAQ::resort_odts()
{
    qDebug() << "Resort ODTs";

    // The layout before, to put back if the packing gets stuck.
    QVector<QList<Element*>> before;
    before.reserve(odts.size());
    QList<Element*> pending;
    int largestSize = 8;
    for (Odt* odt : odts) {
        before.append(odt ? odt->elements : QList<Element*>());
        if (!odt)
            continue;
        for (Element* e : odt->elements) {
            if (!e)
                continue;
            pending.append(e);
            largestSize = std::max(largestSize, int(e->size));
        }
        odt->elements.clear();
    }

    // Bytes used per ODT, kept alongside so that finding room does not re-add every element each time.
    QVector<int> used(odts.size(), 0);
    auto firstOdtWithRoom = [&](int need) {
        for (int o = 0; o < odts.size(); ++o) {
            if (!odts[o])
                continue;
            const int room = quint8(std::max(0, int(odt_size) - used[o]));
            if (room >= need)
                return o;
        }
        return -1;
    };

    // Sweeps over the size classes, largest first. Sizes 8 to 1 are the classes that matter; elements of
    // 0 bytes (a data type without size) or above 8 bytes (read from a file) get classes of their own so
    // that they cannot keep the packing from ending.
    while (!pending.isEmpty()) {
        bool placedAny = false;
        for (int s = largestSize; s >= 0; --s) {
            // Elements before k were passed over because of their size or because no ODT had room for s; a
            // move only takes room away, so the walk goes on at k instead of starting again at 0: same result.
            int k = 0;
            while (k < pending.size()) {
                Element* e = pending[k];
                if (int(e->size) != s || odts.isEmpty()) {
                    ++k;
                    continue;
                }
                const int o = firstOdtWithRoom(s);
                if (o < 0) {
                    ++k;
                    continue;
                }
                pending.removeAt(k);
                odts[o]->elements.append(e);
                used[o] += s;
                placedAny = true;
                if (pending.size() <= k + 1)
                    break;
            }
        }
        if (!placedAny) {
            // The packing got stuck (it cannot always refill ODTs that held these elements before): put
            // every element back where it was.
            qDebug() << "Resort ODTs: no room for" << pending.size() << "elements, layout kept";
            for (int o = 0; o < odts.size(); ++o)
                if (odts[o])
                    odts[o]->elements = before[o];
            return;
        }
    }

    for (int o = odts.size() - 1; o >= 0; --o) {
        if (!odts[o] || odts[o]->elements.isEmpty()) {
            delete odts[o];
            odts.removeAt(o);
        }
    }
}
