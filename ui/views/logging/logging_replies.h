#pragma once
// What the logging control and AGM pages read out of the logger's replies and show as text, apart from
// any widget: the log-file list, the free storage, the mounting orientation and the sample values.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace logging_replies {

// The files of a "logfiles=" reply: one line per file, the name, a comma and the size in bytes, lines
// separated by "\r\n"; the last line may lack its line end. A line without a comma or starting with one is
// skipped; a size that is no number counts as 0. The name is everything before the line's last comma,
// untrimmed. A negative size or one above kMaxLogFileBytes is no file's: its line goes to `refused` instead,
// so that no sum of listed sizes can overflow.
constexpr qint64 kMaxLogFileBytes = qint64(1) << 48; // 256 TiB, beyond any file system of logger or PC

struct LogFiles {
    QStringList names;
    QList<qint64> sizes; // same order and length as names
    QStringList refused; // the lines whose size no file can have, as they stand
};
LogFiles parse_logfile_list(const QByteArray& reply);

// The size column: bytes below 1 KiB, else KiB, MiB or GiB with one decimal, cut rather than rounded (so a log
// shown below 1.0 MiB is below 1 MiB).
QString size_text(qint64 bytes);

// The free-storage label for the first value of a "disc_space_info=" reply: GiB above 1 GiB, MiB above
// 1 MiB, else KiB, always whole; "---" when the value is no unsigned decimal number.
QString free_space_text(const QString& value);

// The mounting orientation: the number 1 to 24 and nine invert flags, accelerometer x, y, z, gyroscope
// x, y, z, magnetometer x, y, z.
constexpr int kOrientations = 24;
constexpr int kInvertFlags = 9;
using InvertFlags = std::array<bool, kInvertFlags>;

// The resource path of the picture of an orientation; empty outside 1 to 24.
QString orientation_picture(int orientation);
// "set_orientation(o,f1,...,f9)\r\n".
QByteArray set_orientation_command(int orientation, const InvertFlags& flags);

// An AGM sample word as shown: the signed word divided by `divisor`, rounded to single precision, with a
// sign and three decimals ("+1.000").
QString agm_value_text(uint32_t word, int divisor);

} // namespace logging_replies
