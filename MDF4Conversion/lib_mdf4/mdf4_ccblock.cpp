/*
 * Builds conversion blocks in memory: parameters and keys go into the variable part, texts into
 * the links from CC_REF_FIRST on. setValue stores a value without touching cc_val_count, so the
 * constructors and the add methods set the counts themselves. The tables use those counts as the
 * next free index, and a wrong count would overwrite an entry or leave a gap.
 */
#include "mdf4_ccblock.h"
#include "mdf4_text.h"

M4CCBlock::M4CCBlock(uint8_t type, uint32_t linkCount) : m4BlockImpl(linkCount)
{
    cc_type = type;
}

void M4CCBlock::setValue(uint32_t index, double value)
{
    // The variable part grows on demand, and the index is checked again afterwards, so a value is
    // dropped rather than written out of bounds if it did not grow.
    if (index >= m_var.getCount())
        m_var.resize(index + 1);
    if (index < m_var.getCount())
        m_var[index] = value;
}

bool M4CCBlock::claimFinalSize(uint32_t linkCount, uint32_t valueCount)
{
    if (!isLastBlock())
        return false;
    setLinkCount(linkCount);
    m_var.release();
    m_var.grow(valueCount);
    // The result is kept until the end so that the links, values and counts are reset after a
    // failed write too.
    const bool written = write(true, true);
    setLinkCount(M4_CC_LINKS);
    m_var.release();
    cc_ref_count = 0;
    cc_val_count = 0;
    return written;
}

M4CCLinear::M4CCLinear(double offset, double factor) : M4CCBlock(CC_TYPE_LINEAR)
{
    cc_val_count = 2;
    setValue(0, offset);
    setValue(1, factor);
}

M4CCRational::M4CCRational() : M4CCBlock(CC_TYPE_RATIONAL)
{
    cc_val_count = 6;
    m_var.grow(6);
}

void M4CCRational::setParameter(uint32_t pNo, double value)
{
    M4_ASSERT(pNo < cc_val_count);
    setValue(pNo, value);
}

M4CCFormula::M4CCFormula() : M4CCBlock(CC_TYPE_FORMULA, M4_CC_LINKS + 1)
{
    cc_ref_count = 1;
}

bool M4CCFormula::setFormula(M4TXBlock& formula)
{
    return setTX(formula, CC_REF_FIRST);
}

bool M4CCNumTable::addPair(double key, double value)
{
    const uint32_t n = cc_val_count;
    // The count rises by 2 from 0, so the last pair accepted comes at n = 65532 and makes 65534
    // values, or 32767 pairs.
    if (n + 2 > UINT16_MAX) // cc_val_count is 16 bits wide
        return false;
    setValue(n, key);
    setValue(n + 1, value);
    cc_val_count = static_cast<uint16_t>(n + 2);
    cc_type = m_tableType;
    return true;
}

bool M4CCN2T::addEntry(double key, M4TXBlock& text)
{
    M4_ASSERT(cc_val_count == cc_ref_count);
    const uint32_t n = cc_val_count;
    // At n = 65533 an entry still fits: both counts become 65534, and the default text can take
    // reference 65535.
    if (n + 2 > UINT16_MAX) // the counts are 16 bits wide and the default text needs one more reference
        return false;
    setValue(n, key);
    // Key n and text n share an index. Both counts rise even when linking fails, which keeps later
    // entries paired.
    const bool linked = setLink(text, CC_REF_FIRST + n);
    cc_val_count = static_cast<uint16_t>(n + 1);
    cc_ref_count = static_cast<uint16_t>(cc_ref_count + 1);
    return linked;
}

bool M4CCN2T::setDefault(M4TXBlock& text)
{
    if (cc_ref_count == UINT16_MAX)
        return false;
    // The default follows the last entry's text: after three entries it is link CC_REF_FIRST + 3.
    // It then makes the reference count one higher than the value count, which the assertion in
    // addEntry rules out, so it comes last.
    const bool linked = setLink(text, CC_REF_FIRST + cc_val_count);
    cc_ref_count = static_cast<uint16_t>(cc_ref_count + 1);
    return linked;
}
