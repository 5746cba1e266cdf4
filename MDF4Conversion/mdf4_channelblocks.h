#pragma once
// The channel group block (CG) of one converted group and its channel blocks (CN): the master channel
// "Timestamp" in seconds (stored microseconds, linear conversion 1e-6) at byte 0, then one channel per data
// channel, back to back in the group's channel order, each with its name, unit and conversion block (CC).
//
// The running byte offset is the writer's: the master channel sets it to 8, every data channel takes it as its
// cn_byte_offset and adds its byte size, so the record layout is exactly that of the group's temporary file.
//
// A channel's physical limits (both zero means none) are written as cn_limit_min/max with the limit-valid flag:
// they are physical values, while the format's value range holds raw values. A table or formula conversion
// without entries, or one too long for the format's 16-bit counts, is written as no conversion (the raw value
// itself), never as an empty or cut table.
//
// Blocks are written through the MDF4 library; a failed write shows in the file's failed state, which the
// writer checks. Runs in the conversion worker's thread.
#include <QString>

#include <cstdint>
#include <vector>

#include "mdf4_datachannel.h"

class M4CGBlock;
class M4DGBlock;
class MDF4_ChannelGroup;

// Creates the CG of group in dg, named by the group's name (its acquisition name), with its master channel (name,
// unit, linear conversion [offset, factor]); runningByteOffset ends at 8.
M4CGBlock* createChannelGroupWithMaster(M4DGBlock* dg, const QString& name, const QString& unit, double factor,
                                        double offset, const MDF4_ChannelGroup& group, uint64_t& runningByteOffset);

// Builds the channel of one data channel in cg. False when the channel's conversion had to be left out (see
// above) or its kind is unknown (a broken invariant); the channel itself is written in any case.
bool createDataChannel(const MDF4_DataChannel& channel, M4CGBlock* cg, uint64_t& runningByteOffset);

// One builder per conversion kind; each returns whether the conversion was written as asked.
bool createCN_Identity(M4CGBlock* cg, const QString& name, const QString& unit, double rangeMin, double rangeMax,
                       uint64_t& runningByteOffset, uint8_t dataType, uint32_t byteSize);
bool createCN_Linear(M4CGBlock* cg, const QString& name, const QString& unit, double factor, double offset,
                     double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                     uint32_t byteSize);
bool createCN_Rational(M4CGBlock* cg, const QString& name, const QString& unit, const std::vector<double>& coefficients,
                       double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                       uint32_t byteSize);
bool createCN_Formula(M4CGBlock* cg, const QString& name, const QString& unit, const QString& formula, double rangeMin,
                      double rangeMax, uint64_t& runningByteOffset, uint8_t dataType, uint32_t byteSize);
bool createCN_Val2Val_Interpolated(M4CGBlock* cg, const QString& name, const QString& unit, const ValueTable& table,
                                   double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                                   uint32_t byteSize);
bool createCN_Val2Val_nonInterpolated(M4CGBlock* cg, const QString& name, const QString& unit, const ValueTable& table,
                                      double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                                      uint32_t byteSize);
bool createCN_Val2Txt(M4CGBlock* cg, const QString& name, const QString& unit, const ValueTextTable& table,
                      double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                      uint32_t byteSize);
