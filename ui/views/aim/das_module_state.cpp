/*
 * Tabulates the bus limits of the output frequency by channel count and scales raw readings for
 * the bars.
 */
#include "das_module_state.h"

namespace das {

int frequency_cap(int channels, bool angleOn)
{
    switch (channels) {
    case 8:
        return angleOn ? 3555 : 0;
    case 12:
        return angleOn ? 2461 : 2666;
    case 16:
        return angleOn ? 1882 : 2000;
    default:
        return 0;
    }
}

bool angle_on_overloads(int channels, bool angleOn, int hz)
{
    switch (channels) {
    case 8:
        return angleOn && hz > 3555;
    case 12:
        return hz > 2666 || (angleOn && hz > 2461);
    case 16:
        return hz > 2000 || (angleOn && hz > 1882);
    default:
        return false;
    }
}

int bar_value(int16_t raw)
{
    // The cast truncates toward zero: -32768 gives 0, 0 gives 50 and 32767 gives 100.
    return int(raw * 1.53 * 0.001 + 50);
}

} // namespace das
