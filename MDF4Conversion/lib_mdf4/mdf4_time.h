#pragma once
// Time values of the FH and HD records (nanoseconds since 1970 UTC with time-zone and daylight-saving offsets)
// and their conversion to and from file times (100-nanosecond units since 1 January 1601 UTC) and calendar times,
// with our own arithmetic; the time zone comes from the system time zone.
#include <cstdint>

// 100-nanosecond units since 1601-01-01 00:00 UTC.
struct m4FileTime {
    uint64_t ticks = 0;
};

// A calendar time in UTC, field for field as the platform's system time.
struct m4SystemTime {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;     // 1 to 12
    uint16_t wDayOfWeek = 0; // 0 Sunday to 6 Saturday
    uint16_t wDay = 0;       // 1 to 31
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// The four time fields as they begin the FH and HD records.
struct m4TimeRecord {
    uint64_t time_ns = 0;
    int16_t tz_offset_min = 0;
    int16_t dst_offset_min = 0;
    uint8_t time_flags = 0;
};

// Distance from 1601 to 1970 in file-time units.
constexpr uint64_t M4_FILETIME_1970 = 116444736000000000ull;

// time_ns := file time × 100 − the distance from 1601 to 1970. Then the system time zone: when it has no
// daylight-saving rules (the platform then reports no time-zone information) flags bit 1 is cleared and the
// offsets stay; otherwise bit 1 is set, tz_offset_min := the zone's standard offset and dst_offset_min := 0.
// Bit 0 is not touched.
void m4TimeFromFileTime(m4TimeRecord& time, m4FileTime fileTime);
// (time_ns, plus the two offsets when flags bit 1 is set) / 100 + the distance from 1601 to 1970.
m4FileTime m4TimeToFileTime(const m4TimeRecord& time);
// m4TimeToFileTime as a calendar time; false for a file time beyond what the platform's conversion accepts.
bool m4TimeToSystemTime(const m4TimeRecord& time, m4SystemTime& systemTime);
// The current UTC time (millisecond resolution), through the file time.
void m4TimeNow(m4TimeRecord& time);

// Calendar conversions of file times.
bool m4FileTimeToSystemTime(m4FileTime fileTime, m4SystemTime& systemTime);
bool m4SystemTimeToFileTime(const m4SystemTime& systemTime, m4FileTime& fileTime);
m4FileTime m4FileTimeNow();
