/*
 * Converts between file times, calendar times and the time records using whole-day counts and
 * integer remainders. Calendar dates go through a day number relative to 1970, shifted by
 * kDays1601To1970 to match the file time's origin. A record becomes a calendar time by way of a
 * file time, and the current time takes the same way into a record.
 */
#include "mdf4_time.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerDay = 864000000000ull;
constexpr int64_t kNsPerMinute = 60000000000ll;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134774;
// The platform refuses file times with the top bit set.
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at the end of a year and January and
    // February belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
    // 719468 gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0; day 306 of such a year gives mp 10, so January 1, and the
    // year goes up by one again.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

} // namespace

bool m4FileTimeToSystemTime(m4FileTime fileTime, m4SystemTime& st)
{
    if (fileTime.ticks > kMaxFileTime)
        return false;
    const uint64_t days = fileTime.ticks / kTicksPerDay;
    uint64_t rest = fileTime.ticks % kTicksPerDay;
    int64_t y;
    unsigned m, d;
    civilFromDays(static_cast<int64_t>(days) - kDays1601To1970, y, m, d);
    // The tick limit alone still lets part of year 30828 through. st is unchanged on both
    // refusals.
    if (y > 30827)
        return false;
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(m);
    st.wDay = static_cast<uint16_t>(d);
    st.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    st.wHour = static_cast<uint16_t>(rest / (kTicksPerDay / 24));
    rest %= kTicksPerDay / 24;
    st.wMinute = static_cast<uint16_t>(rest / (kTicksPerMs * 60000));
    rest %= kTicksPerMs * 60000;
    st.wSecond = static_cast<uint16_t>(rest / (kTicksPerMs * 1000));
    rest %= kTicksPerMs * 1000;
    st.wMilliseconds = static_cast<uint16_t>(rest / kTicksPerMs);
    return true;
}

bool m4SystemTimeToFileTime(const m4SystemTime& st, m4FileTime& fileTime)
{
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wHour > 23
        || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
        return false;
    static const unsigned monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    // The month was checked above, so the index stays within the table. 29 February passes for
    // 2000 but not for 1900.
    if (st.wDay > monthDays[st.wMonth - 1] + (st.wMonth == 2 && leap ? 1u : 0u))
        return false;
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
    fileTime.ticks = static_cast<uint64_t>(days) * kTicksPerDay
                     + ((st.wHour * 60ull + st.wMinute) * 60ull + st.wSecond) * 1000ull * kTicksPerMs
                     + st.wMilliseconds * kTicksPerMs;
    return true;
}

m4FileTime m4FileTimeNow()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    return m4FileTime{M4_FILETIME_1970 + static_cast<uint64_t>(ms) * kTicksPerMs};
}

void m4TimeFromFileTime(m4TimeRecord& time, m4FileTime fileTime)
{
    // Unsigned arithmetic wraps, so a time before 1970 becomes a large value that m4TimeToFileTime
    // turns negative again by its signed cast.
    time.time_ns = fileTime.ticks * 100 - M4_FILETIME_1970 * 100;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid() || !zone.hasDaylightTime()) {
        time.time_flags &= static_cast<uint8_t>(~0x02u);
        return;
    }
    time.time_flags |= 0x02;
    const QDateTime at =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((fileTime.ticks - M4_FILETIME_1970) / kTicksPerMs), Qt::UTC);
    // Qt gives the offset in seconds, so 3600 becomes 60. The date is passed because a zone's
    // standard offset can differ between years.
    time.tz_offset_min = static_cast<int16_t>(zone.standardTimeOffset(at) / 60);
    time.dst_offset_min = 0;
}

m4FileTime m4TimeToFileTime(const m4TimeRecord& time)
{
    int64_t ns = static_cast<int64_t>(time.time_ns);
    // An offset of 60 minutes moves the result 36000000000 ticks later; with the bit clear,
    // offsets left in the record are ignored.
    if (time.time_flags & 0x02)
        ns += (static_cast<int64_t>(time.tz_offset_min) + time.dst_offset_min) * kNsPerMinute;
    return m4FileTime{static_cast<uint64_t>(ns / 100) + M4_FILETIME_1970};
}

bool m4TimeToSystemTime(const m4TimeRecord& time, m4SystemTime& systemTime)
{
    return m4FileTimeToSystemTime(m4TimeToFileTime(time), systemTime);
}

void m4TimeNow(m4TimeRecord& time)
{
    // Fields that the conversion leaves alone keep the caller's values, so the record should be
    // initialised beforehand.
    m4TimeFromFileTime(time, m4FileTimeNow());
}
