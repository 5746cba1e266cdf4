/*
 * Streams and compares DBC signals and edits the owning pointer lists that hold them. Merging uses
 * is_same_signal to find the entries to replace, and the live-value carry-over uses it to pair old
 * signals with new ones. Row counting, lookup and removal all rest on isSwitch, so they agree on
 * what a row is. Merging and removal delete elements, so pointers taken from a list earlier may
 * dangle afterwards.
 */
#include "streamingclass_dbc_signal.h"

#include "streaming_frame.h"

#include <QMultiHash>

bool StreamingClass_DBC_Signal::is_same_signal(const StreamingClass_DBC_Signal& other) const
{
    return msgId == other.msgId && isExtended == other.isExtended && name == other.name;
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_DBC_Signal& r)
{
    return recordframe::writeBlob(out, StreamingClass_DBC_Signal::kFormatVersion, [&](QDataStream& s) {
        // The reader below must take the fields in exactly this order, since nothing written here
        // names them. flags is streamed although operator== leaves it out.
        s << r.name << r.unit << r.description << r.muxType << r.muxValue << r.startBit << r.bitLength << r.byteOrder
          << r.valueType << r.factor << r.offset << r.minimum << r.maximum << r.flags << r.dlc << r.msgId
          << r.isExtended;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_DBC_Signal& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> r.name >> r.unit >> r.description >> r.muxType >> r.muxValue >> r.startBit >> r.bitLength >> r.byteOrder
            >> r.valueType >> r.factor >> r.offset >> r.minimum >> r.maximum >> r.flags >> r.dlc >> r.msgId
            >> r.isExtended;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_DBC_Signal*& r)
{
    return recordframe::readNew(in, r);
}

bool operator==(const StreamingClass_DBC_Signal& a, const StreamingClass_DBC_Signal& b)
{
    return a.msgId == b.msgId && a.name == b.name && a.unit == b.unit && a.description == b.description
           && a.muxType == b.muxType && a.muxValue == b.muxValue && a.startBit == b.startBit
           && a.bitLength == b.bitLength && a.byteOrder == b.byteOrder && a.valueType == b.valueType
           && a.factor == b.factor && a.offset == b.offset && a.minimum == b.minimum && a.maximum == b.maximum
           && a.dlc == b.dlc && a.isExtended == b.isExtended;
}

bool operator!=(const StreamingClass_DBC_Signal& a, const StreamingClass_DBC_Signal& b)
{
    return !(a == b);
}

namespace {
bool isSwitch(const StreamingClass_DBC_Signal* s)
{
    // A null entry is no switch, so it takes up a row in both counting and lookup.
    return s && s->muxType == DBC_MUX_SWITCH;
}

// Position in the list of the row index when switches are skipped, -1 when there is no such row.
int rowPosition(int index, const QList<StreamingClass_DBC_Signal*>& list)
{
    // With the list A, switch, B, row 1 gives position 2, because the switch does not advance row.
    // A negative index matches nothing and gives -1.
    int row = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (isSwitch(list[i]))
            continue;
        if (row == index)
            return i;
        ++row;
    }
    return -1;
}
} // namespace

int count_dbc_signals_without_multiplexors(const QList<StreamingClass_DBC_Signal*>& list)
{
    int n = 0;
    for (const StreamingClass_DBC_Signal* s : list)
        n += isSwitch(s) ? 0 : 1;
    return n;
}

StreamingClass_DBC_Signal* dbc_signal_at(int index, const QList<StreamingClass_DBC_Signal*>& list)
{
    if (list.isEmpty())
        return nullptr;
    const int pos = rowPosition(index, list);
    return pos >= 0 ? list[pos] : list.last();
}

void remove_dbc_signal_at(int index, QList<StreamingClass_DBC_Signal*>& list)
{
    const int pos = rowPosition(index, list);
    if (pos >= 0)
        delete list.takeAt(pos);
}

void merge_dbc_signal_list(QList<StreamingClass_DBC_Signal*>& current, QList<StreamingClass_DBC_Signal*>& added)
{
    for (StreamingClass_DBC_Signal* a : added) {
        if (!a)
            continue;
        // Walking backwards keeps the indices still to visit valid after removeAt. If current
        // holds duplicates, the one nearest the front is visited last and its flags win. A repeat
        // within added replaces the copy appended for the earlier one and inherits its flags.
        for (int i = current.size() - 1; i >= 0; --i) {
            StreamingClass_DBC_Signal* c = current[i];
            if (c && c->is_same_signal(*a)) {
                a->flags = c->flags;
                current.removeAt(i);
                // The same object may sit in both lists; it must survive here because it is copied
                // below and added still holds it.
                if (c != a)
                    delete c;
            }
        }
        auto* copy = new StreamingClass_DBC_Signal();
        recordframe::deepCopy(*a, *copy);
        current.append(copy);
    }
}

void keep_dbc_live_values(const QList<StreamingClass_DBC_Signal*>& before,
                          const QList<StreamingClass_DBC_Signal*>& after)
{
    if (before.isEmpty() || after.isEmpty())
        return;
    QMultiHash<QString, const StreamingClass_DBC_Signal*> byName;
    byName.reserve(before.size());
    for (const StreamingClass_DBC_Signal* s : before)
        if (s)
            byName.insert(s->name, s);
    for (StreamingClass_DBC_Signal* s : after) {
        if (!s)
            continue;
        // Equal keys are adjacent in the hash, so the loop ends at the first other name. If
        // messages 256 and 512 both have a signal Speed, both entries are visited and
        // is_same_signal picks the right one.
        for (auto it = byName.constFind(s->name); it != byName.cend() && it.key() == s->name; ++it) {
            if ((*it)->is_same_signal(*s)) {
                s->value = (*it)->value;
                break;
            }
        }
    }
}
