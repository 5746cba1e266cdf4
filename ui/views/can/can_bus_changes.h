#pragma once
#include <QStringList>

class StreamingClass_Cfg_CAN;

// Bit rate in kbit/s and sample point in percent of a timing on the logger's 120 MHz CAN clock; 0 for a
// timing without time quanta.
double can_bit_rate_khz(int clkdiv, int tseg1, int tseg2);
double can_sample_point_percent(int tseg1, int tseg2);

// The settings with which a channel meets the vehicle's bus (bit rate, sample point, mode, listen-only,
// single shot, termination) that differ between `before` and `after`, one line each as
// "<setting>: <old> -> <new>" in the words of the channel configuration dialog; empty when none differs. Two
// timings of the same bit rate and sample point are the same setting.
QStringList can_bus_setting_changes(const StreamingClass_Cfg_CAN& before, const StreamingClass_Cfg_CAN& after);
