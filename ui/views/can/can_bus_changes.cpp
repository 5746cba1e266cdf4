/*
 * Compares the bus-facing settings of two CAN channel records and words each difference as a line
 * of text. The two timing functions turn clock divider and segment lengths into bit rate and
 * sample point, which the comparison formats with the helpers in the unnamed namespace; the
 * channel configuration dialog uses the same two functions for its read-outs.
 */
#include "can_bus_changes.h"

#include "streamingclass_cfg_can.h"

namespace {

constexpr double kCanClockKHz = 120000.0;

// Up to three decimals, without trailing zeros: "500", "83.333", "87.5".
QString plainNumber(double value)
{
    QString text = QString::number(value, 'f', 3);
    // The fixed three decimals guarantee a point, so the loop stops there at the latest: "500.000"
    // becomes "500." and then "500", and the zeros of 500 itself survive.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString modeText(quint8 mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("CAN");
    case 1:
        return QStringLiteral("CAN-FD");
    default:
        return QStringLiteral("CAN-FD (with Bit-Rate-Switching)");
    }
}

QString onOff(quint8 flag)
{
    return flag ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

double can_bit_rate_khz(int clkdiv, int tseg1, int tseg2)
{
    // The extra quantum is the synchronisation segment in front of the two segments. Divider 15
    // with 11 and 4 gives 16 quanta and 120000 / 15 / 16 = 500 kbit/s.
    const int quanta = tseg1 + tseg2 + 1;
    return clkdiv > 0 && quanta > 0 ? kCanClockKHz / clkdiv / quanta : 0.0;
}

double can_sample_point_percent(int tseg1, int tseg2)
{
    const int quanta = tseg1 + tseg2 + 1;
    return quanta > 0 ? (tseg1 + 1) * 100.0 / quanta : 0.0;
}

QStringList can_bus_setting_changes(const StreamingClass_Cfg_CAN& before, const StreamingClass_Cfg_CAN& after)
{
    QStringList lines;
    // The finished texts are compared, so two values that agree to three decimals count as equal
    // and give no line.
    const auto add = [&lines](const char* setting, const QString& old, const QString& now) {
        if (old != now)
            lines << QLatin1String(setting) + QStringLiteral(": ") + old + QStringLiteral(" -> ") + now;
    };
    add("Bitrate", plainNumber(can_bit_rate_khz(before.clkdiv, before.tseg_1, before.tseg_2)) + QStringLiteral(" kbit/s"),
        plainNumber(can_bit_rate_khz(after.clkdiv, after.tseg_1, after.tseg_2)) + QStringLiteral(" kbit/s"));
    add("SamplePoint", plainNumber(can_sample_point_percent(before.tseg_1, before.tseg_2)) + QStringLiteral(" %"),
        plainNumber(can_sample_point_percent(after.tseg_1, after.tseg_2)) + QStringLiteral(" %"));
    add("Mode", modeText(before.can_mode), modeText(after.can_mode));
    add("Listen-Only", onOff(before.listen_only), onOff(after.listen_only));
    add("No Automatic Retransmission (\"SingleShot\")", onOff(before.no_automatic_retransmission),
        onOff(after.no_automatic_retransmission));
    add("120 Ohm Termination", onOff(before.termination), onOff(after.termination));
    return lines;
}
