#pragma once
// Data channels: one signal of a channel group. MDF4_DataChannel holds what the writer describes every channel
// with: its MDF4 conversion kind (the cc_type of its conversion block), name, MDF4 data type (cn_data_type) and
// the bytes it adds to every record of its group, its unit and its physical limits. One class per conversion kind
// adds the conversion's parameters. The leaves, one per interface and kind, implement extractData (see
// Interface_ExtractData) and are the only classes instantiated.
//
// A channel's bytes in a record are always little-endian, whatever the byte order of the source; the leaf turns
// them around while extracting. Kind, data type and byte size are fixed at construction (they shape the
// records); a leaf may still learn its name, unit and scaling from the log (an N5TAP sensor's datasheet).
#include "mdf4_extractdata.h"

#include <QString>

#include <utility>
#include <vector>

class MDF4_DataChannel : public virtual Interface_ExtractData {
public:
    enum ConversionKind : uint8_t {
        Identity = 0,
        Linear = 1,
        Rational = 2,
        Formula = 3,
        ValueToValueInterpolated = 4,
        ValueToValue = 5,
        ValueToText = 7,
    };

    ~MDF4_DataChannel() override;

    const uint8_t conversionType;
    QString name;
    const uint8_t dataType; // 0 unsigned, 2 signed, 4 IEEE float (little-endian), 14 CANopen time
    const uint32_t byteSize;
    QString unit;
    // Physical limits; both zero (of either sign) means none.
    double rangeMin;
    double rangeMax;

protected:
    MDF4_DataChannel(uint8_t conversionType, const QString& name, uint8_t dataType, uint32_t byteSize,
                     const QString& unit, double rangeMin, double rangeMax);
};

class MDF4_DataChannel_Identity : public MDF4_DataChannel {
protected:
    MDF4_DataChannel_Identity(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                              double rangeMin, double rangeMax);
};

// physical = offset + factor × raw
class MDF4_DataChannel_Linear : public MDF4_DataChannel {
public:
    double factor;
    double offset;

protected:
    MDF4_DataChannel_Linear(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                            double factor, double offset, double rangeMin, double rangeMax);
};

// The six coefficients of the MDF4 rational conversion, in MDF4 order (missing ones are 0).
class MDF4_DataChannel_Rational : public MDF4_DataChannel {
public:
    const std::vector<double> coefficients;

protected:
    MDF4_DataChannel_Rational(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                              std::vector<double> coefficients, double rangeMin, double rangeMax);
};

// An MDF4 algebraic expression.
class MDF4_DataChannel_Formula : public MDF4_DataChannel {
public:
    const QString formula;

protected:
    MDF4_DataChannel_Formula(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                             const QString& formula, double rangeMin, double rangeMax);
};

using ValueTable = std::vector<std::pair<double, double>>;        // raw value, physical value
using ValueTextTable = std::vector<std::pair<uint32_t, QString>>; // raw value, text

// The two value-to-value tables differ only in their kind (with or without interpolation).
template <uint8_t Kind>
class MDF4_DataChannel_Val2Val_Table : public MDF4_DataChannel {
public:
    const ValueTable valueTable;

protected:
    MDF4_DataChannel_Val2Val_Table(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                                   ValueTable table, double rangeMin, double rangeMax)
        : MDF4_DataChannel(Kind, name, dataType, byteSize, unit, rangeMin, rangeMax), valueTable(std::move(table))
    {
    }
};

class MDF4_DataChannel_Val2Val_Table_Interpolated
    : public MDF4_DataChannel_Val2Val_Table<MDF4_DataChannel::ValueToValueInterpolated> {
protected:
    using MDF4_DataChannel_Val2Val_Table::MDF4_DataChannel_Val2Val_Table;
};

class MDF4_DataChannel_Val2Val_Table_nonInterpolated
    : public MDF4_DataChannel_Val2Val_Table<MDF4_DataChannel::ValueToValue> {
protected:
    using MDF4_DataChannel_Val2Val_Table::MDF4_DataChannel_Val2Val_Table;
};

class MDF4_DataChannel_Val2Txt_Table : public MDF4_DataChannel {
public:
    const ValueTextTable valueTextTable;

protected:
    MDF4_DataChannel_Val2Txt_Table(const QString& name, uint8_t dataType, uint32_t byteSize, const QString& unit,
                                   ValueTextTable valueTextTable, double rangeMin, double rangeMax);
};
