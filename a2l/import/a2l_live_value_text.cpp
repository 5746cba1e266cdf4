#include "a2l_live_value_text.h"

#include "streamingclass_a2l_compu.h"
#include "streamingclass_a2l_measurement.h"
#include "streamingclass_a2l_module.h"

#include <cmath>
#include <limits>

namespace {

QString threeDecimals(double v)
{
    return QString::number(v, 'f', 3);
}

} // namespace

QString a2lUnitMethodName(const QString& method, const QString& unit)
{
    return method + QStringLiteral(" [") + unit + QLatin1Char(']');
}

bool a2lIsNoComputationMethod(const QString& conversion)
{
    static const QString kName = QStringLiteral("NO_COMPU_METHOD");
    return conversion == kName
           || (conversion.startsWith(kName + QStringLiteral(" [")) && conversion.endsWith(QLatin1Char(']')));
}

QString a2lVerbalText(const StreamingClass_A2L_COMPU_VTAB& table, double rawValue)
{
    const QString undefined = QStringLiteral("UNDEFINED:");
    if (std::isnan(rawValue))
        return undefined + QStringLiteral("nan");
    if (std::isinf(rawValue))
        return undefined + (rawValue > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
    const double key = std::trunc(rawValue);
    // Only a key that a 32-bit pair value can hold is looked up (an unsigned one above 2^31-1 by its bit
    // pattern, as the import stores it); a wider one is shown as it is, never squeezed through a cast.
    if (key < double(std::numeric_limits<qint32>::min()) || key > double(std::numeric_limits<quint32>::max()))
        return undefined + QString::number(key, 'f', 0);
    const qint32 k = key < 0 ? qint32(key) : qint32(quint32(key));
    for (const StreamingClass_A2L_COMPU_VTAB_PAIR* pair : table.pairs) {
        if (pair && pair->value == k)
            return pair->text.isNull() ? QString(QLatin1String("")) : pair->text; // an empty text is still a text
    }
    // The value as the measurement has it: a negative one keeps its sign.
    return undefined + (key < 0 ? QString::number(k) : QString::number(quint32(k)));
}

QString a2lLiveValueText(const StreamingClass_A2L_Module& module, const StreamingClass_A2L_MEASUREMENT& m,
                         const StreamingClass_A2L_COMPU_METHOD* method)
{
    if (!m.value_is_raw)
        return threeDecimals(m.value);
    if (method && method->conversion_type == A2L_CONV_TAB_VERB) {
        const StreamingClass_A2L_COMPU_VTAB* table = module.get_compu_vtab(method->compu_tab_ref);
        if (!table)
            return QString();
        return a2lVerbalText(*table, m.value);
    }
    if (a2lIsNoComputationMethod(m.conversion))
        return QStringLiteral("NC:") + threeDecimals(m.value);
    return QStringLiteral("raw:") + threeDecimals(m.value);
}
