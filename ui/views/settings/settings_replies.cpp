/*
 * Turns typed texts, logger replies and the system's interface list into checked values. The reply
 * parsers show no message themselves: they start from a record that stands for failure and raise
 * its status or flags only as checks pass, so an early return already carries the right result.
 * Listing the interfaces is kept apart from choosing an address, so the choice depends only on the
 * list it is given.
 */
#include "settings_replies.h"

#include "cmd_response.h"

#include <QNetworkInterface>
#include <QStringList>

#include <limits>

namespace settings {

bool isDottedIpv4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        // An empty part comes from a doubled or trailing dot, as in "1.2.3.". "0" passes but "01"
        // does not, and the limit of three characters keeps the number far from overflowing.
        if (p.isEmpty() || p.size() > 3 || (p.size() > 1 && p.at(0) == QLatin1Char('0')))
            return false;
        // Needed besides toInt(), which would also take a sign, as in "+1".
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (p.toInt() > 255)
            return false;
    }
    return true;
}

namespace {

// A decimal number as the reply gives it; a part that is no number counts as 0. Values that do not fit the
// width the clock keeps them in are out of range, never wrapped into another time.
bool clockField(const QString& part, int max, int* value)
{
    bool ok = false;
    const int v = part.toInt(&ok, 10);
    *value = ok ? v : 0;
    return *value >= 0 && *value <= max;
}

} // namespace

DateTimeReply parseDateTimeReply(const QByteArray& reply)
{
    DateTimeReply r;
    // simplified() drops the line end and turns runs of blanks into one, so that the split at a
    // single blank below finds exactly two parts. A second "=" gives three parts and counts as bad
    // form.
    const QStringList halves = cmd_response_text(reply).simplified().split(QLatin1Char('='), Qt::KeepEmptyParts);
    if (halves.size() != 2)
        return r;
    const QStringList timeAndDate = halves.at(1).split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (timeAndDate.size() != 2)
        return r;
    const QStringList time = timeAndDate.at(0).trimmed().split(QLatin1Char(':'), Qt::KeepEmptyParts);
    const QStringList date = timeAndDate.at(1).trimmed().split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (time.size() != 3 || date.size() != 3)
        return r;

    // These are limits of width, not of the calendar: hour 200 passes here and is refused by QTime
    // further down, while hour 300 already fails here.
    constexpr int byteMax = std::numeric_limits<uint8_t>::max();
    constexpr int yearMax = std::numeric_limits<uint16_t>::max();
    int h = 0, m = 0, s = 0, day = 0, month = 0, year = 0;
    const bool fit = clockField(time.at(0), byteMax, &h) & clockField(time.at(1), byteMax, &m)
                     & clockField(time.at(2), byteMax, &s) & clockField(date.at(0), byteMax, &day)
                     & clockField(date.at(1), byteMax, &month) & clockField(date.at(2), yearMax, &year);
    // The form is right from here on, so each later return means a wrong value: "12:00 01/02/2024"
    // was bad form, "25:00:00 01/02/2024" is an invalid value.
    r.status = DateTimeReply::InvalidValue;
    if (!fit)
        return r;
    // Checked apart: a date-time made with an invalid time would quietly take midnight.
    const QDate d(year, month, day);
    const QTime t(h, m, s);
    const QDateTime value(d, t);
    if (!d.isValid() || !t.isValid() || !value.isValid())
        return r;
    r.status = DateTimeReply::Valid;
    r.value = value;
    return r;
}

DebugLevelsReply parseDebugLevelsReply(const QByteArray& reply)
{
    DebugLevelsReply r;
    const QStringList args = get_cmd_response_args(reply);
    r.threeArguments = args.size() == kDebugLevelCount;
    if (!r.threeArguments)
        return r;
    for (int i = 0; i < kDebugLevelCount; ++i) {
        bool ok = false;
        const int v = args.at(i).toInt(&ok, 10);
        // A refused argument leaves level at 0, which is also a real level, so valid must be
        // looked at first. "3,7,x" gives the levels 3, 0, 0 with only the first one valid.
        r.valid[i] = ok && v >= 0 && v <= kMaxDebugLevel;
        r.level[i] = r.valid[i] ? v : 0;
        if (i == kDebugLevelCount - 1)
            r.lastIsNumber = ok;
    }
    return r;
}

QList<NetworkInterfaceInfo> systemNetworkInterfaces()
{
    QList<NetworkInterfaceInfo> out;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        NetworkInterfaceInfo info;
        info.name = iface.name();
        info.running = iface.flags().testFlag(QNetworkInterface::IsRunning);
        info.loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        info.wifi = iface.type() == QNetworkInterface::Wifi;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            info.addresses.append(entry.ip());
        out.append(info);
    }
    return out;
}

QString wlanIpv4Address(const QList<NetworkInterfaceInfo>& interfaces)
{
    // The order of the list decides between several matches. A running Wi-Fi interface that has no
    // IPv4 address does not end the search; the next one is tried.
    for (const NetworkInterfaceInfo& iface : interfaces) {
        if (!iface.running || iface.loopback || !iface.wifi)
            continue;
        for (const QHostAddress& a : iface.addresses)
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a.toString();
    }
    // A text for display, not an address: callers must not take a non-empty result as proof that
    // one was found.
    return QStringLiteral("...");
}

} // namespace settings
