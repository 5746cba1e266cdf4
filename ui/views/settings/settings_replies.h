#pragma once
// Reading the logger settings page's replies and inputs, apart from the widgets.
#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace settings {

// An IPv4 address as the logger takes it: four decimal numbers 0 to 255 joined by ".", no leading zeros, no
// blanks. The short, hexadecimal and octal forms that the address parser would also accept are refused, so that
// the text sent is the address checked.
bool isDottedIpv4(const QString& text);

// The logger's clock as "<key>=hh:mm:ss DD/MM/YYYY".
struct DateTimeReply {
    enum Status {
        Valid,        // `value` holds the date and time
        BadForm,      // not a key, "=", a time and a date
        InvalidValue, // the right form, but no date and time of the calendar
    };
    Status status = BadForm;
    QDateTime value;
};
DateTimeReply parseDateTimeReply(const QByteArray& reply);

// The debug levels of the three logger-side log channels: 0 "Silent" to 5 "Debug !Test!", and 6, which the
// logger may report but the page offers no item for.
constexpr int kDebugLevelCount = 3;
constexpr int kMaxDebugLevel = 6;
struct DebugLevelsReply {
    bool threeArguments = false;       // the reply carries exactly three arguments
    bool valid[kDebugLevelCount] = {}; // argument i is a level 0 to 6
    int level[kDebugLevelCount] = {};
    bool lastIsNumber = false; // the third argument is a decimal number, in range or not
};
DebugLevelsReply parseDebugLevelsReply(const QByteArray& reply);

// A network interface of the PC, as far as the ping's address is concerned.
struct NetworkInterfaceInfo {
    QString name;
    bool running = false;
    bool loopback = false;
    bool wifi = false;
    QList<QHostAddress> addresses;
};
using NetworkInterfaceSource = std::function<QList<NetworkInterfaceInfo>()>;

// The PC's interfaces, in the order the system lists them.
QList<NetworkInterfaceInfo> systemNetworkInterfaces();
// The first IPv4 address of a running Wi-Fi interface that is no loopback, in dotted decimal; "..." without one.
QString wlanIpv4Address(const QList<NetworkInterfaceInfo>& interfaces);

} // namespace settings
