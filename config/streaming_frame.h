#pragma once
// The record blob: the one frame in which every configuration record travels to and from the logger,
// into .vkc files and into the head of every raw log.
//
//   u32 body length n | i32 record format version | the record's fields (n - 4 bytes)
//
// Each record writes its own current version first; a reader takes the version it finds, reads only the
// fields it knows and drops the rest together with the body, so the surrounding stream always stays in
// step. Nested records are blobs of their own; lists are an i32 count followed by the elements.
//
// The helpers keep no state: every call builds its own body array and inner stream, so separate records
// may be streamed on separate threads. One record must not be read and written at the same time.
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <type_traits>
#include <utility>

namespace recordframe {

// QDataStream format used by every record stream (the logger firmware uses the same).
constexpr int kStreamVersion = 14;

// Prepares a stream that starts a record operation: format 14, big-endian.
void prepareStream(QDataStream& stream);

// Writes one record blob: the version, then whatever writeFields(QDataStream& body) writes.
// The inner stream takes the outer stream's format version and keeps the big-endian default.
// When the outer device can seek back (a buffer or a plain file, big-endian as every record stream is),
// the body goes straight into it and its length is patched afterwards: the same bytes, without a body
// array and a copy per nesting level.
template <typename WriteFields>
QDataStream& writeBlob(QDataStream& out, qint32 version, WriteFields&& writeFields)
{
    QIODevice* device = out.device();
    if (device && !device->isSequential() && !(device->openMode() & QIODevice::Append)
        && out.byteOrder() == QDataStream::BigEndian && out.status() == QDataStream::Ok) {
        const qint64 start = device->pos();
        out << quint32(0) << version;
        std::forward<WriteFields>(writeFields)(out);
        const qint64 end = device->pos();
        if (out.status() == QDataStream::Ok && device->seek(start)) {
            out << quint32(end - start - 4);
            device->seek(end);
        }
        return out;
    }
    QByteArray body;
    {
        QBuffer buffer(&body);
        buffer.open(QIODevice::ReadWrite);
        QDataStream inner(&buffer);
        inner.setVersion(out.version());
        inner << version;
        std::forward<WriteFields>(writeFields)(inner);
        buffer.close();
    }
    out << body;
    return out;
}

// A text (QString) or a byte array (QByteArray) read as QDataStream reads it, with one difference: a length that
// claims more bytes than the stream's device has left is not taken at its word. QDataStream makes room for the
// claimed bytes in steps of up to 2 MiB and reads into it until the bytes run out; here what is left is passed
// over at once, with the same result: the value empty (null), the stream's status ReadPastEnd, the rest consumed.
// A damaged length costs no memory so, however often it comes. Sequential devices (where more may yet arrive) and
// streams of the oldest format are left to QDataStream.
QDataStream& readText(QDataStream& in, QString& text);
QDataStream& readBytes(QDataStream& in, QByteArray& bytes);

// The fields of one record blob, as its reader gets them (readBlob): a data stream over the blob's body whose texts
// and byte arrays are read with readText and readBytes; everything else as QDataStream reads it.
class Fields : public QDataStream {
public:
    using QDataStream::QDataStream;

    Fields& operator>>(QString& text)
    {
        recordframe::readText(*this, text);
        return *this;
    }
    Fields& operator>>(QByteArray& bytes)
    {
        recordframe::readBytes(*this, bytes);
        return *this;
    }
    template <typename T>
    Fields& operator>>(T& value)
    {
        static_cast<QDataStream&>(*this) >> value;
        return *this;
    }
};

// Counts, while it exists, the record blobs read on this thread that could not be read whole: a length that claims
// more than the stream holds, or fields that run past the end of the body. Scopes nest; each counts what is read
// during its own lifetime. The readers themselves go on as before: this only lets a caller learn what a damaged
// input cost (the head of a raw log, record by record).
class DamageScope {
public:
    DamageScope();
    ~DamageScope();
    DamageScope(const DamageScope&) = delete;
    DamageScope& operator=(const DamageScope&) = delete;
    int count() const { return damaged; }

private:
    friend void noteDamage();
    DamageScope* outer;
    int damaged = 0;
};
// A blob could not be read whole: every scope of this thread counts it.
void noteDamage();

// Reads one record blob and hands its body to readFields(Fields& body, qint32 version).
// The whole blob is consumed, however much of it readFields uses. A missing or cut blob gives an
// empty body (the outer stream turns ReadPastEnd), so the version reads as 0 and every field as 0,
// false or empty; readers test neither version nor status beyond what their record needs.
template <typename ReadFields>
QDataStream& readBlob(QDataStream& in, ReadFields&& readFields)
{
    QByteArray body;
    readBytes(in, body);
    if (in.status() != QDataStream::Ok)
        noteDamage();
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    Fields inner(&buffer);
    inner.setVersion(in.version());
    qint32 version = 0;
    inner >> version;
    std::forward<ReadFields>(readFields)(inner, version);
    if (inner.status() != QDataStream::Ok && in.status() == QDataStream::Ok)
        noteDamage();
    buffer.close();
    return in;
}

namespace detail {
// Qt's list readers start with a clean status and put back a failed status they found on entry.
class StatusKeeper {
public:
    explicit StatusKeeper(QDataStream& s) : stream(s), entry(s.status()) { stream.resetStatus(); }
    ~StatusKeeper()
    {
        if (entry != QDataStream::Ok) {
            stream.resetStatus();
            stream.setStatus(entry);
        }
    }
    StatusKeeper(const StatusKeeper&) = delete;
    StatusKeeper& operator=(const StatusKeeper&) = delete;

private:
    QDataStream& stream;
    QDataStream::Status entry;
};
} // namespace detail

// Writes a list of values: i32 count, then each element through its own operator<<.
template <typename T>
QDataStream& writeList(QDataStream& out, const QList<T>& list)
{
    out << qint32(list.size());
    for (const T& item : list)
        out << item;
    return out;
}

// Reads a list of values written by writeList. The count comes from outside and is never trusted:
// nothing is reserved up front, elements are appended only once read, and when the stream fails
// during an element the list ends up empty.
template <typename T>
QDataStream& readList(QDataStream& in, QList<T>& list)
{
    detail::StatusKeeper keeper(in);
    list.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        T item{};
        if constexpr (std::is_same<T, QString>::value)
            readText(in, item);
        else
            in >> item;
        if (in.status() != QDataStream::Ok) {
            list.clear();
            break;
        }
        list.append(std::move(item));
    }
    return in;
}

// Deletes the elements of an owning pointer list and empties it.
template <typename R>
void deleteAll(QList<R*>& list)
{
    QList<R*> doomed;
    doomed.swap(list);
    qDeleteAll(doomed);
}

// Writes a list of record pointers: i32 count, then the blob of each record pointed to. A null entry
// is written as a default record so that the count stays true.
template <typename R>
QDataStream& writePtrList(QDataStream& out, const QList<R*>& list)
{
    out << qint32(list.size());
    for (const R* item : list) {
        if (item)
            out << *item;
        else
            out << R();
    }
    return out;
}

// Reads a list of record pointers into an owning list: the old elements are deleted first, each
// element is made by the record's allocating reader operator>>(QDataStream&, R*&). When the stream
// fails during an element, everything read so far is deleted and the list ends up empty.
template <typename R>
QDataStream& readPtrList(QDataStream& in, QList<R*>& list)
{
    detail::StatusKeeper keeper(in);
    deleteAll(list);
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        R* item = nullptr;
        in >> item;
        if (in.status() != QDataStream::Ok) {
            delete item;
            deleteAll(list);
            break;
        }
        list.append(item);
    }
    return in;
}

// The allocating reader most records share: a new record filled by the record's own reader.
template <typename R>
QDataStream& readNew(QDataStream& in, R*& record)
{
    record = new R();
    in >> *record;
    return in;
}

// The one way a record is copied through its stream form, whoever copies it (the facade's typed writes,
// the simulated logger's store, copies of records that own lists): a stream prepared by prepareStream.

// The blob of a record as bytes.
template <typename R>
QByteArray toBytes(const R& record)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    prepareStream(stream);
    stream << record;
    buffer.close();
    return bytes;
}

// Reads one record blob from `bytes` into `target` (which the record's reader resets first); returns the
// stream status after the read, so a caller can tell a cut blob.
template <typename R>
QDataStream::Status fromBytes(const QByteArray& bytes, R& target)
{
    QDataStream stream(bytes);
    prepareStream(stream);
    stream >> target;
    return stream.status();
}

// Copies a record by value through its blob. Works for source and target being the same object.
template <typename R>
void deepCopy(const R& source, R& target)
{
    fromBytes(toBytes(source), target);
}

// Deep copies of every element of a pointer list, for a record that takes signals or measurements
// over from somewhere else and must own what it holds.
template <typename R>
QList<R*> deepCopyList(const QList<R*>& source)
{
    QList<R*> copies;
    for (const R* item : source) {
        R* copy = new R();
        if (item)
            deepCopy(*item, *copy);
        copies.append(copy);
    }
    return copies;
}

} // namespace recordframe
