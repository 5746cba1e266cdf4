/*
 * Passes each channel's description up to the common base, together with the conversion kind its
 * class stands for, and stores that kind's own parameters. The virtual base is constructed by the
 * leaf, so entry type and interface index keep their defaults here.
 */
#include "mdf4_datachannel.h"

MDF4_DataChannel::MDF4_DataChannel(uint8_t conversionType, const QString& name, uint8_t dataType, uint32_t byteSize,
                                   const QString& unit, double rangeMin, double rangeMax)
    : conversionType(conversionType), name(name), dataType(dataType), byteSize(byteSize), unit(unit),
      rangeMin(rangeMin), rangeMax(rangeMax)
{
}

MDF4_DataChannel::~MDF4_DataChannel() = default;

MDF4_DataChannel_Identity::MDF4_DataChannel_Identity(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                     const QString& unit, double rangeMin, double rangeMax)
    : MDF4_DataChannel(Identity, name, dataType, byteSize, unit, rangeMin, rangeMax)
{
}

// Factor and offset are adjacent doubles, so swapping them still compiles. Factor 0.1 and offset
// -40 turn raw 500 into 10.
MDF4_DataChannel_Linear::MDF4_DataChannel_Linear(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                 const QString& unit, double factor, double offset, double rangeMin,
                                                 double rangeMax)
    : MDF4_DataChannel(Linear, name, dataType, byteSize, unit, rangeMin, rangeMax), factor(factor), offset(offset)
{
}

namespace {

// Works on its own copy and forces the length both ways: {2, 1} becomes {2, 1, 0, 0, 0, 0}, and
// values past the sixth are dropped.
std::vector<double> sixCoefficients(std::vector<double> coefficients)
{
    coefficients.resize(6, 0.0);
    return coefficients;
}

} // namespace

// The member is const, so the list must get its final length in the initializer.
MDF4_DataChannel_Rational::MDF4_DataChannel_Rational(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                     const QString& unit, std::vector<double> coefficients,
                                                     double rangeMin, double rangeMax)
    : MDF4_DataChannel(Rational, name, dataType, byteSize, unit, rangeMin, rangeMax),
      coefficients(sixCoefficients(std::move(coefficients)))
{
}

MDF4_DataChannel_Formula::MDF4_DataChannel_Formula(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                   const QString& unit, const QString& formula, double rangeMin,
                                                   double rangeMax)
    : MDF4_DataChannel(Formula, name, dataType, byteSize, unit, rangeMin, rangeMax), formula(formula)
{
}

// The table is taken by value and moved on, so a caller giving up its table avoids copying the
// entries.
MDF4_DataChannel_Val2Txt_Table::MDF4_DataChannel_Val2Txt_Table(const QString& name, uint8_t dataType, uint32_t byteSize,
                                                               const QString& unit, ValueTextTable valueTextTable,
                                                               double rangeMin, double rangeMax)
    : MDF4_DataChannel(ValueToText, name, dataType, byteSize, unit, rangeMin, rangeMax),
      valueTextTable(std::move(valueTextTable))
{
}
