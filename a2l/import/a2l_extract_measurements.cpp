// The measurement phase of the extraction: one record per MEASUREMENT block, with its bit operation, and
// arrays replaced by one record per element.
#include "a2l_extraction.h"
#include "a2l_file_loader.h"
#include "a2l_import_text.h"

#include "bitextract.h"
#include "item.h"
#include "node.h"

#include <QDebug>
#include <QHash>

#include <array>

namespace a2limport {

namespace {

quint8 dataTypeCode(const char* text)
{
    static const std::array<std::string_view, 10> kTypes = {
        "UBYTE", "SBYTE", "UWORD", "SWORD", "ULONG", "SLONG", "A_UINT64", "A_INT64", "FLOAT32_IEEE", "FLOAT64_IEEE"};
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (isWord(text, kTypes[i]))
            return quint8(i);
    qWarning().noquote() << QStringLiteral("A2L - Measurement - Unhandled type:") << upperWord(text);
    return A2L_UBYTE;
}

QString longIdentifier(const char* text)
{
    const std::string_view t = trimmed(view(text));
    if (t.size() < 4)
        return QStringLiteral("NA");
    return cleaned(text);
}

void readByteOrder(Extraction& x, const Node* block, StreamingClass_A2L_MEASUREMENT& m)
{
    const Item* item = block->getItem(QStringLiteral("BYTE_ORDER"));
    if (!item) {
        m.byte_order = A2L_BYTE_ORDER_UNSPECIFIED;
        if (!x.byteOrderMissing) {
            qDebug().noquote() << QStringLiteral("A2L ->The measurement didnt specify the byte order. This will be "
                                                 "corrected after the complete file was readout!");
            x.byteOrderMissing = true;
        }
        return;
    }
    const char* word = item->parameterByName("ByteOrder");
    if (trimmed(view(word)).empty()) {
        qDebug().noquote() << QStringLiteral("Parsing Byte Order Failed!");
        return;
    }
    // The format's deprecated words name the byte order of the value's most significant byte: LITTLE_ENDIAN
    // means MSB_FIRST and BIG_ENDIAN means MSB_LAST.
    static const std::pair<std::string_view, quint8> kOrders[] = {
        {"LITTLE_ENDIAN", A2L_MSB_FIRST},
        {"BIG_ENDIAN", A2L_MSB_LAST},
        {"MSB_LAST", A2L_MSB_LAST},
        {"MSB_FIRST", A2L_MSB_FIRST},
        {"MSB_FIRST_MSW_LAST", A2L_MSB_FIRST_MSW_LAST},
        {"MSB_LAST_MSW_FIRST", A2L_MSB_LAST_MSW_FIRST},
    };
    for (const auto& order : kOrders) {
        if (isWord(word, order.first)) {
            m.byte_order = order.second;
            return;
        }
    }
    qDebug().noquote() << QStringLiteral("A2L -> Measurment - Set ByteOrder is unsure.. please check flags!");
    x.addUnsureNote(QStringLiteral("A2L -> Measurment - Set ByteOrder is unsure.. please check flags! \n"));
}

void readBitOperation(const Node* block, StreamingClass_A2L_MEASUREMENT& m)
{
    const Node* op = block->getNode(QStringLiteral("BIT_OPERATION"));
    if (!op)
        return;
    if (const Item* left = op->getItem(QStringLiteral("bit_operation_shift_left"))) {
        m.bit_operation = A2L_BITOP_LEFT_SHIFT;
        m.shift_count = readS32(left->parameterByName("ShiftLeft"));
    }
    if (const Item* right = op->getItem(QStringLiteral("bit_operation_shift_right"))) {
        m.bit_operation = A2L_BITOP_RIGHT_SHIFT;
        m.shift_count = readS32(right->parameterByName("ShiftRight"));
    }
    if (op->getItem(QStringLiteral("bit_operation_sign_extend"))) {
        if (m.bit_operation == A2L_BITOP_LEFT_SHIFT)
            m.bit_operation = A2L_BITOP_LEFT_SHIFT_INVERT;
        else if (m.bit_operation == A2L_BITOP_RIGHT_SHIFT)
            m.bit_operation = A2L_BITOP_RIGHT_SHIFT_INVERT;
        else
            m.bit_operation = A2L_BITOP_INVERT;
    }
}

int elementSize(const Node* block, quint8 dataType)
{
    const char* type = itemParameter(block, QStringLiteral("ADDRESS_TYPE"), "address_type");
    if (type) {
        if (isWord(type, "PBYTE"))
            return 1;
        if (isWord(type, "PWORD"))
            return 2;
        if (isWord(type, "PLONG"))
            return 4;
        if (isWord(type, "PLONGLONG"))
            return 8;
    }
    return a2lDataTypeSize(dataType, 1);
}

QString elementName(const QString& base, const std::array<int, 3>& dims, const std::array<int, 3>& index)
{
    QString name = base;
    name.reserve(base.size() + 24);
    name += QLatin1Char('_');
    bool any = false;
    for (int d = 0; d < 3; ++d) {
        if (dims[d] < 2)
            continue;
        any = true;
        name += QLatin1Char('[') + QString::number(index[d]) + QLatin1Char(']');
    }
    if (!any)
        name += QLatin1Char('[') + QString::number(index[0]) + QLatin1Char(']');
    return name;
}

// Replaces the list's last record by one record per array element, when the block declares an array.
void expandArray(Extraction& x, const Node* block)
{
    std::array<int, 3> dims = {0, 1, 1};
    if (const Item* matrix = block->getItem(QStringLiteral("MATRIX_DIM"))) {
        // One or two dimensions are written in ASAM MCD-2 MC 1.7: the others are 1.
        auto dim = [&](std::string_view name) {
            const char* text = matrix->parameterByName(name);
            return text ? readS32(text) : 1;
        };
        dims = {readS32(matrix->parameterByName("xDim")), dim("yDim"), dim("zDim")};
    } else if (const Item* size = block->getItem(QStringLiteral("ARRAY_SIZE"))) {
        dims[0] = readS32(size->parameterByName("Number"));
    } else {
        return;
    }
    std::unique_ptr<StreamingClass_A2L_MEASUREMENT> source(x.measurements.items.takeLast());
    if (dims[0] <= 0 || dims[1] <= 0 || dims[2] <= 0)
        return;
    const qint64 count = qint64(dims[0]) * dims[1] * dims[2];
    if (count > kMaxArrayElements || x.measurements.items.size() + count > kMaxMeasurementRecords) {
        qWarning().noquote() << QStringLiteral("A2L -> Measurement array skipped:") << source->name << count;
        *x.warningText += QStringLiteral("MEASUREMENT %1: an array of %2 elements is too large and was not "
                                         "imported.\n")
                              .arg(source->name)
                              .arg(count);
        return;
    }
    const quint32 step = quint32(elementSize(block, source->data_type));
    x.measurements.items.reserve(x.measurements.items.size() + int(count));
    quint32 k = 0;
    std::array<int, 3> index = {0, 0, 0};
    for (index[0] = 0; index[0] < dims[0]; ++index[0]) {
        for (index[1] = 0; index[1] < dims[1]; ++index[1]) {
            for (index[2] = 0; index[2] < dims[2]; ++index[2]) {
                // A copy carries every field of the file's description; the live state of the source is
                // untouched (clear) and stays so.
                auto* element = new StreamingClass_A2L_MEASUREMENT(*source);
                element->clearLiveState();
                x.measurements.items.append(element);
                element->ecu_address = source->ecu_address + k * step;
                element->name = elementName(source->name, dims, index);
                ++k;
            }
        }
    }
}

} // namespace

namespace {

// Names are unique in a module (the standard's rule): a record whose name an earlier one has (a MEASUREMENT
// written twice, or an array element that meets another measurement's name) goes, with a warning, and the
// first stays, so that the selection and the DAQ lists never mistake one for the other.
void dropRepeatedNames(Extraction& x, QHash<QString, const Node*>& seen, int from, const Node* block)
{
    QList<StreamingClass_A2L_MEASUREMENT*>& items = x.measurements.items;
    int kept = from;
    for (int k = from; k < items.size(); ++k) {
        StreamingClass_A2L_MEASUREMENT* m = items[k];
        const auto first = seen.constFind(m->name);
        if (first == seen.constEnd()) {
            seen.insert(m->name, block);
            items[kept++] = m;
            continue;
        }
        x.warn(QStringLiteral("MEASUREMENT %1 (%2) has the name of the measurement at %3: the first one is kept")
                   .arg(m->name, block->where(), first.value()->where()));
        delete m;
    }
    items.erase(items.begin() + kept, items.end());
}

} // namespace

void readMeasurements(Extraction& x, const Node* group)
{
    if (!group || group->childCount() < 1)
        return;
    const int count = group->childCount();
    QHash<QString, const Node*> seen;
    seen.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (x.interrupted())
            return;
        const Node* block = group->child(i);
        if (!block)
            continue;
        const int from = x.measurements.items.size();
        auto* m = new StreamingClass_A2L_MEASUREMENT;
        x.measurements.items.append(m);
        m->name = latin1(block->parameterValue("Name"));
        m->long_identifier = longIdentifier(block->parameterValue("LongIdentifier"));
        const char* type = block->parameterValue("DataType");
        if (!view(type).empty())
            m->data_type = dataTypeCode(type);
        const char* conversion = block->parameterValue("Conversion");
        m->conversion = latin1(conversion);
        if (view(conversion) == "NO_COMPU_METHOD")
            x.noCompuMethod = true;
        m->lower_limit = readDouble(block->parameterValue("LowerLimit"));
        m->upper_limit = readDouble(block->parameterValue("UpperLimit"));
        if (const Item* address = block->getItem(QStringLiteral("ecu_address")))
            m->ecu_address = readU32(address->parameterByName("Address"));
        if (const Item* extension = block->getItem(QStringLiteral("ECU_ADDRESS_EXTENSION")))
            m->ecu_address_extension = qint16(quint16(readU32(extension->parameterByName("Extension"))));
        if (const Item* mask = block->getItem(QStringLiteral("BIT_MASK")))
            m->bit_mask = readU64(mask->parameterByName("Mask"));
        readByteOrder(x, block, *m);
        readBitOperation(block, *m);
        expandArray(x, block);
        dropRepeatedNames(x, seen, from, block);

        if (i % 100 == 0 || i == count - 1) {
            const QString last = x.measurements.items.isEmpty() ? QString() : x.measurements.items.last()->name;
            if (x.loader)
                emit x.loader->measurementReadoutStatus(qulonglong(count), qulonglong(i), last);
        }
    }
}

} // namespace a2limport
