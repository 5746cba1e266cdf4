/*
 * Streams the log trigger settings and checks whether the chosen trigger signal still exists in
 * the CAN channel records. The scalars come first in the blob, then the trigger signal and its
 * multiplexor switch, both present even when unused.
 */
#include "streamingclass_cfg_logtrigger.h"

#include "streaming_frame.h"
#include "streamingclass_cfg_can.h"

namespace {
constexpr qint32 kLogTriggerVersion = 1;
} // namespace

void StreamingClass_Cfg_LogTrigger::set_multiplexor_signal(const StreamingClass_DBC_Signal& signal)
{
    recordframe::deepCopy(signal, mux_signal);
}

void StreamingClass_Cfg_LogTrigger::reset_settings()
{
    trigger_on_signal = 0;
    input_options_enabled = 0;
    // The one default that is not 0, as the inputs are numbered from 1.
    logfile_split_input = 1;
    delay_seconds = 0;
    stop_if_value_lower = 0;
    signal_value = 0.0;
    can_nr = 0;
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_Cfg_LogTrigger& trigger)
{
    return recordframe::writeBlob(out, kLogTriggerVersion, [&](QDataStream& s) {
        s << trigger.trigger_on_signal << trigger.input_options_enabled << trigger.logfile_split_input
          << trigger.delay_seconds << trigger.stop_if_value_lower << trigger.signal_value << trigger.can_nr;
        s << trigger.trigger_signal << trigger.mux_signal;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_Cfg_LogTrigger& trigger)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> trigger.trigger_on_signal >> trigger.input_options_enabled >> trigger.logfile_split_input
            >> trigger.delay_seconds >> trigger.stop_if_value_lower >> trigger.signal_value >> trigger.can_nr;
        s >> trigger.trigger_signal >> trigger.mux_signal;
    });
}

bool StreamingClass_Cfg_LogTrigger::find_trigger_signals(const std::array<StreamingClass_Cfg_CAN, 12>& can) const
{
    // The reader takes `can_nr` from the stream unchecked, so a value of 12 or more must be
    // stopped before it indexes the array.
    if (can_nr > 11)
        return false;
    const QList<StreamingClass_DBC_Signal*>& list = can[can_nr].dbc_signals;
    for (const StreamingClass_DBC_Signal* s : list) {
        // A multiplexor switch is never accepted as the trigger signal itself.
        if (s->muxType == DBC_MUX_SWITCH || !s->is_same_signal(trigger_signal))
            continue;
        // A plain signal needs no switch, so the first match decides.
        if (trigger_signal.muxType == DBC_MUX_NONE)
            return true;
        // The switch may stand anywhere in the same channel's list, before or after the signal. If
        // it is absent, the search goes on and ends in false.
        for (const StreamingClass_DBC_Signal* m : list) {
            if (m->muxType == DBC_MUX_SWITCH && m->is_same_signal(mux_signal))
                return true;
        }
    }
    return false;
}
