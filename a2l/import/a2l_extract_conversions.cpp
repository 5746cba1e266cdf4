// The conversion phases of the extraction: computation methods, numeric tables, verbal tables and verbal
// range tables, one record per block.
#include "a2l_extraction.h"
#include "a2l_import_text.h"
#include "a2l_live_value_text.h"

#include "a2l_items.h"
#include "a2l_tables.h"
#include "item.h"
#include "latin1_key.h"
#include "node.h"

#include <QDebug>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace a2limport {

namespace {

constexpr qint8 kUnknownConversionType = 66;

// The ranges of a verbal range table become one pair per integer up to this width; the pairs of one table
// stay within the 16 bits of its count, and the tables of one import within a bound of their own.
constexpr int64_t kMaxRangeValues = 256;
constexpr int64_t kMaxVerbalPairs = 65535;
constexpr int64_t kMaxExpandedRangeValues = 1000000;

// A pair of a verbal table holds 32 bits: a signed value as itself, an unsigned one above 2^31-1 as its bit
// pattern, which the conversion and the live view read back as the unsigned value.
constexpr int64_t kMinPairValue = std::numeric_limits<qint32>::min();
constexpr int64_t kMaxPairValue = std::numeric_limits<quint32>::max();

bool fitsPair(int64_t value)
{
    return value >= kMinPairValue && value <= kMaxPairValue;
}

qint32 pairValue(int64_t value)
{
    return qint32(quint32(quint64(value)));
}

// A bound of a range as the file wrote its value: an integer in full, else the shortest exact form.
QString boundText(double bound)
{
    if (std::trunc(bound) == bound && std::fabs(bound) < 9.0e15)
        return QString::number(qint64(bound));
    return QString::number(bound, 'g', QLocale::FloatingPointShortest);
}

qint8 conversionTypeCode(const char* text)
{
    static const std::array<std::string_view, 7> kTypes = {"IDENTICAL", "FORM",       "LINEAR",  "RAT_FUNC",
                                                           "TAB_INTP",  "TAB_NOINTP", "TAB_VERB"};
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (isWord(text, kTypes[i]))
            return qint8(i);
    qWarning().noquote() << QStringLiteral("A2L-> Compu Method - Unhandled Type") << upperWord(text);
    return kUnknownConversionType;
}

void readMethodDetails(const Node* block, StreamingClass_A2L_COMPU_METHOD& method)
{
    switch (qint8(method.conversion_type)) {
    case A2L_CONV_IDENTICAL:
        break;
    case A2L_CONV_FORM:
        for (const Node* child : block->children())
            if (child && view(child->name) == "formula")
                method.formula = cleaned(child->parameterValue("formula"));
        break;
    case A2L_CONV_LINEAR:
        if (const Item* coeffs = block->getItem(QStringLiteral("COEFFS_LINEAR"))) {
            method.coeffs_linear[0] = readDouble(coeffs->parameterByName("float1"));
            method.coeffs_linear[1] = readDouble(coeffs->parameterByName("float2"));
        }
        break;
    case A2L_CONV_RAT_FUNC:
        if (const Item* coeffs = block->getItem(QStringLiteral("COEFFS"))) {
            static const char* const kNames[6] = {"float1", "float2", "float3", "float4", "float5", "float6"};
            for (int k = 0; k < 6; ++k)
                method.coeffs[k] = readDouble(coeffs->parameterByName(kNames[k]));
        }
        break;
    case A2L_CONV_TAB_INTP:
    case A2L_CONV_TAB_NOINTP:
    case A2L_CONV_TAB_VERB:
        if (const Item* ref = block->getItem(QStringLiteral("COMPU_TAB_REF")))
            method.compu_tab_ref = fileText(ref->parameterByName("ConversionTable"));
        break;
    default:
        qWarning().noquote() << QStringLiteral(
            "!! switch( compu_method_list.last()->get_conversionType() landed in default..");
        break;
    }
}

// Why a method gives one value for every raw value, or none: its measurements cannot be converted as it is
// written. Null when it converts.
const char* degenerate(const Node* block, const StreamingClass_A2L_COMPU_METHOD& method)
{
    switch (method.conversion_type) {
    case A2L_CONV_LINEAR:
        if (!block->getItem(QStringLiteral("COEFFS_LINEAR")))
            return "LINEAR without COEFFS_LINEAR";
        if (method.coeffs_linear[0] == 0.0)
            return "LINEAR whose factor is 0 gives one value for every raw value";
        return nullptr;
    case A2L_CONV_RAT_FUNC: {
        if (!block->getItem(QStringLiteral("COEFFS")))
            return "RAT_FUNC without COEFFS";
        // raw = (a p^2 + b p + c) / (d p^2 + e p + f) holds no physical value when the numerator and the denominator
        // are proportional (a constant, the denominator 0 or all zero).
        const double* k = method.coeffs;
        if (k[1] * k[5] - k[2] * k[4] == 0.0 && k[2] * k[3] - k[0] * k[5] == 0.0 && k[0] * k[4] - k[1] * k[3] == 0.0)
            return "RAT_FUNC whose COEFFS give the same raw value for every physical one (a denominator of 0, or "
                   "one proportional to the numerator)";
        return nullptr;
    }
    case A2L_CONV_FORM:
        return method.formula.isEmpty() ? "FORM without FORMULA" : nullptr;
    default:
        return nullptr;
    }
}

// The unit a method's REF_UNIT names (the display text of that UNIT); empty when there is none.
QString referencedUnit(const Extraction& x, const Node* block)
{
    if (!x.unitGroup)
        return QString();
    for (const Item* item : block->optionalItems()) {
        // Found by its class: a REF_UNIT is named by the unit it names.
        if (!item || item->className() != REF_UNIT::info.className)
            continue;
        const Node* unit = x.unitGroup->getChild(fileText(item->parameterByName("Unit")), true);
        return unit ? cleaned(unit->parameterValue("Display")) : QString();
    }
    return QString();
}

template <typename Table>
Table* newTable(OwnedList<Table>& list, const Node* block)
{
    auto* table = new Table;
    list.items.append(table);
    table->name = fileText(block->parameterValue("Name"));
    table->long_identifier = cleaned(block->parameterValue("LongIdentifier"));
    return table;
}

// The low 16 bits of a declared count; a text that is no unsigned number gives 0.
qint16 declaredCount(const char* text)
{
    return qint16(quint16(readU32(text)));
}

// Indexes of the pairs sorted by their input value, the first pair in file order first among equal inputs.
template <typename Key>
std::vector<int> firstPairsByInput(int count, Key key)
{
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    std::vector<int> firsts;
    firsts.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || key(order[i - 1]) != key(order[i]))
            firsts.push_back(order[i]);
    return firsts;
}

} // namespace

void readComputationMethods(Extraction& x, const Node* group)
{
    if (!group)
        return;
    x.statusText(QStringLiteral("Reading Computational Methods.."));
    for (int i = 0; i < group->childCount(); ++i) {
        const Node* block = group->child(i);
        if (!block)
            continue;
        auto* method = new StreamingClass_A2L_COMPU_METHOD;
        x.methods.items.append(method);
        method->name = fileText(block->parameterValue("Name"));
        method->long_identifier = cleaned(block->parameterValue("LongIdentifier"));
        const char* type = block->parameterValue("ConversionType");
        if (!view(type).empty())
            method->conversion_type = quint8(conversionTypeCode(type));
        method->unit = cleaned(block->parameterValue("Unit"));
        if (method->unit.isEmpty()) {
            const QString unit = referencedUnit(x, block);
            if (!unit.isEmpty())
                method->unit = unit;
        }
        readMethodDetails(block, *method);
        if (const char* why = degenerate(block, *method)) {
            x.warn(QStringLiteral("COMPU_METHOD %1 (%2): %3: its measurements are recorded raw")
                       .arg(quotedText(method->name), block->where(), QLatin1String(why)));
            method->conversion_type = A2L_CONV_IDENTICAL;
        }
    }
}

void giveMeasurementsTheirUnits(Extraction& x)
{
    if (x.ownUnits.isEmpty())
        return;
    QHash<QString, const StreamingClass_A2L_COMPU_METHOD*> methods;
    for (const StreamingClass_A2L_COMPU_METHOD* m : qAsConst(x.methods.items))
        if (!methods.contains(m->name))
            methods.insert(m->name, m);
    for (const Extraction::OwnUnit& own : qAsConst(x.ownUnits)) {
        // The records of one block share their method and unit.
        const QString& conversion = x.measurements.items[own.first]->conversion;
        const StreamingClass_A2L_COMPU_METHOD* method = methods.value(conversion);
        if (own.unit.isEmpty() || !method || method->unit == own.unit)
            continue;
        const QString name = a2lUnitMethodName(method->name, own.unit);
        if (!methods.contains(name)) {
            auto* derived = new StreamingClass_A2L_COMPU_METHOD(*method);
            derived->name = name;
            derived->unit = own.unit;
            x.methods.items.append(derived);
            methods.insert(name, derived);
        }
        for (int k = own.first; k < own.first + own.count; ++k)
            x.measurements.items[k]->conversion = name;
    }
    x.ownUnits.clear();
}

void readNumericTables(Extraction& x, const Node* group)
{
    if (!group)
        return;
    x.statusText(QStringLiteral("Reading Computational Tabs.."));
    for (int i = 0; i < group->childCount(); ++i) {
        const Node* block = group->child(i);
        if (!block)
            continue;
        StreamingClass_A2L_COMPU_TAB* table = newTable(x.tabs, block);
        table->number_value_pairs = declaredCount(block->parameterValue("NumberValuePairs"));
        const char* type = block->parameterValue("ConversionType");
        table->conversion_type = isWord(type, "TAB_INTP") ? A2L_CONV_TAB_INTP : A2L_CONV_TAB_NOINTP;
        const auto* tab = dynamic_cast<const COMPU_TAB*>(block);
        if (!tab)
            continue;
        // Each distinct input once, ascending (0 and -0 are one input), with the output of its first pair.
        const auto firsts = firstPairsByInput(tab->pairCount(), [&](int k) { return tab->pairIn(k); });
        table->pairs.reserve(int(firsts.size()));
        for (const int k : firsts) {
            auto* pair = new StreamingClass_A2L_COMPU_TAB_PAIR;
            pair->in_value = double(tab->pairIn(k));
            pair->out_value = readDouble(tab->pairText(k));
            table->pairs.append(pair);
        }
    }
}

void readVerbalTables(Extraction& x, const Node* group)
{
    if (!group)
        return;
    x.statusText(QStringLiteral("Reading Compu Vtabs.."));
    for (int i = 0; i < group->childCount(); ++i) {
        const Node* block = group->child(i);
        if (!block)
            continue;
        StreamingClass_A2L_COMPU_VTAB* table = newTable(x.vtabs, block);
        const auto* vtab = dynamic_cast<const COMPU_VTAB*>(block);
        if (vtab) {
            const auto firsts = firstPairsByInput(vtab->pairCount(), [&](int k) { return vtab->pairIn(k); });
            table->pairs.reserve(int(firsts.size()));
            for (const int k : firsts) {
                const int64_t value = vtab->pairIn(k);
                if (!fitsPair(value)) {
                    x.warn(QStringLiteral("COMPU_VTAB %1 (%2): the value %3 of \"%4\" lies beyond 32 bits: left out")
                               .arg(quotedText(table->name), vtab->where(), QString::number(value),
                                    quotedFileText(vtab->pairText(k))));
                    continue;
                }
                auto* pair = new StreamingClass_A2L_COMPU_VTAB_PAIR;
                pair->value = pairValue(value);
                pair->text = fileText(vtab->pairText(k));
                table->pairs.append(pair);
            }
        }
        table->number_value_pairs = qint16(quint16(table->pairs.size()));
    }
}

// A verbal range table as (value, text) pairs: each integer a range covers with its text, ascending, the first
// range of the file winning where ranges overlap. A range of more than kMaxRangeValues integers, or one that
// would take the table or the import past their limits, keeps its lower bound only, with a warning; what a
// pair cannot hold is left out, with a warning.
void expandRanges(Extraction& x, const COMPU_VTAB_RANGE& range, StreamingClass_A2L_COMPU_VTAB& table)
{
    struct Value {
        int64_t value;
        int triple;
    };
    std::vector<Value> values;
    for (int t = 0; t < range.tripleCount(); ++t) {
        if (!range.tripleText(t))
            continue;
        auto warn = [&](const QString& what) {
            x.warn(QStringLiteral("COMPU_VTAB_RANGE %1 (%2): the range %3..%4 of \"%5\" %6")
                       .arg(quotedText(table.name), range.where(), boundText(range.tripleLower(t)),
                            boundText(range.tripleUpper(t)), quotedFileText(range.tripleText(t)), what));
        };
        int64_t lower = 0;
        int64_t upper = 0;
        if (!range.tripleSpan(t, lower, upper)) {
            warn(QStringLiteral("holds no integer value: left out"));
            continue;
        }
        if (upper < kMinPairValue || lower > kMaxPairValue) {
            warn(QStringLiteral("lies beyond 32 bits: left out"));
            continue;
        }
        if (lower < kMinPairValue || upper > kMaxPairValue) {
            warn(QStringLiteral("reaches beyond 32 bits: the values beyond are left out"));
            lower = std::max(lower, kMinPairValue);
            upper = std::min(upper, kMaxPairValue);
        }
        const int64_t width = upper - lower + 1;
        const char* why = width > kMaxRangeValues ? "it spans more than 256 values"
                          : values.size() + size_t(width) > size_t(kMaxVerbalPairs)
                              ? "the table would hold too many values"
                          : x.expandedRangeValues + width > kMaxExpandedRangeValues
                              ? "the file's range tables would hold too many values"
                              : nullptr;
        if (why) {
            warn(QStringLiteral("keeps only its lower bound, as %1").arg(QLatin1String(why)));
            values.push_back({lower, t});
            continue;
        }
        x.expandedRangeValues += width;
        for (int64_t v = lower; v <= upper; ++v)
            values.push_back({v, t});
    }
    std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.value < b.value; });
    table.pairs.reserve(int(values.size()));
    for (size_t k = 0; k < values.size(); ++k) {
        if (k > 0 && values[k - 1].value == values[k].value)
            continue;
        auto* pair = new StreamingClass_A2L_COMPU_VTAB_PAIR;
        pair->value = pairValue(values[k].value);
        pair->text = fileText(range.tripleText(values[k].triple));
        table.pairs.append(pair);
    }
}

void readVerbalRangeTables(Extraction& x, const Node* group)
{
    if (!group)
        return;
    x.statusText(QStringLiteral("Reading Compu Vtab Ranges.."));
    for (int i = 0; i < group->childCount(); ++i) {
        const Node* block = group->child(i);
        if (!block)
            continue;
        StreamingClass_A2L_COMPU_VTAB* table = newTable(x.vtabs, block);
        if (const auto* range = dynamic_cast<const COMPU_VTAB_RANGE*>(block))
            expandRanges(x, *range, *table);
        table->number_value_pairs = qint16(quint16(table->pairs.size()));
    }
}

} // namespace a2limport
