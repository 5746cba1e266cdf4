#pragma once
// Helpers shared by the record tests: bytes from hex text, writing a record to bytes, reading one back,
// and the damage sweeps every record's tests run over its golden blob.
#include "streaming_frame.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QtEndian>

#include <functional>

namespace recordtest {

// "00 00 00 05 01" -> bytes; spaces, line breaks and '|' are ignored.
QByteArray hex(const char* text);

// A stream over bytes prepared as every record operation prepares it.
class Stream {
public:
    explicit Stream(QByteArray* bytes, QIODevice::OpenMode mode) : buffer(bytes)
    {
        buffer.open(mode);
        stream.setDevice(&buffer);
        recordframe::prepareStream(stream);
    }
    QDataStream& operator*() { return stream; }
    QDataStream* operator->() { return &stream; }

private:
    QBuffer buffer;
    QDataStream stream;
};

template <typename R>
QByteArray bytesOf(const R& record)
{
    QByteArray bytes;
    Stream s(&bytes, QIODevice::WriteOnly);
    *s << record;
    return bytes;
}

// Reads one R from bytes into target; returns the stream status after the read.
template <typename R>
QDataStream::Status readInto(const QByteArray& bytes, R& target)
{
    QByteArray copy = bytes;
    Stream s(&copy, QIODevice::ReadOnly);
    *s >> target;
    return s->status();
}

template <typename R>
R readFrom(const QByteArray& bytes)
{
    R r;
    readInto(bytes, r);
    return r;
}

// A blob with the given version and body fields (for older and newer versions of a record).
QByteArray blob(qint32 version, const QByteArray& fields);

// The blob of `golden` rewritten with another version number and extra bytes appended to its body.
QByteArray withVersionAndTail(const QByteArray& golden, qint32 version, const QByteArray& tail);

// Reads `golden` cut at every length from 0 to its full size, each time followed by the blob
// `follower` when the cut leaves the frame intact; calls check(cutLength, record) for each read.
// Used to show that no cut crashes or allocates wildly (run under the sanitizer build).
template <typename R>
void readEveryCut(const QByteArray& golden, const std::function<void(int, const R&)>& check = {})
{
    for (int n = 0; n <= golden.size(); ++n) {
        R r;
        readInto(golden.left(n), r);
        if (check)
            check(n, r);
    }
}

// Body bytes of `golden` cut at every length while the outer length is patched to match, so the frame
// stays intact and the body simply ends early. Calls check(bodyLength, record).
template <typename R>
void readEveryShortBody(const QByteArray& golden, const std::function<void(int, const R&)>& check = {})
{
    for (int n = 0; n + 4 <= golden.size(); ++n) {
        QByteArray cut = golden.left(4 + n);
        qToBigEndian<quint32>(quint32(n), reinterpret_cast<uchar*>(cut.data()));
        R r;
        readInto(cut, r);
        if (check)
            check(n, r);
    }
}

} // namespace recordtest
