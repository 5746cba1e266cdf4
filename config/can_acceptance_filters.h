#pragma once
// The acceptance filters a CAN channel needs, derived from its DBC signals and its CCP/XCP DAQ lists.
// Every filter made here is a "Classic" accepting filter: the identifier with the mask of its format
// (0x7FF for 11-bit, 0x1FFFFFFF for 29-bit identifiers).
#include "streamingclass_cfg_can_filter.h"

#include <QList>

class StreamingClass_A2L_CFG;
class StreamingClass_DBC_Signal;

// One filter per distinct message (identifier and format) of the signals, in order of first appearance;
// with selected_only, signals without the Record or Live flag are passed over.
QList<StreamingClass_Cfg_CAN_Filter> create_filters_for_dbc_signals(const QList<StreamingClass_DBC_Signal*>& dbcSignals,
                                                                    bool selected_only);
// One filter per DAQ list (in list order, not merged) when the transport is CCP/XCP on CAN, else none.
// A negative DAQ identifier (bit 31 set) is a 29-bit one.
QList<StreamingClass_Cfg_CAN_Filter> create_filters_for_a2l_daqs(const StreamingClass_A2L_CFG& cfg);
// The filters of a, then those of b, each only when no equal filter is in the result yet.
QList<StreamingClass_Cfg_CAN_Filter> merge_filter_lists(const QList<StreamingClass_Cfg_CAN_Filter>& a,
                                                        const QList<StreamingClass_Cfg_CAN_Filter>& b);
