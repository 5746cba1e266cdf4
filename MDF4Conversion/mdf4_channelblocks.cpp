/*
 * Turns channel descriptions into linked MDF4 blocks that describe a record byte by byte.
 * createChannelGroupWithMaster has to run first, since it restarts the running byte offset;
 * createDataChannel then follows once per channel in record order and picks a createCN builder by
 * conversion kind. The builders share one path: beginChannel places and names the block, the
 * conversion is linked, and finishChannel writes the layout and advances the offset. A null
 * channel is carried through that path without stopping it, so the returned bool tells whether the
 * conversion could be expressed, not whether its blocks reached the file.
 */
#include "mdf4_channelblocks.h"

#include "mdf4.h"
#include "mdf4_channelgroup.h"
#include "mdf4_conversion_context.h"

#include <memory>

namespace {

constexpr uint32_t kCnFlagLimitValid = 0x0010; // cn_limit_min/max valid
constexpr uint32_t kMaxCount = UINT16_MAX;     // cc_val_count and cc_ref_count are 16 bits wide

// A new data channel at the end of cg's chain, with its name.
M4CNBlock* beginChannel(M4CGBlock* cg, const QString& name)
{
    // Null comes back for a null group as well as for a channel that could not be added; callers
    // pass it on to finishChannel instead of returning early.
    M4CNBlock* cn = cg ? cg->addCN(std::make_unique<M4CNBlock>()) : nullptr;
    if (!cn)
        return nullptr;
    // Only the group is written here. The channel's fields are still incomplete, and finishChannel
    // does the closing write.
    cg->write(true, true);
    cn->cn_type = CN_TYPE_FIXED;
    cn->cn_sync_type = CN_SYNC_NONE;
    M4TXBlock tx(name);
    cn->setTX(tx, CN_TX_NAME);
    return cn;
}

// Limits, unit (none when unit is null), layout; writes the channel and moves the running offset on, also when
// the channel could not be placed: its bytes stay in the record layout.
void finishChannel(M4CNBlock* cn, const QString* unit, double rangeMin, double rangeMax, uint64_t& runningByteOffset,
                   uint8_t dataType, uint32_t byteSize)
{
    if (cn) {
        // -0.0 == 0.0, while NaN compares unequal and so counts as a limit.
        if (!(rangeMin == 0.0 && rangeMax == 0.0)) {
            // A plain assignment: it replaces flags set earlier, so any further flag has to be
            // or-ed in after this point. A range of 0 to 100 sets it, 0 to 0 leaves the channel
            // without limits.
            cn->cn_flags = kCnFlagLimitValid;
            cn->cn_limit_min = rangeMin;
            cn->cn_limit_max = rangeMax;
        }
        if (unit) {
            M4TXBlock tx(*unit);
            cn->setTX(tx, CN_MD_UNIT);
        }
        cn->cn_data_type = dataType;
        cn->cn_bit_offset = 0;
        // The first data channel behind the master sits at byte 8; with a byteSize of 2 it gets a
        // bit count of 16 and the next channel starts at byte 10. The field takes 32 bits of the
        // 64-bit running offset.
        cn->cn_byte_offset = static_cast<uint32_t>(runningByteOffset);
        cn->cn_bit_count = byteSize * 8;
        cn->write(true, true);
    }
    runningByteOffset += byteSize;
}

// A conversion that is complete before it is linked (identity, linear, rational).
void linkConversion(M4CNBlock* cn, M4CCBlock& cc)
{
    // No write of cc follows here, unlike in the table and formula builders, so every parameter
    // has to be set before this call.
    if (cn)
        cn->setLink(cc, CN_CC_CONVERSION);
}

// Shared by both value-to-value kinds; NumTable is the conversion block class and has to offer
// claimFinalSize, addPair and write.
template <class NumTable>
bool createValueTableChannel(M4CGBlock* cg, const QString& name, const QString& unit, const ValueTable& table,
                             double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                             uint32_t byteSize)
{
    M4CNBlock* cn = beginChannel(cg, name);
    // Each pair takes two values of the 16-bit count: 32767 pairs need 65534 and fit, 32768 need
    // 65536 and the conversion is left out.
    const bool complete = !table.empty() && table.size() * 2 <= kMaxCount;
    if (cn && complete) {
        NumTable cc;
        cn->setLink(cc, CN_CC_CONVERSION);
        cn->write(true, true);
        // The table grows after it was placed: claim its final extent while it is still the last block.
        cc.claimFinalSize(M4_CC_LINKS, static_cast<uint32_t>(table.size() * 2));
        // Pairs are added in the table's own iteration order; nothing is sorted here.
        for (const auto& pair : table)
            cc.addPair(pair.first, pair.second);
        cc.write(true, true);
    }
    finishChannel(cn, &unit, rangeMin, rangeMax, runningByteOffset, dataType, byteSize);
    return complete;
}

} // namespace

// dg is dereferenced unchecked and must not be null. The result may be null, yet the offset still
// ends behind the master's bytes.
M4CGBlock* createChannelGroupWithMaster(M4DGBlock* dg, const QString& name, const QString& unit, double factor,
                                        double offset, const MDF4_ChannelGroup& group, uint64_t& runningByteOffset)
{
    auto block = std::make_unique<M4CGBlock>();
    // The same id for every group made here, so it cannot tell two groups within one dg apart.
    block->cg_record_id = 1;
    block->cg_cycle_count = 0;
    // The size is the 8 timestamp bytes plus every channel's byteSize, so the group needs all its
    // channels by now. Channels of 2 and 4 bytes give 14, which is also where the running offset
    // ends after the last of them.
    block->setDataBytes(static_cast<uint32_t>(group.recordSize()), 0);
    M4CGBlock* cg = dg->addCG(std::move(block));
    dg->write(true, true);
    runningByteOffset = 0;
    if (cg) {
        // Readers list the groups by their acquisition name.
        if (!group.name.isEmpty()) {
            M4TXBlock acqName(group.name);
            cg->setTX(acqName, CG_TX_ACQ_NAME);
        }
        M4CNBlock* cn = cg->addCN(std::make_unique<M4CNBlock>());
        cg->write(true, true);
        if (cn) {
            cn->cn_type = CN_TYPE_MASTER;
            cn->cn_sync_type = CN_SYNC_TIME;
            M4TXBlock tx(name);
            cn->setTX(tx, CN_TX_NAME);
            // The block takes the offset first, while this function takes the factor first. With
            // factor 1e-6 and offset 0, a stored 2500000 reads as 2.5.
            M4CCLinear cc(offset, factor);
            cn->setLink(cc, CN_CC_CONVERSION);
            M4TXBlock unitTx(unit);
            cn->setTX(unitTx, CN_MD_UNIT);
            // Matches the records, in which MDF4_ChannelGroup puts the timestamp in front as 8
            // bytes, lowest byte first.
            cn->cn_data_type = CN_DT_UINT_LE;
            cn->cn_bit_offset = 0;
            cn->cn_byte_offset = 0;
            cn->cn_bit_count = 64;
            cn->write(true, true);
        }
    }
    runningByteOffset += 8;
    return cg;
}

bool createCN_Identity(M4CGBlock* cg, const QString& name, const QString& unit, double rangeMin, double rangeMax,
                       uint64_t& runningByteOffset, uint8_t dataType, uint32_t byteSize)
{
    M4CNBlock* cn = beginChannel(cg, name);
    M4CCIdentity cc;
    linkConversion(cn, cc);
    finishChannel(cn, &unit, rangeMin, rangeMax, runningByteOffset, dataType, byteSize);
    return true;
}

bool createCN_Linear(M4CGBlock* cg, const QString& name, const QString& unit, double factor, double offset,
                     double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType, uint32_t byteSize)
{
    M4CNBlock* cn = beginChannel(cg, name);
    // Argument order is swapped against this function's own parameters: offset, then factor.
    M4CCLinear cc(offset, factor);
    linkConversion(cn, cc);
    finishChannel(cn, &unit, rangeMin, rangeMax, runningByteOffset, dataType, byteSize);
    return true;
}

bool createCN_Rational(M4CGBlock* cg, const QString& name, const QString& unit, const std::vector<double>& coefficients,
                       double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                       uint32_t byteSize)
{
    M4CNBlock* cn = beginChannel(cg, name);
    M4CCRational cc;
    // Exactly six parameters are set: a shorter vector is filled up with 0.0, and entries past the
    // sixth are ignored. Neither case changes the result.
    for (uint32_t p = 0; p < 6; ++p)
        cc.setParameter(p, p < coefficients.size() ? coefficients[p] : 0.0);
    linkConversion(cn, cc);
    finishChannel(cn, &unit, rangeMin, rangeMax, runningByteOffset, dataType, byteSize);
    return true;
}

bool createCN_Formula(M4CGBlock* cg, const QString& name, const QString& unit, const QString& formula, double rangeMin,
                      double rangeMax, uint64_t& runningByteOffset, uint8_t dataType, uint32_t byteSize)
{
    M4CNBlock* cn = beginChannel(cg, name);
    // Only an empty formula is turned down; the text is passed on without a check of its syntax.
    const bool complete = !formula.isEmpty();
    if (cn && complete) {
        M4CCFormula cc;
        // The block is linked before it has its text, hence the separate write once setFormula has
        // run.
        cn->setLink(cc, CN_CC_CONVERSION);
        M4TXBlock text(formula);
        cc.setFormula(text);
        cc.write(true, true);
    }
    finishChannel(cn, &unit, rangeMin, rangeMax, runningByteOffset, dataType, byteSize);
    return complete;
}

bool createCN_Val2Val_Interpolated(M4CGBlock* cg, const QString& name, const QString& unit, const ValueTable& table,
                                   double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                                   uint32_t byteSize)
{
    return createValueTableChannel<M4CCN2NInterpol>(cg, name, unit, table, rangeMin, rangeMax, runningByteOffset,
                                                    dataType, byteSize);
}

bool createCN_Val2Val_nonInterpolated(M4CGBlock* cg, const QString& name, const QString& unit, const ValueTable& table,
                                      double rangeMin, double rangeMax, uint64_t& runningByteOffset, uint8_t dataType,
                                      uint32_t byteSize)
{
    return createValueTableChannel<M4CCN2N>(cg, name, unit, table, rangeMin, rangeMax, runningByteOffset, dataType,
                                            byteSize);
}

bool createCN_Val2Txt(M4CGBlock* cg, const QString& name, const QString&, const ValueTextTable& table, double rangeMin,
                      double rangeMax, uint64_t& runningByteOffset, uint8_t dataType, uint32_t byteSize)
{
    M4CNBlock* cn = beginChannel(cg, name);
    // Each entry takes one value and one reference; the default text takes one more reference.
    const bool complete = !table.empty() && table.size() + 1 <= kMaxCount;
    if (cn && complete) {
        const uint32_t n = static_cast<uint32_t>(table.size());
        M4CCN2T cc;
        cn->setLink(cc, CN_CC_CONVERSION);
        cn->write(true, true);
        // Three entries claim M4_CC_LINKS + 4 links but only 3 values, because the default text
        // has no key.
        cc.claimFinalSize(M4_CC_LINKS + n + 1, n);
        // A key of 0xFFFFFFFF becomes -1.0 for dataType 2 and 4294967295.0 for any other type.
        for (const auto& entry : table) {
            M4TXBlock text(entry.second);
            // The keys are kept bit for bit; a signed channel's raw values are signed, so are its keys.
            const double key = dataType == 2 ? double(int32_t(entry.first)) : double(entry.first);
            cc.addEntry(key, text);
        }
        // Shown for raw values that match no key; it fills the extra reference claimed above.
        M4TXBlock fallback("TBD");
        cc.setDefault(fallback);
        cc.write(true, true);
    }
    // Texts carry their own meaning: a value-to-text channel has no unit.
    finishChannel(cn, nullptr, rangeMin, rangeMax, runningByteOffset, dataType, byteSize);
    return complete;
}

bool createDataChannel(const MDF4_DataChannel& channel, M4CGBlock* cg, uint64_t& runningByteOffset)
{
    const QString name = channel.name;
    const QString unit = channel.unit;
    const double lo = channel.rangeMin;
    const double hi = channel.rangeMax;
    const uint8_t type = channel.dataType;
    const uint32_t size = channel.byteSize;
    switch (channel.conversionType) {
    // Needs no cast, as the base class already holds all that this builder takes.
    case MDF4_DataChannel::Identity:
        return createCN_Identity(cg, name, unit, lo, hi, runningByteOffset, type, size);
    case MDF4_DataChannel::Linear:
        // The cast gives null when the object's class does not fit its conversionType; the break
        // then leads to the common fallback below the switch.
        if (auto* c = dynamic_cast<const MDF4_DataChannel_Linear*>(&channel))
            return createCN_Linear(cg, name, unit, c->factor, c->offset, lo, hi, runningByteOffset, type, size);
        break;
    case MDF4_DataChannel::Rational:
        if (auto* c = dynamic_cast<const MDF4_DataChannel_Rational*>(&channel))
            return createCN_Rational(cg, name, unit, c->coefficients, lo, hi, runningByteOffset, type, size);
        break;
    case MDF4_DataChannel::Formula:
        if (auto* c = dynamic_cast<const MDF4_DataChannel_Formula*>(&channel))
            return createCN_Formula(cg, name, unit, c->formula, lo, hi, runningByteOffset, type, size);
        break;
    case MDF4_DataChannel::ValueToValueInterpolated:
        if (auto* c = dynamic_cast<const MDF4_DataChannel_Val2Val_Table_Interpolated*>(&channel))
            return createCN_Val2Val_Interpolated(cg, name, unit, c->valueTable, lo, hi, runningByteOffset, type, size);
        break;
    case MDF4_DataChannel::ValueToValue:
        if (auto* c = dynamic_cast<const MDF4_DataChannel_Val2Val_Table_nonInterpolated*>(&channel))
            return createCN_Val2Val_nonInterpolated(cg, name, unit, c->valueTable, lo, hi, runningByteOffset, type,
                                                    size);
        break;
    case MDF4_DataChannel::ValueToText:
        if (auto* c = dynamic_cast<const MDF4_DataChannel_Val2Txt_Table*>(&channel))
            return createCN_Val2Txt(cg, name, unit, c->valueTextTable, lo, hi, runningByteOffset, type, size);
        break;
    default:
        break;
    }
    // A kind that no channel class produces, or a class that does not match its kind.
    conversionInvariantFailed(channel.context, "unknown conversionType of a data channel", __FILE__, __LINE__, name);
    // The channel is still written with its raw value, and its bytes are counted; without that,
    // every later channel would point at the wrong place in the record.
    createCN_Identity(cg, name, unit, lo, hi, runningByteOffset, type, size);
    return false;
}
