// The measurement phase of the extraction: one record per MEASUREMENT block, with its bit operation, and
// arrays replaced by one record per element.
#include "a2l_blocks.h"
#include "a2l_extraction.h"
#include "a2l_file_loader.h"
#include "a2l_import_text.h"
#include "a2l_items.h"

#include "bitextract.h"
#include "item.h"
#include "latin1_key.h"
#include "node.h"

#include <QDebug>
#include <QHash>

#include <array>
#include <cstring>

namespace a2limport {

namespace {

// FLOAT16_IEEE (ASAP2 1.71) has no code: the logger takes no 16-bit floating-point value.
constexpr quint8 kNoDataType = 0xFF;

quint8 dataTypeCode(const char* text)
{
    if (isWord(text, "FLOAT16_IEEE"))
        return kNoDataType;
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
    const QString unread = byteOrderNotRead(QStringLiteral("MEASUREMENT %1 (%2)").arg(m.name, block->where()), word);
    qDebug().noquote() << QStringLiteral("A2L -> Measurment - Set ByteOrder is unsure.. please check flags!");
    x.addUnsureNote(
        QStringLiteral("A2L -> Measurment - Set ByteOrder is unsure.. please check flags! %1 \n").arg(unread));
    x.warn(unread + QStringLiteral("; MSB_LAST is taken instead"));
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

// Replaces the list's last record by one record per array element, when the block declares an array of more than
// one element. The elements lie one after the other in the order of the block's LAYOUT: row by row (the last
// index changes fastest) or column by column (the first index fastest).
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
    // One element is the scalar itself (tools write MATRIX_DIM 1 1 1 on every measurement): it keeps its name.
    if (dims[0] == 1 && dims[1] == 1 && dims[2] == 1)
        return;
    std::unique_ptr<StreamingClass_A2L_MEASUREMENT> source(x.measurements.items.takeLast());
    const auto* measurement = dynamic_cast<const MEASUREMENT*>(block);
    const MEASUREMENT::Layout layout = measurement ? measurement->layout() : MEASUREMENT::Layout::RowDir;
    if (layout == MEASUREMENT::Layout::Other) {
        x.warn(QStringLiteral("MEASUREMENT %1 (%2): LAYOUT %3 (line %4) is no order of an array this program reads "
                              "(ROW_DIR, COLUMN_DIR): left out")
                   .arg(quotedText(source->name), block->where(), quotedFileText(measurement->layoutWord()),
                        measurement->layoutLine()));
        return;
    }
    if (dims[0] <= 0 || dims[1] <= 0 || dims[2] <= 0)
        return;
    const qint64 count = qint64(dims[0]) * dims[1] * dims[2];
    if (count > kMaxArrayElements || x.measurements.items.size() + count > kMaxMeasurementRecords) {
        qWarning().noquote() << QStringLiteral("A2L -> Measurement array skipped:") << source->name << count;
        *x.warningText += QStringLiteral("MEASUREMENT %1: an array of %2 elements is too large and was not "
                                         "imported.\n")
                              .arg(quotedText(source->name))
                              .arg(count);
        return;
    }
    const quint32 step = quint32(a2lDataTypeSize(source->data_type, 1));
    const bool byColumn = layout == MEASUREMENT::Layout::ColumnDir;
    x.measurements.items.reserve(x.measurements.items.size() + int(count));
    std::array<int, 3> index = {0, 0, 0};
    for (index[0] = 0; index[0] < dims[0]; ++index[0]) {
        for (index[1] = 0; index[1] < dims[1]; ++index[1]) {
            for (index[2] = 0; index[2] < dims[2]; ++index[2]) {
                // A copy carries every field of the file's description; the live state of the source is
                // untouched (clear) and stays so.
                auto* element = new StreamingClass_A2L_MEASUREMENT(*source);
                element->clearLiveState();
                x.measurements.items.append(element);
                const quint32 place = byColumn ? quint32(index[0] + dims[0] * (index[1] + dims[1] * index[2]))
                                               : quint32((index[0] * dims[1] + index[1]) * dims[2] + index[2]);
                element->ecu_address = source->ecu_address + place * step;
                element->name = elementName(source->name, dims, index);
            }
        }
    }
}

// ADDRESS_TYPE (ASAP2 1.7) other than DIRECT makes the ECU address the address of a pointer to the value, which
// the logger does not follow: it would record the pointer's bytes. The warning names it; true when it is one.
bool isPointer(Extraction& x, const Node* block)
{
    // Found by its class, as the one-line keywords of every measurement are looked at for it.
    const ADDRESS_TYPE* addressType = nullptr;
    for (const Item* item : block->optionalItems())
        if (item && item->className() == ADDRESS_TYPE::info.className)
            addressType = static_cast<const ADDRESS_TYPE*>(item);
    const char* type = addressType ? addressType->parameterByName("address_type") : nullptr;
    if (!type || isWord(type, "DIRECT"))
        return false;
    x.warn(QStringLiteral("MEASUREMENT %1 (%2): ADDRESS_TYPE %3 (line %4) makes its ECU_ADDRESS the address of a "
                          "pointer to the value, which the logger does not follow: left out")
               .arg(quotedFileText(block->parameterValue("Name")), block->where(), quotedFileText(trimmed(view(type))),
                    addressType->location()));
    return true;
}

// One MEASUREMENT block: its record, and an array's records in its place; a data type the logger does not take
// leaves the block out, its name in notLoggable.
void readMeasurement(Extraction& x, const Node* block, QStringList& notLoggable)
{
    const char* type = block->parameterValue("DataType");
    const quint8 dataType = view(type).empty() ? quint8(A2L_UBYTE) : dataTypeCode(type);
    if (dataType == kNoDataType) {
        notLoggable.append(fileText(block->parameterValue("Name")));
        return;
    }
    const auto* measurement = dynamic_cast<const MEASUREMENT*>(block);
    if (measurement && measurement->isVirtual()) {
        x.warn(QStringLiteral("MEASUREMENT %1 (%2) is VIRTUAL: its value is computed from other measurements, and it "
                              "has no memory of its own to measure: left out")
                   .arg(quotedFileText(block->parameterValue("Name")), block->where()));
        return;
    }
    if (isPointer(x, block))
        return;
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    x.measurements.items.append(m);
    m->name = fileText(block->parameterValue("Name"));
    m->long_identifier = longIdentifier(block->parameterValue("LongIdentifier"));
    if (!view(type).empty())
        m->data_type = dataType;
    const char* conversion = block->parameterValue("Conversion");
    m->conversion = fileText(conversion);
    if (view(conversion) == "NO_COMPU_METHOD")
        x.noCompuMethod = true;
    m->lower_limit = readDouble(block->parameterValue("LowerLimit"));
    m->upper_limit = readDouble(block->parameterValue("UpperLimit"));
    if (const Item* address = block->getItem(QStringLiteral("ecu_address"))) {
        const char* text = address->parameterByName("Address");
        bool read = false;
        m->ecu_address = readU32(text, &read);
        if (!read) {
            // Address 0 would measure another value: the measurement goes.
            x.warn(QStringLiteral("MEASUREMENT %1 (%2): ECU_ADDRESS %3 is no address of 32 bits: left out")
                       .arg(quotedText(m->name), block->where(), quotedFileText(text)));
            delete x.measurements.items.takeLast();
            return;
        }
    }
    if (const Item* extension = block->getItem(QStringLiteral("ECU_ADDRESS_EXTENSION"))) {
        const char* text = extension->parameterByName("Extension");
        bool read = false;
        const qint32 value = readS32(text, &read);
        if (!read || value < 0 || value > 255) {
            // The extension is a byte on the wire: any other value would address another memory.
            x.warn(QStringLiteral("MEASUREMENT %1 (%2): ECU_ADDRESS_EXTENSION %3 is no byte (0 to 255): left out")
                       .arg(quotedText(m->name), block->where(), quotedFileText(text)));
            delete x.measurements.items.takeLast();
            return;
        }
        m->ecu_address_extension = qint16(value);
    }
    if (const Item* mask = block->getItem(QStringLiteral("BIT_MASK")))
        m->bit_mask = readU64(mask->parameterByName("Mask"));
    readByteOrder(x, block, *m);
    readBitOperation(block, *m);
    expandArray(x, block);
}

// The text of the measurement's PHYS_UNIT; null when it has none. Found by its class, as the one-line keywords of
// every measurement are looked at for it.
const char* ownUnit(const Node* block)
{
    for (const Item* item : block->optionalItems())
        if (item && item->className() == PHYS_UNIT::info.className)
            return item->parameterByName("phys_unit");
    return nullptr;
}

// Names are unique in a module (the standard's rule): a measurement whose name an earlier one has goes, with a
// warning, and the first stays, so that the selection and the DAQ lists never mistake one for the other. The
// blocks come in name order, so a MEASUREMENT written twice stands next to the first one. An array element
// (base_[i]..) can meet only a block whose name holds "_[" (two different bases never give one element name),
// and such a block comes after the array whose elements it may name: only those few names are looked up.
class NameGuard {
public:
    explicit NameGuard(const Node* group)
    {
        for (const Node* block : group->children())
            if (block && block->name && std::strstr(block->name, "_["))
                elementLike_.insert(fileText(block->name), nullptr);
    }

    // Whether block repeats the name of the block before it (and is to be left out).
    bool repeatsPrevious(Extraction& x, const Node* block)
    {
        const bool repeated = previous_ && block->name && std::strcmp(previous_->name, block->name) == 0;
        if (repeated)
            warn(x, fileText(block->name), block, previous_);
        else
            previous_ = block;
        return repeated;
    }

    // Drops the records of block from index `from` on whose names an array element took before.
    void dropTakenNames(Extraction& x, int from, const Node* block)
    {
        if (elementLike_.isEmpty())
            return;
        QList<StreamingClass_A2L_MEASUREMENT*>& items = x.measurements.items;
        int kept = from;
        for (int k = from; k < items.size(); ++k) {
            StreamingClass_A2L_MEASUREMENT* m = items[k];
            const auto taken = elementLike_.find(m->name);
            if (taken == elementLike_.end() || !taken.value()) {
                if (taken != elementLike_.end())
                    taken.value() = block;
                items[kept++] = m;
                continue;
            }
            warn(x, m->name, block, taken.value());
            delete m;
        }
        items.erase(items.begin() + kept, items.end());
    }

private:
    static void warn(Extraction& x, const QString& name, const Node* block, const Node* first)
    {
        x.warn(QStringLiteral("MEASUREMENT %1 (%2) has the name of the measurement at %3: the first one is kept")
                   .arg(quotedText(name), block->where(), first->where()));
    }

    const Node* previous_ = nullptr;
    QHash<QString, const Node*> elementLike_;
};

} // namespace

void readMeasurements(Extraction& x, const Node* group)
{
    if (!group || group->childCount() < 1)
        return;
    const int count = group->childCount();
    NameGuard names(group);
    QStringList notLoggable;
    for (int i = 0; i < count; ++i) {
        if (x.interrupted())
            return;
        const Node* block = group->child(i);
        if (block && !names.repeatsPrevious(x, block)) {
            const int from = x.measurements.items.size();
            readMeasurement(x, block, notLoggable);
            names.dropTakenNames(x, from, block);
            // Its own unit (ASAP2 1.7), for each of its records.
            const int count = x.measurements.items.size() - from;
            const char* unit = count > 0 ? ownUnit(block) : nullptr;
            if (unit)
                x.ownUnits.append({from, count, cleaned(unit)});
        }
        if (i % 100 == 0 || i == count - 1) {
            const QString last = x.measurements.items.isEmpty() ? QString() : x.measurements.items.last()->name;
            if (x.loader)
                emit x.loader->measurementReadoutStatus(qulonglong(count), qulonglong(i), last);
        }
    }
    if (!notLoggable.isEmpty())
        x.notes.append(QStringLiteral("%1 measurement%2 of the data type FLOAT16_IEEE (ASAP2 1.71), which the logger "
                                      "does not take, %3 left out: %4")
                           .arg(notLoggable.size())
                           .arg(QLatin1String(notLoggable.size() == 1 ? "" : "s"),
                                QLatin1String(notLoggable.size() == 1 ? "is" : "are"), someNames(notLoggable)));
}

} // namespace a2limport
