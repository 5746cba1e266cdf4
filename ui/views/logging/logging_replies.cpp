/*
 * Turns raw logger replies and numbers into lists and display text, and builds one command, in
 * free functions that keep no state between calls. Bad input raises no error: a malformed list
 * line is skipped or set aside, and an unreadable number or an orientation out of range gives a
 * placeholder or an empty string.
 */
#include "logging_replies.h"

#include "cmd_response.h"

namespace logging_replies {

LogFiles parse_logfile_list(const QByteArray& reply)
{
    LogFiles files;
    QString text = cmd_response_text(reply);
    // Without an equals sign indexOf() gives -1, so nothing is removed and the text is read as a
    // bare list.
    text.remove(0, text.indexOf(QLatin1Char('=')) + 1);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    text = text.trimmed();
    // An empty list still splits into one empty line, which the comma test below drops.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
    for (const QString& line : lines) {
        const int comma = line.lastIndexOf(QLatin1Char(','));
        if (comma <= 0)
            continue;
        const qint64 size = line.midRef(comma + 1).toLongLong(); // 0 when it is no number
        if (size < 0 || size > kMaxLogFileBytes) {
            files.refused.append(line);
            continue;
        }
        files.names.append(line.left(comma));
        files.sizes.append(size);
    }
    return files;
}

QString size_text(qint64 bytes)
{
    static const char* const units[] = {" KiB", " MiB", " GiB"};
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    int unit = 0;
    qint64 scale = 1024;
    // The loop ends at GiB, so larger sizes show as thousands of GiB. 1048575 bytes stay in KiB,
    // as 1048575 / 1024 is 1023.
    while (unit < 2 && bytes / scale >= 1024) {
        ++unit;
        scale *= 1024;
    }
    // Taking the remainder apart avoids multiplying the full byte count by ten, which could
    // overflow. 1048575 bytes give 1023 * 10 + 1023 * 10 / 1024 = 10239, shown as 1023.9 KiB.
    const qint64 tenths = bytes / scale * 10 + bytes % scale * 10 / scale; // whole tenths of the unit, cut
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QLatin1String(units[unit]);
}

QString free_space_text(const QString& value)
{
    bool ok = false;
    const qint64 free = qint64(value.toULongLong(&ok, 10));
    if (!ok)
        return QStringLiteral("---");
    // The comparison is strict, so exactly 1073741824 bytes show as 1024 [MiB].
    if (free > 1073741824)
        return QString::number(free >> 30) + QStringLiteral(" [GiB]");
    if (free > 1048576)
        return QString::number(free >> 20) + QStringLiteral(" [MiB]");
    return QString::number(free / 1024) + QStringLiteral(" [KiB]");
}

QString orientation_picture(int orientation)
{
    // Each name tells the face of the logger, its rotation and what its x, y and z become (p plus, m minus).
    static const char* const pictures[kOrientations] = {
        "P1_Logger1Top_0_xyz_to_yp_xp_zp",      "P2_Logger1Bottom_0_xyz_to_ym_xp_zm",
        "P3_Logger1Bottom_180_xyz_to_ym_xm_zp", "P4_Logger1Top_180_xyz_to_yp_xm_zm",
        "P5_Logger1Top_90_xyz_to_yp_zm_xp",     "P6_Logger1Bottom_90_xyz_to_ym_zm_xm_",
        "P7_Logger1Bottom_270_xyz_to_ym_zp_xp", "P8_Logger1Top_270_xyz_to_yp_zp_xm",
        "P9_Logger1Left_0_xyz_to_zp_xp_ym",     "P10_Logger1Right_180_xyz_to_zm_xp_yp",
        "P11_Logger1Left_180_xyz_to_zm_xm_ym",  "P12_Logger1Right_0_xyz_to_zp_xm_yp",
        "P13_Logger1Left_90_xyz_to_xp_zm_ym",   "P14_Logger1Right_270_xyz_to_xm_zm_yp",
        "P15_Logger1Left_270_xyz_to_xm_zp_ym",  "P16_Logger1Right_90_xyz_to_xp_zp_yp",
        "P17_Logger1Front_0_xyz_to_zp_ym_xm",   "P18_Logger1Front_90_xyz_to_xp_zp_yp",
        "P19_Logger1Front_180_xyz_to_zm_ym_xp", "P20_Logger1Front_270_xyz_to_xm_ym_zm",
        "P21_Logger1Back_0_xyz_to_zp_yp_xp",    "P22_Logger1Back_90_xyz_to_xp_yp_zm",
        "P23_Logger1Back_180_xyz_to_zm_yp_xm",  "P24_Logger1Back_270_xyz_to_xm_yp_zp",
    };
    if (orientation < 1 || orientation > kOrientations)
        return QString();
    return QStringLiteral(":/images/logger/") + QLatin1String(pictures[orientation - 1]) + QStringLiteral(".png");
}

QByteArray set_orientation_command(int orientation, const InvertFlags& flags)
{
    QByteArray cmd = "set_orientation(" + QByteArray::number(orientation);
    for (bool flag : flags)
        cmd += flag ? ",1" : ",0";
    return cmd + ")\r\n";
}

QString agm_value_text(uint32_t word, int divisor)
{
    // The cast gives the word its sign: 0xFFFFFC00 is -1024 and, with a divisor of 1024, reads
    // -1.000. Dividing as double keeps all 32 bits until the one rounding to float.
    const float value = float(double(int32_t(word)) / divisor);
    return QString::asprintf("%+02.3f", double(value));
}

} // namespace logging_replies
