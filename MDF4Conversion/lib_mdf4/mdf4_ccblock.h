#pragma once
// Conversion blocks (CC): 4 base links (cc_tx_name, cc_md_unit, cc_md_comment, cc_cc_inverse), then cc_ref_count
// references; a 24-byte record; cc_val_count doubles as the variable part. One class per conversion type.
//
// Table conversions grow after they were linked to their channel. While such a CC is still the last block of
// the file, claimFinalSize writes it once at its final size so that it owns that space before any later block
// is placed behind it; it then returns to its base links and no values, and the entries are added.
#include "mdf4_block.h"

class M4TXBlock;

class M4CCBlock : public m4BlockImpl<m4CCRecord, double, M4ID_CC> {
public:
    explicit M4CCBlock(uint8_t type = CC_TYPE_IDENTITY, uint32_t linkCount = M4_CC_LINKS);

    // Writes the block with linkCount links and valueCount values, all zero, and returns to the base links and
    // no values (counts 0). Refused (false) unless the block is placed and still the last block of the file.
    bool claimFinalSize(uint32_t linkCount, uint32_t valueCount);

    double getValue(uint32_t index) const { return index < m_var.getCount() ? m_var[index] : 0.0; }

protected:
    void setValue(uint32_t index, double value);
};

class M4CCIdentity : public M4CCBlock {
public:
    M4CCIdentity() : M4CCBlock(CC_TYPE_IDENTITY) {}
};

// physical = offset + factor × raw
class M4CCLinear : public M4CCBlock {
public:
    M4CCLinear(double offset, double factor);
};

// physical = (P1·x² + P2·x + P3) / (P4·x² + P5·x + P6); parameters 0 to 5.
class M4CCRational : public M4CCBlock {
public:
    M4CCRational();
    void setParameter(uint32_t pNo, double value);
};

// Algebraic formula: one reference, the formula TX, linked once the CC is bound to its file.
class M4CCFormula : public M4CCBlock {
public:
    M4CCFormula();
    bool setFormula(M4TXBlock& formula);
};

// Value-to-value tables: key/value pairs. A table without entries is the identity conversion (cc_type 0):
// widely used readers reject an empty table, and the identity is what it means. The first pair makes it a table.
class M4CCNumTable : public M4CCBlock {
public:
    // False, adding nothing, when cc_val_count would pass 65535.
    bool addPair(double key, double value);
    uint8_t getTableType() const { return m_tableType; }

protected:
    explicit M4CCNumTable(uint8_t type) : M4CCBlock(CC_TYPE_IDENTITY), m_tableType(type) {}

private:
    uint8_t m_tableType;
};

class M4CCN2NInterpol : public M4CCNumTable {
public:
    M4CCN2NInterpol() : M4CCNumTable(CC_TYPE_N2N_INTERPOL) {}
};

class M4CCN2N : public M4CCNumTable {
public:
    M4CCN2N() : M4CCNumTable(CC_TYPE_N2N) {}
};

// Value to text: one key and one text per entry, then the default text. The CC must be bound to its file.
class M4CCN2T : public M4CCBlock {
public:
    M4CCN2T() : M4CCBlock(CC_TYPE_N2T) {}
    // False when the text could not be linked, or (adding nothing) when the counts would pass 65535.
    bool addEntry(double key, M4TXBlock& text);
    bool setDefault(M4TXBlock& text);
};
