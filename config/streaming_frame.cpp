#include "streaming_frame.h"

#include <QtEndian>

namespace recordframe {

void prepareStream(QDataStream& stream)
{
    stream.setVersion(kStreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
}

namespace {
thread_local DamageScope* innermostScope = nullptr;
} // namespace

DamageScope::DamageScope() : outer(innermostScope)
{
    innermostScope = this;
}

DamageScope::~DamageScope()
{
    innermostScope = outer;
}

void noteDamage()
{
    for (DamageScope* scope = innermostScope; scope; scope = scope->outer)
        ++scope->damaged;
}

namespace {

// The bytes left in a stream's device when it can tell them; -1 when QDataStream is to read as it does.
qint64 bytesLeft(const QDataStream& in)
{
    const QIODevice* device = in.device();
    if (!device || device->isSequential() || in.version() < QDataStream::Qt_2_0)
        return -1;
    return device->bytesAvailable();
}

// A length that claims more than is left: what is left is passed over, as QDataStream reads it up to the end.
void passOverTheRest(QDataStream& in, qint64 left)
{
    while (left > 0) {
        const int n = in.skipRawData(int(std::min<qint64>(left, 1 << 30)));
        if (n <= 0)
            break;
        left -= n;
    }
    in.setStatus(QDataStream::ReadPastEnd);
}

} // namespace

QDataStream& readText(QDataStream& in, QString& text)
{
    const qint64 left = bytesLeft(in);
    if (left < 4) // no length to trust, or none that could claim anything
        return in >> text;
    quint32 bytes = 0;
    in >> bytes;
    if (bytes == 0xFFFFFFFFu) {
        text.clear(); // the null text
    } else if (bytes == 0) {
        text = QLatin1String(""); // the empty text (also what a length cut short reads as)
    } else if (bytes & 1) {
        text.clear();
        in.setStatus(QDataStream::ReadCorruptData);
    } else if (qint64(bytes) > left - 4) {
        text.clear();
        passOverTheRest(in, bytesLeft(in));
    } else {
        text.resize(int(bytes / 2));
        auto* units = reinterpret_cast<char16_t*>(text.data());
        if (in.readRawData(reinterpret_cast<char*>(units), int(bytes)) != int(bytes)) {
            text.clear();
            in.setStatus(QDataStream::ReadPastEnd);
        } else if (in.byteOrder() == QDataStream::BigEndian) {
            qFromBigEndian<quint16>(units, bytes / 2, units);
        } else {
            qFromLittleEndian<quint16>(units, bytes / 2, units);
        }
    }
    return in;
}

QDataStream& readBytes(QDataStream& in, QByteArray& bytes)
{
    const qint64 left = bytesLeft(in);
    if (left < 4)
        return in >> bytes;
    bytes.clear();
    quint32 length = 0;
    in >> length;
    if (length == 0xFFFFFFFFu)
        return in; // the null array
    if (qint64(length) > left - 4) {
        passOverTheRest(in, bytesLeft(in));
        return in;
    }
    bytes.resize(int(length)); // 0 too: an empty array, not the null one
    if (length > 0 && in.readRawData(bytes.data(), int(length)) != int(length)) {
        bytes.clear();
        in.setStatus(QDataStream::ReadPastEnd);
    }
    return in;
}

} // namespace recordframe
