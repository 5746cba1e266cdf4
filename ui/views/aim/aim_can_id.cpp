/*
 * Converts a typed CAN identifier digit by digit and writes the result only after the whole text
 * has passed.
 */
#include "aim_can_id.h"

namespace aim {

namespace {
int hex_digit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

const char* const CanIdPattern = "((0(x|X))|(x|X))?(\\d|[a-f]|[A-F]){1,8}";

bool parse_can_id(const QString& text, quint32* id)
{
    int start = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        start = 2;
    else if (text.startsWith(QLatin1Char('x'), Qt::CaseInsensitive))
        start = 1;
    const int digits = text.size() - start;
    // Eight hexadecimal digits fill 32 bits exactly, so the sum below cannot overflow.
    if (digits < 1 || digits > 8)
        return false;
    quint32 value = 0;
    for (int i = start; i < text.size(); ++i) {
        const int d = hex_digit(text.at(i));
        if (d < 0)
            return false;
        value = value * 16 + quint32(d);
    }
    // "x1F" gives 1 * 16 + 15 = 31; "FFFFFFFF" passes the digit checks but is refused here.
    if (value > MaxCanId)
        return false;
    *id = value;
    return true;
}

} // namespace aim
