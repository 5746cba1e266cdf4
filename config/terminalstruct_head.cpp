// The configuration in the head of a raw log, read record by record. A record blob's length is the one thing that
// keeps every record after it in step: one damaged length would otherwise cost the whole rest of the head, and with
// it every channel those records describe. Reading the records one by one, a record whose length cannot be right
// ends where the records after it, read from their own lengths, end exactly with the configuration; what a record
// could not read whole is said.
#include "streaming_frame.h"
#include "terminalstruct_records.h"

#include <QBuffer>
#include <QtEndian>

#include <climits>
#include <cstdint>

namespace terminalrecords {

namespace {

quint32 be32(const uchar* p)
{
    return qFromBigEndian<quint32>(p);
}

// Whether a record blob could start at `at`: its length and its version fit before `end`, and the version is one a
// writer gives (counted from 1, and far below what stray bytes read as a number mostly give).
bool blobCanStartAt(const uchar* p, qint64 at, qint64 end)
{
    if (end - at < 8)
        return false;
    const quint32 n = be32(p + at);
    const quint32 version = be32(p + at + 4);
    return n >= 4 && qint64(n) <= end - at - 4 && version >= 1 && version <= 255;
}

// Whether `count` record blobs from `at`, each taken by its own length, end exactly at `end`.
bool chainEndsAt(const uchar* p, qint64 at, qint64 end, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!blobCanStartAt(p, at, end))
            return false;
        at += 4 + qint64(be32(p + at));
    }
    return at == end;
}

// Reads one record from its blob's bytes (the length included); true when it was read whole.
bool readWhole(const Member& member, const QByteArray& blob)
{
    QByteArray bytes = blob;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    recordframe::prepareStream(stream);
    recordframe::DamageScope scope;
    member.read(stream);
    return scope.count() == 0 && stream.status() == QDataStream::Ok;
}

// The blob of the record that starts at `at` and ends at `next`, its length set to what lies between.
QByteArray blobBetween(const QByteArray& root, qint64 at, qint64 next)
{
    QByteArray blob(4, '\0');
    qToBigEndian<quint32>(quint32(next - at - 4), reinterpret_cast<uchar*>(blob.data()));
    return blob + root.mid(int(at + 4), int(next - at - 4));
}

} // namespace

void readRootRecordByRecord(const QByteArray& root, TerminalStruct& cfg, TerminalStruct::HeadDamage& damage)
{
    const auto* p = reinterpret_cast<const uchar*>(root.constData());
    const quint32 version = be32(p + 4);
    const size_t count = membersOf(cfg, version).size();
    // The root's own length ends the records; where it is the damaged one, the byte array's end may.
    qint64 end = 4 + qint64(be32(p));
    if (!chainEndsAt(p, 8, end, count) && chainEndsAt(p, 8, root.size(), count))
        end = root.size();

    // Where each record starts, in one reading of the head: `damagedAt` is the record whose length is not its own
    // (it ends at the start of the next one), -1 for none. Records from `lostFrom` on could not be placed.
    struct Reading {
        std::vector<qint64> starts;
        int damagedAt = -1;
        size_t lostFrom = SIZE_MAX;
    };
    // Reads the records of a reading into `target`, said into `said`; the number of records not read whole.
    const auto apply = [&](const Reading& r, TerminalStruct& target, TerminalStruct::HeadDamage* said) {
        const std::vector<Member> members = membersOf(target, version);
        int notWhole = 0;
        for (size_t i = 0; i < members.size(); ++i) {
            if (i >= r.lostFrom) {
                ++notWhole;
                if (said)
                    said->damaged.append(members[i].id);
                continue;
            }
            const qint64 at = r.starts[i];
            const qint64 next = i + 1 < r.starts.size() ? r.starts[i + 1] : end;
            const bool whole = int(i) == r.damagedAt ? readWhole(members[i], blobBetween(root, at, next))
                                                     : readWhole(members[i], root.mid(int(at), int(next - at)));
            if (!whole)
                ++notWhole;
            if (said && !whole)
                said->damaged.append(members[i].id);
            else if (said && int(i) == r.damagedAt)
                said->repaired.append(members[i].id);
        }
        return notWhole;
    };

    Reading best;
    if (chainEndsAt(p, 8, end, count)) {
        for (size_t i = 0, at = 8; i < count; at += 4 + be32(p + at), ++i)
            best.starts.push_back(qint64(at));
    } else {
        // One damaged length: record i, reached by the lengths before it, ends where the records after it, each by
        // its own length, end with the configuration. Several places can pass that test (the last blobs nested in
        // a record look like records too): the reading that reads the most records whole is taken, and of equal
        // ones the latest damage, which passes over the fewest bytes.
        std::vector<qint64> natural;
        int bestNotWhole = INT_MAX;
        qint64 at = 8;
        for (size_t i = 0; i < count; ++i) {
            // Only a record whose version is a record's can be the damaged one: a place reached through a wrong
            // length is stray bytes.
            const bool recordStartsHere = end - at >= 8 && be32(p + at + 4) >= 1 && be32(p + at + 4) <= 255;
            for (qint64 q = at + 8; recordStartsHere && q <= end; ++q) {
                if (!chainEndsAt(p, q, end, count - i - 1))
                    continue;
                Reading r;
                r.starts = natural;
                r.starts.push_back(at);
                for (qint64 next = q; next < end; next += 4 + be32(p + next))
                    r.starts.push_back(next);
                r.damagedAt = int(i);
                TerminalStruct scratch(QStringLiteral("head reading"));
                const int notWhole = apply(r, scratch, nullptr);
                if (notWhole <= bestNotWhole) {
                    bestNotWhole = notWhole;
                    best = r;
                }
            }
            natural.push_back(at);
            const qint64 n = end - at >= 8 ? qint64(be32(p + at)) : -1;
            if (n < 4 || n > end - at - 4) {
                if (best.damagedAt < 0) { // no place found: what the lengths place is read, the rest is lost
                    best.starts = natural;
                    best.lostFrom = i;
                }
                break;
            }
            at += 4 + n;
        }
        // Every length has room but no one place mends the head (more than one is damaged): the records are read by
        // their own lengths, and what cannot be read whole is said.
        if (best.damagedAt < 0 && best.lostFrom == SIZE_MAX) {
            best.starts = natural;
            best.starts.push_back(at);
        }
    }
    apply(best, cfg, &damage);
    cfg.version = version;
    resetMembersMissingFrom(version, cfg);
}

} // namespace terminalrecords
