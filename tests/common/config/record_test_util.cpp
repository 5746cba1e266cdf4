/*
 * Builds byte arrays for record tests from hex text, as a big-endian length, a version and the
 * fields.
 */
#include "record_test_util.h"

namespace recordtest {

QByteArray hex(const char* text)
{
    QByteArray digits;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\n' || c == '|' || c == '\t')
            continue;
        digits.append(c);
    }
    return QByteArray::fromHex(digits);
}

QByteArray blob(qint32 version, const QByteArray& fields)
{
    QByteArray body(4, '\0');
    qToBigEndian<qint32>(version, reinterpret_cast<uchar*>(body.data()));
    body += fields;
    QByteArray out(4, '\0');
    // The length counts the version and the fields, but not its own four bytes.
    qToBigEndian<quint32>(quint32(body.size()), reinterpret_cast<uchar*>(out.data()));
    return out + body;
}

QByteArray withVersionAndTail(const QByteArray& golden, qint32 version, const QByteArray& tail)
{
    // Skips the old length and version, four bytes each; blob writes both anew.
    return blob(version, golden.mid(8) + tail);
}

} // namespace recordtest
