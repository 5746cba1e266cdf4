// The interface-data phase of the extraction: the CCP and XCP blocks under the module's IF_DATA, the XCP
// transports, and the end of each XCP block (generated DAQ lists, binding to events, the method named
// NO_COMPU_METHOD).
#include "a2l_extraction.h"
#include "a2l_import_text.h"
#include "a2l_target_interface.h"

#include "a2l_blocks.h"
#include "a2l_interface_blocks.h"
#include "bitextract.h"
#include "item.h"
#include "latin1_key.h"
#include "node.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace a2limport {

namespace {

// The bytes of an ODT: a classic CAN frame's 8 less the PID.
constexpr quint16 kOdtRoom = 7;

// Sets field from the item's parameter when the item is present; the field keeps its low bits.
template <typename Field>
void readItemNumber(const Node* block, const QString& itemName, std::string_view parameter, Field& field)
{
    bool present = false;
    const char* text = itemParameter(block, itemName, parameter, &present);
    if (present)
        field = Field(readU32(text));
}

// A CAN sample rate written as SINGLE, DUAL or TRIPLE (1, 2, 3: TRIPLE and its value are those of the XCP and
// CCP descriptions); known false for any other word. A number is read as written.
quint8 sampleRate(const char* text, bool& known)
{
    known = true;
    if (isWord(text, "SINGLE"))
        return 1;
    if (isWord(text, "DUAL"))
        return 2;
    if (isWord(text, "TRIPLE"))
        return 3;
    known = false;
    return 0;
}

// The slave knows each DAQ list by its number: two lists of the file of one number would both be asked of it as
// one. The first such pair refuses the file.
void refuseSharedNumbers(Extraction& x, QList<StreamingClass_A2L_DAQ*> lists)
{
    std::stable_sort(lists.begin(), lists.end(), [](const StreamingClass_A2L_DAQ* a, const StreamingClass_A2L_DAQ* b) {
        return a->daq_number < b->daq_number;
    });
    const StreamingClass_A2L_DAQ* previous = nullptr;
    for (const StreamingClass_A2L_DAQ* daq : qAsConst(lists)) {
        if (!x.daqOrigins.contains(daq))
            continue;
        if (previous && previous->daq_number == daq->daq_number && x.refusal.isEmpty()) {
            const Extraction::DaqOrigin a = x.daqOrigins.value(previous);
            const Extraction::DaqOrigin b = x.daqOrigins.value(daq);
            x.refusal =
                QStringLiteral("%1 (%2) and %3 (%4) have one number, by which the slave knows only one DAQ list.")
                    .arg(a.name, a.where, b.name, b.where);
        }
        previous = daq;
    }
}

// --- CCP ----------------------------------------------------------------------------------------------------

void readCcpSource(Extraction& x, const Node* source)
{
    auto daq = std::make_unique<StreamingClass_A2L_DAQ>();
    daq->name = cleaned(source->parameterValue("daq_name"));
    daq->period_unit = qint16(quint16(readU32(source->parameterValue("PeriodCSE"))));
    daq->period_rate = qint32(readU32(source->parameterValue("PeriodRate")));
    daq->daq_number = 0;
    daq->max_odt = 0;
    daq->can_id = 0;
    daq->event_channel = 0;
    daq->first_pid = 0;
    const Node* blob = source->getNode(QStringLiteral("QP_BLOB"));
    if (!blob) {
        x.daqs.items.append(daq.release());
        return;
    }
    // The number the slave knows the list by, which the configuration keeps.
    bool numbered = false;
    const char* numberText = blob->parameterValue("daq_number");
    const quint32 number = readU32(numberText, &numbered);
    const QString name =
        QStringLiteral("QP_BLOB %1").arg(numbered ? QString::number(number) : quotedFileText(numberText));
    if (number > 255) {
        x.warn(
            QStringLiteral("%1 (%2): its DAQ list number is above 255, which the logger's configuration cannot hold: "
                           "left out")
                .arg(name, blob->where()));
        return;
    }
    daq->daq_number = quint16(number);
    bool lengthGiven = false;
    const char* length = itemParameter(blob, QStringLiteral("length"), "Length", &lengthGiven);
    if (lengthGiven)
        daq->max_odt = quint16(readU32(length));
    else
        qDebug().noquote() << QStringLiteral("NO LENGTH");
    daq->can_id = qint32(readU32(itemParameter(blob, QStringLiteral("can_id_fixed"), "can_id_fixed")));
    readItemNumber(blob, QStringLiteral("raster"), "raster_channel_no", daq->event_channel);
    bool pidGiven = false;
    itemParameter(blob, QStringLiteral("first_pid"), "first_pid", &pidGiven);
    readItemNumber(blob, QStringLiteral("first_pid"), "first_pid", daq->first_pid);
    if (numbered)
        x.daqOrigins.insert(daq.get(), {name, blob->where(), lengthGiven && pidGiven});
    x.daqs.items.append(daq.release());
}

void readCcpRaster(Extraction& x, const Node* raster)
{
    auto* event = new StreamingClass_A2L_RASTER_EVENT;
    event->name = cleaned(raster->parameterValue("Name"));
    event->short_name = cleaned(raster->parameterValue("ShortName"));
    event->channel = quint8(readS32(raster->parameterValue("ChanelNo")));
    event->period_unit = qint16(readS32(raster->parameterValue("PeriodCSE")));
    event->period_rate = readS32(raster->parameterValue("PeriodRate"));
    x.events.items.append(event);
}

void readCcpTransport(Extraction& x, const Node* blob)
{
    StreamingClass_A2L_CFG& cfg = x.cfg();
    cfg.ccp_version = qint16(quint16(readU32(blob->parameterValue("ccp_version"))));
    cfg.blob_version = qint16(quint16(readU32(blob->parameterValue("blob_version"))));
    cfg.can_id_send = qint32(readU32(blob->parameterValue("can_id_send")));
    cfg.can_id_recv = qint32(readU32(blob->parameterValue("can_id_recv")));
    bool stationRead = false;
    cfg.station_address = qint16(quint16(readU32(blob->parameterValue("station_address"), &stationRead)));
    if (!stationRead)
        x.stationAddressMissing = true;
    const char* orderText = blob->parameterValue("byte_order");
    const quint32 order = readU32(orderText);
    cfg.byte_order = qint16(quint16(order));
    // The order of the slave's multi-byte items: what the measurements without one of their own are read in.
    x.protocolByteOrderFrom.clear();
    x.unreadTpByteOrder.clear();
    if (order == 1 || order == 2) {
        x.protocolByteOrder = order == 1 ? A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST : A2L_LITTLE_ENDIAN;
        x.protocolByteOrderFrom =
            QStringLiteral("byte order %1 of the TP_BLOB (%2)")
                .arg(QLatin1String(order == 1 ? "1 (high byte first)" : "2 (low byte first)"), blob->where());
    } else {
        x.protocolByteOrder = A2L_BYTE_ORDER_UNSPECIFIED;
        x.unreadTpByteOrder = QStringLiteral("the TP_BLOB (%1) gives the byte order %2, which is neither 1 (high byte "
                                             "first) nor 2 (low byte first)")
                                  .arg(blob->where(), quotedFileText(trimmed(view(orderText))));
    }

    readItemNumber(blob, QStringLiteral("baudrate"), "baudrate", cfg.baudrate);
    readItemNumber(blob, QStringLiteral("sample_point"), "sample_point", cfg.sample_point);
    bool present = false;
    const char* rate = itemParameter(blob, QStringLiteral("sample_rate"), "sample_rate", &present);
    if (present) {
        bool known = false;
        const quint8 r = sampleRate(rate, known);
        cfg.sample_rate = known ? r : quint8(readU32(rate));
    }
    readItemNumber(blob, QStringLiteral("btl_cycles"), "btl_cycles", cfg.btl_cycles);
    readItemNumber(blob, QStringLiteral("sjw"), "sjw", cfg.sjw);

    const char* extension = itemParameter(blob, QStringLiteral("address_extension"), "address_extension", &present);
    if (present)
        cfg.address_extension = trimmed(view(extension)) == "ODT" ? 1 : 0;
    const char* mode = itemParameter(blob, QStringLiteral("daq_mode"), "daq_mode", &present);
    if (present) {
        if (trimmed(view(mode)) == "ALTERNATING")
            cfg.daq_mode &= quint8(~StreamingClass_A2L_CFG::kDaqModeBurst);
        else
            cfg.daq_mode |= StreamingClass_A2L_CFG::kDaqModeBurst;
    }
    if (blob->getItem(QStringLiteral("bytes_only")))
        cfg.assign_strategy = DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE;
    const char* consistency = itemParameter(blob, QStringLiteral("consistency"), "consistency", &present);
    if (present) {
        if (trimmed(view(consistency)) == "ODT") {
            cfg.consistency = StreamingClass_A2L_CFG::kConsistencyOdt;
            cfg.assign_strategy = DAQ_ASS_STRAT_NO_SPLIT;
        } else {
            cfg.consistency = StreamingClass_A2L_CFG::kConsistencyDaq;
            cfg.assign_strategy = DAQ_ASS_STRAT_OPT_MSG_CNT;
        }
    }
    QList<qint16> commands;
    for (const Item* item : blob->optionalItems())
        if (item && view(item->name) == "optional_cmd")
            commands.append(qint16(quint16(readU32(item->parameterByName("optional_cmd")))));
    cfg.optional_cmds = commands;
}

void readCcpBlock(Extraction& x, const Node* block)
{
    x.foundTransports |= kFoundCcp;
    // A later CCP block replaces what earlier interface blocks collected.
    x.daqs.clear();
    x.daqOrigins.clear();
    x.events.clear();
    for (int j = 0; j < block->childCount(); ++j) {
        const Node* child = block->child(j);
        if (!child)
            continue;
        if (isWord(child->name, "SOURCE"))
            readCcpSource(x, child);
        else if (isWord(child->name, "RASTER"))
            readCcpRaster(x, child);
        else if (isWord(child->name, "TP_BLOB"))
            readCcpTransport(x, child);
    }
    refuseSharedNumbers(x, x.daqs.items);
}

// --- XCP ----------------------------------------------------------------------------------------------------

void readProtocolLayer(Extraction& x, const Node* layer)
{
    StreamingClass_A2L_CFG& cfg = x.cfg();
    const char* order = layer->parameterValue("ByteOrder");
    x.protocolByteOrderWord.clear();
    if (isWord(order, "BYTE_ORDER_MSB_FIRST")) {
        cfg.byte_order = 1;
        x.protocolByteOrderWord = quotedFileText(trimmed(view(order)));
    } else {
        cfg.byte_order = 2;
        if (isWord(order, "BYTE_ORDER_MSB_LAST")) {
            x.protocolByteOrderWord = quotedFileText(trimmed(view(order)));
        } else {
            const QString unread = byteOrderNotRead(QStringLiteral("PROTOCOL_LAYER (%1)").arg(layer->where()), order);
            qWarning().noquote() << QStringLiteral(
                "A2L -> IfData - ProtocolLayer - Set ByteOrder is unsure.. please check flags!");
            x.addUnsureNote(QStringLiteral("A2L -> IfData - ProtocolLayer - Set ByteOrder is unsure.. please check "
                                           "flags! %1 \n")
                                .arg(unread));
            x.warn(unread + QStringLiteral("; BYTE_ORDER_MSB_LAST is taken instead"));
        }
    }
    // A slave that counts its addresses in words: the logger would ask it for the bytes of other addresses, and
    // ODT entries of other lengths.
    static const std::pair<const char*, const char*> kWordGranularities[] = {
        {"ADDRESS_GRANULARITY_WORD", "words of 2 bytes"}, {"ADDRESS_GRANULARITY_DWORD", "double words of 4 bytes"}};
    const char* granularity = layer->parameterValue("AddressGranByte");
    for (const auto& g : kWordGranularities) {
        if (isWord(granularity, g.first) && x.refusal.isEmpty())
            x.refusal = QStringLiteral("PROTOCOL_LAYER (%1): %2: the slave counts its addresses and the lengths of "
                                       "its ODT entries in %3, which this program does not do (it counts bytes).")
                            .arg(layer->where(), QLatin1String(g.first), QLatin1String(g.second));
    }
    x.maxDto = readU32(layer->parameterValue("MaxDTO"));
    x.maxDtoWhere = layer->where();
    qDebug().noquote() << QStringLiteral("MaxDTO %1").arg(x.maxDto);
    x.protocolByteOrder = cfg.byte_order == 1 ? A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST : A2L_LITTLE_ENDIAN;
    x.protocolByteOrderFrom = cfg.byte_order == 1 ? QStringLiteral("BYTE_ORDER_MSB_FIRST of the PROTOCOL_LAYER")
                                                  : QStringLiteral("BYTE_ORDER_MSB_LAST of the PROTOCOL_LAYER");
}

void readEvent(Extraction& x, const Node* block)
{
    const char* type = block->parameterValue("DaqListType");
    if (!isWord(type, "DAQ") && !isWord(type, "DAQ_STIM"))
        return;
    bool idRead = false;
    const quint32 id = readU32(block->parameterValue("Id"), &idRead);
    const quint32 number = idRead ? id : quint32(x.events.items.size());
    if (number > 255) {
        // The logger's event channel is a byte: such an event, and its DAQ lists, would stand for another one.
        x.warn(QStringLiteral("EVENT \"%1\" (%2): its channel %3 is above 255, which the logger's configuration "
                              "cannot hold: left out")
                   .arg(cleaned(block->parameterValue("NameShort")), block->where(), QString::number(number)));
        return;
    }
    const quint8 channel = quint8(number);
    const quint16 cycle = quint16(readU32(block->parameterValue("TimeCycle")));
    const quint16 unit = quint16(readU32(block->parameterValue("TimeUnit")));
    qDebug().noquote() << QStringLiteral("timeUnit: %1 timeCycle %2").arg(unit).arg(cycle);
    // The period only goes to the diagnostic output; a unit code far out of range gives inf there, which is
    // never turned into an integer.
    const double period = std::trunc(double(cycle) * std::pow(10.0, double(unit)) / 1000000.0);
    if (std::isfinite(period) && period >= 0.0 && period < 1e18)
        qDebug().noquote() << QStringLiteral("period: %1").arg(quint16(quint64(period)));
    else
        qDebug().noquote() << QStringLiteral("period: %1").arg(period);

    auto* event = new StreamingClass_A2L_RASTER_EVENT;
    event->name = cleaned(block->parameterValue("NameLong"));
    event->short_name = cleaned(block->parameterValue("NameShort"));
    event->channel = channel;
    event->period_unit = qint16(unit);
    event->period_rate = qint32(cycle);
    x.events.items.append(event);
}

void readDaqList(Extraction& x, const Node* block)
{
    const quint32 number = readU32(block->parameterValue("DaqNumber"));
    if (number > 255) {
        x.warn(QStringLiteral("DAQ_LIST %1 (%2): its number is above 255, which the logger's configuration cannot "
                              "hold: left out")
                   .arg(QString::number(number), block->where()));
        return;
    }
    if (x.staticMaxDaq >= 0 && number >= x.staticMaxDaq && x.refusal.isEmpty())
        x.refusal = QStringLiteral("DAQ_LIST %1 (%2): the slave has no DAQ list of that number, as its DAQ (%3) "
                                   "declares MAX_DAQ %4, which numbers its lists below %4.")
                        .arg(QString::number(number), block->where(), x.daqWhere, QString::number(x.staticMaxDaq));
    auto* daq = new StreamingClass_A2L_DAQ;
    // The number the slave knows the list by; the list is bound to its event at the end of the XCP block.
    daq->daq_number = quint16(number);
    // A missing item leaves the record's start value: no value is carried over from another DAQ_LIST.
    daq->max_odt = 0;
    daq->first_pid = 0;
    bool present = false;
    bool fixed = false;
    const quint32 event = readU32(itemParameter(block, QStringLiteral("EVENT_FIXED"), "EventFixed", &present), &fixed);
    x.readDaqLists.append({daq, present && fixed, event, block->where()});
    bool maxOdtGiven = false;
    const char* maxOdt = itemParameter(block, QStringLiteral("MAX_ODT"), "MaxOdt", &maxOdtGiven);
    if (maxOdtGiven)
        daq->max_odt = quint16(readU32(maxOdt));
    const char* entries = itemParameter(block, QStringLiteral("MAX_ODT_ENTRIES"), "MaxOdtEntries", &present);
    const quint32 maxEntries = present ? readU32(entries) : 0;
    daq->set_odt_size(kOdtRoom);
    if (maxEntries > 0 && maxEntries < kOdtRoom) {
        // Every entry takes a byte at the least: an ODT of no more bytes than the slave takes entries never
        // holds more entries than that.
        daq->set_odt_size(quint16(maxEntries));
        x.warn(QStringLiteral("DAQ_LIST %1 (%2): MAX_ODT_ENTRIES %3: an ODT of this list carries at most %3 bytes, so "
                              "that it never holds more than %3 entries")
                   .arg(QString::number(number), block->where(), QString::number(maxEntries)));
    }
    bool pidGiven = false;
    const char* pid = itemParameter(block, QStringLiteral("FIRST_PID"), "first_pid", &pidGiven);
    if (pidGiven)
        daq->first_pid = quint8(readU32(pid));
    x.daqOrigins.insert(daq, {QStringLiteral("DAQ_LIST %1").arg(number), block->where(), maxOdtGiven && pidGiven});
    x.daqs.items.append(daq);
}

// MAX_ODT_ENTRY_SIZE_DAQ, counted in units of the ODT entries' granularity: the longest entry the slave takes,
// which the placement keeps to when it is shorter than an ODT. The measurements it concerns are named.
void readMaxEntrySize(Extraction& x, const Node* block)
{
    static const std::pair<const char*, quint32> kGranularities[] = {{"GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE", 1},
                                                                     {"GRANULARITY_ODT_ENTRY_SIZE_DAQ_WORD", 2},
                                                                     {"GRANULARITY_ODT_ENTRY_SIZE_DAQ_DWORD", 4},
                                                                     {"GRANULARITY_ODT_ENTRY_SIZE_DAQ_DLONG", 8}};
    quint32 unit = 1;
    for (const auto& g : kGranularities)
        if (isWord(block->parameterValue("ODTEntrySize"), g.first))
            unit = g.second;
    bool read = false;
    const quint32 units = readU32(block->parameterValue("MaxOdtEntrySize"), &read);
    const quint64 bytes = quint64(units) * unit;
    x.cfg().max_odt_entry_size = read && bytes > 0 && bytes < kOdtRoom ? quint16(bytes) : 0;
    const int limit = x.cfg().max_odt_entry_size;
    if (limit == 0)
        return;
    QStringList longer;
    for (const StreamingClass_A2L_MEASUREMENT* m : qAsConst(x.measurements.items)) {
        const int size = a2lDataTypeSize(m->data_type, 1);
        if (size > limit && size <= kOdtRoom)
            longer.append(m->name);
    }
    if (!longer.isEmpty())
        x.notes.append(QStringLiteral("DAQ (%1): MAX_ODT_ENTRY_SIZE_DAQ %2 lets an ODT entry hold at most %3 byte%4: "
                                      "%5 longer measurement%6 %7 measured in one-byte entries, and the strategy that "
                                      "cuts none cannot take %8: %9")
                           .arg(block->where(), QString::number(units), QString::number(limit),
                                QLatin1String(limit == 1 ? "" : "s"), QString::number(longer.size()),
                                QLatin1String(longer.size() == 1 ? "" : "s"),
                                QLatin1String(longer.size() == 1 ? "is" : "are"),
                                QLatin1String(longer.size() == 1 ? "it" : "them"), someNames(longer)));
}

void readDaq(Extraction& x, const Node* block)
{
    StreamingClass_A2L_CFG& cfg = x.cfg();
    static const std::pair<const char*, quint32> kOverloadFlags[] = {
        {"NO_OVERLOAD_INDICATION", StreamingClass_A2L_CFG::kDaqFlagNoOverloadIndication},
        {"OVERLOAD_INDICATION_PID", StreamingClass_A2L_CFG::kDaqFlagOverloadIndicationPid},
        {"OVERLOAD_INDICATION_EVENT", StreamingClass_A2L_CFG::kDaqFlagOverloadIndicationEvent},
    };
    for (const auto& flag : kOverloadFlags)
        if (block->isSet(QLatin1String(flag.first)))
            cfg.set_daq_flags(cfg.get_daq_flags() | flag.second);

    const char* extension = block->parameterValue("AddrExt");
    if (isWord(extension, "ADDRESS_EXTENSION_FREE")) {
        cfg.address_extension = 2;
    } else {
        x.addUnsureNote(QStringLiteral("XCP Addr Ext not implemented! DAQ (%1): %2; this program reads "
                                       "ADDRESS_EXTENSION_FREE only \n")
                            .arg(block->where(), quotedFileText(trimmed(view(extension)))));
        qWarning().noquote() << QStringLiteral("XCP Addr Ext not implemented!");
    }
    if (isWord(block->parameterValue("IdfType"), "IDENTIFICATION_FIELD_TYPE_ABSOLUTE")) {
        cfg.daq_mode |= StreamingClass_A2L_CFG::kDaqModeIdentificationAbsolute;
    } else {
        x.addUnsureNote(
            QStringLiteral("XCP Identification Field Type ist not Absolute, this is not supported right now!\n"));
        qWarning().noquote() << QStringLiteral(
            "XCP Identification Field Type ist not Absolute, this is not supported right now!");
    }
    const char* mode = block->parameterValue("DaqMode");
    // A static slave has MAX_DAQ lists, numbered from 0.
    bool maxDaqRead = false;
    const quint32 maxDaq = readU32(block->parameterValue("MaxDaq"), &maxDaqRead);
    x.staticMaxDaq = isWord(mode, "STATIC") && maxDaqRead ? qint64(maxDaq) : -1;
    x.daqWhere = block->where();
    readMaxEntrySize(x, block);
    if (isWord(mode, "STATIC"))
        cfg.daq_mode &= quint8(~StreamingClass_A2L_CFG::kDaqModeDynamic);
    else if (isWord(mode, "DYNAMIC"))
        cfg.daq_mode |= StreamingClass_A2L_CFG::kDaqModeDynamic;
    else if (!x.predefinedDaqLists) {
        x.predefinedDaqLists = true;
        x.predefinedWhere = block->where();
        x.predefinedMode = quotedFileText(trimmed(view(mode)));
    }

    for (int i = 0; i < block->childCount(); ++i) {
        const Node* child = block->child(i);
        if (!child)
            continue;
        if (isWord(child->name, "EVENT"))
            readEvent(x, child);
        else if (isWord(child->name, "DAQ_LIST"))
            readDaqList(x, child);
    }
}

// The fixed CAN ids of DAQ lists and the CAN FD settings, which the channel's configuration does not take from
// the file.
void readCanExtensions(Extraction& x, const XCP_ON_CAN& can)
{
    for (const XCP_ON_CAN::DaqListCanId& entry : can.daqListCanIds()) {
        if (!entry.fixedId)
            continue;
        bool read = false;
        const quint32 list = readU32(entry.daqList, &read);
        if (read)
            x.fixedDaqCanIds.insert(list, readU32(entry.fixedId));
    }
    x.canFdWhere = can.where();
    x.canFd = can.hasCanFd();
    if (!x.canFd)
        return;
    QStringList settings;
    for (const char* setting : can.canFdSettings())
        settings.append(quotedFileText(setting));
    x.canFdSettings = settings.join(QLatin1String(", "));
}

// What the slave on CAN says of longer frames (CAN_FD, a MAX_DTO beyond 8 bytes), said once: the logger reads it
// as classic CAN, which a MAX_DTO beyond a classic frame without CAN_FD contradicts.
void noteCanFrameLength(Extraction& x)
{
    const bool longDto = x.maxDto > 8;
    if (x.canFd) {
        const QString dto = longDto ? QStringLiteral(" and PROTOCOL_LAYER (%1) a MAX_DTO of %2")
                                          .arg(x.maxDtoWhere)
                                          .arg(x.maxDto)
                                    : QString();
        x.warn(QStringLiteral("XCP_ON_CAN (%1) holds CAN_FD (%2)%3, which the import does not take: the slave is "
                              "read as classic CAN; set CAN FD and its data bit rate in the channel's configuration")
                   .arg(x.canFdWhere, x.canFdSettings, dto));
    } else if (longDto) {
        x.addUnsureNote(QStringLiteral("PROTOCOL_LAYER (%1): MAX_DTO %2 is more than a classic CAN frame carries "
                                       "(8 bytes), and the XCP_ON_CAN (%3) holds no CAN_FD \n")
                            .arg(x.maxDtoWhere)
                            .arg(x.maxDto)
                            .arg(x.canFdWhere));
    }
}

void readXcpOnCan(Extraction& x, const Node* block)
{
    StreamingClass_A2L_CFG& cfg = x.cfg();
    x.foundTransports |= kFoundXcpOnCan;
    cfg.ccp_version = qint16(quint16(readU32(block->parameterValue("Version"))));
    bool present = false;
    const char* master = itemParameter(block, QStringLiteral("CAN_ID_MASTER"), "can_id_master", &present);
    if (present)
        cfg.can_id_send = qint32(readU32(master));
    QStringList missing;
    if (!present)
        missing.append(QStringLiteral("CAN_ID_MASTER"));
    // The slave identifier keeps all 32 bits, the 29-bit marking (bit 31) included.
    const char* slave = itemParameter(block, QStringLiteral("CAN_ID_SLAVE"), "can_id_slave", &present);
    if (present) {
        x.slaveCanId = readU32(slave);
        cfg.can_id_recv = qint32(x.slaveCanId);
    } else {
        missing.append(QStringLiteral("CAN_ID_SLAVE"));
    }
    if (!missing.isEmpty())
        x.warn(QStringLiteral("XCP_ON_CAN (%1) names no %2: the CAN ids stay 0; set them on the page")
                   .arg(block->where(), missing.join(QLatin1String(" and no "))));
    if (const auto* can = dynamic_cast<const XCP_ON_CAN*>(block))
        readCanExtensions(x, *can);
    readItemNumber(block, QStringLiteral("baudrate"), "baudrate", cfg.baudrate);
    readItemNumber(block, QStringLiteral("sample_point"), "sample_point", cfg.sample_point);
    const char* rate = itemParameter(block, QStringLiteral("sample_rate"), "sample_rate", &present);
    if (present) {
        bool known = false;
        cfg.sample_rate = sampleRate(rate, known);
        if (!known) {
            x.addUnsureNote(QStringLiteral("XCP_ON_CAN Sample Rate is suspicious.. \n"));
            qWarning().noquote() << QStringLiteral("XCP_ON_CAN Sample Rate is suspicious..");
        }
    }
    readItemNumber(block, QStringLiteral("btl_cycles"), "btl_cycles", cfg.btl_cycles);
    readItemNumber(block, QStringLiteral("sjw"), "sjw", cfg.sjw);
}

// Four decimal octets, or empty: the logger takes nothing else as the slave's address.
QString ipv4Address(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return QString();
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
        if (part.toInt() > 255)
            return QString();
    }
    return text;
}

void readXcpOnEthernet(Extraction& x, const Node* block, bool tcp)
{
    StreamingClass_A2L_CFG& cfg = x.cfg();
    x.foundTransports |= tcp ? kFoundXcpOnTcp : kFoundXcpOnUdp;
    const quint32 version = readU32(block->parameterValue("Version"));
    const QString versionText = QStringLiteral("%1.%2").arg((version >> 8) & 0xFF).arg(version & 0xFF);
    const char* portText = block->parameterValue("Port");
    const quint16 port = quint16(readU32(portText));
    if (tcp)
        qDebug().noquote() << QStringLiteral("String: ") + fileText(portText);
    QString address;
    bool present = false;
    const char* ip = itemParameter(block, QStringLiteral("ADDRESS"), "IP_ADDRESS", &present);
    if (present) {
        std::string_view t = view(ip);
        if (!t.empty() && t.front() == '"' && t.back() == '"') {
            t.remove_prefix(1);
            if (!t.empty())
                t.remove_suffix(1);
        }
        address = ipv4Address(QString::fromLatin1(t.data(), int(t.size())));
    }
    if (address.isEmpty()) {
        const char* host = itemParameter(block, QStringLiteral("HOST_NAME"), "host_name");
        const QString why =
            host ? QStringLiteral("names its slave by HOST_NAME \"%1\" only, which the logger does "
                                  "not look up")
                       .arg(quotedText(cleaned(host)))
            : present
                ? QStringLiteral("holds no IPv4 address the logger can reach (ADDRESS %1)").arg(quotedFileText(ip))
                : QStringLiteral("names no slave address (ADDRESS)");
        x.warn(QStringLiteral("%1 (%2) %3: the IP address is empty; enter it on the page")
                   .arg(QLatin1String(tcp ? "XCP_ON_TCP_IP" : "XCP_ON_UDP_IP"), block->where(), why));
    }
    cfg.set_port(port);
    cfg.set_ip_address(address);
    cfg.set_protocol_version(versionText);
}

// A DAQ list takes the channel, period and name of its event, and the slave's CAN id.
void bindToEvent(Extraction& x, StreamingClass_A2L_DAQ& daq, const StreamingClass_A2L_RASTER_EVENT& event)
{
    daq.event_channel = event.channel;
    daq.can_id = qint32(x.slaveCanId);
    daq.period_unit = event.period_unit;
    daq.period_rate = event.period_rate;
    daq.name = QStringLiteral("DAQ - ") + event.short_name;
}

// The DAQ_LIST blocks of the XCP block, in the order of their numbers, each on the event it fixes (EVENT_FIXED);
// a list that fixes none runs on the event at its place (the events in the order of their channels), which the
// warning names. A list fixed to an event the file does not describe refuses the file: the logger would sample it
// at a rate nobody knows. A list without an event at its place is left out: it is the last of the lists, so no
// other list changes its place.
void bindReadDaqLists(Extraction& x)
{
    std::stable_sort(x.readDaqLists.begin(), x.readDaqLists.end(),
                     [](const Extraction::ReadDaqList& a, const Extraction::ReadDaqList& b) {
                         return a.daq->daq_number < b.daq->daq_number;
                     });
    QList<const StreamingClass_A2L_RASTER_EVENT*> byChannel;
    // The first event of each channel (an event's channel is a byte).
    std::array<const StreamingClass_A2L_RASTER_EVENT*, 256> ofChannel{};
    for (const StreamingClass_A2L_RASTER_EVENT* e : qAsConst(x.events.items)) {
        byChannel.append(e);
        if (!ofChannel[e->channel])
            ofChannel[e->channel] = e;
    }
    std::stable_sort(byChannel.begin(), byChannel.end(),
                     [](const StreamingClass_A2L_RASTER_EVENT* a, const StreamingClass_A2L_RASTER_EVENT* b) {
                         return a->channel < b->channel;
                     });
    QList<StreamingClass_A2L_DAQ*> numbered;
    for (const Extraction::ReadDaqList& list : qAsConst(x.readDaqLists))
        numbered.append(list.daq);
    refuseSharedNumbers(x, numbered);
    QSet<const StreamingClass_A2L_DAQ*> read;
    QSet<const StreamingClass_A2L_DAQ*> kept;
    QList<StreamingClass_A2L_DAQ*> keptInOrder;
    for (int place = 0; place < x.readDaqLists.size(); ++place) {
        const Extraction::ReadDaqList& list = x.readDaqLists[place];
        read.insert(list.daq);
        const QString name = QStringLiteral("DAQ_LIST %1 (%2)").arg(list.daq->daq_number).arg(list.where);
        const StreamingClass_A2L_RASTER_EVENT* event = nullptr;
        if (list.fixed) {
            event = list.event < ofChannel.size() ? ofChannel[list.event] : nullptr;
            if (!event && x.refusal.isEmpty())
                x.refusal = QStringLiteral("%1 is fixed to the event channel %2 (EVENT_FIXED), which no EVENT "
                                           "of the file describes for DAQ lists: the rate of its measurements "
                                           "is unknown.")
                                .arg(name)
                                .arg(list.event);
        } else if (place < byChannel.size()) {
            event = byChannel[place];
            x.warn(QStringLiteral("%1 fixes no event (EVENT_FIXED): it runs on the event \"%2\" (channel %3), the one "
                                  "at its place")
                       .arg(name, quotedText(event->short_name))
                       .arg(event->channel));
        } else {
            x.warn(QStringLiteral("%1 fixes no event (EVENT_FIXED) and no event is left at its place: left out")
                       .arg(name));
        }
        if (event) {
            bindToEvent(x, *list.daq, *event);
            kept.insert(list.daq);
            keptInOrder.append(list.daq);
        }
    }
    // The lists of this block stand in x.daqs in file order: they are replaced by those kept, in their order.
    QList<StreamingClass_A2L_DAQ*> others;
    for (StreamingClass_A2L_DAQ* daq : qAsConst(x.daqs.items)) {
        if (!read.contains(daq)) {
            others.append(daq);
        } else if (!kept.contains(daq)) {
            x.daqOrigins.remove(daq);
            delete daq;
        }
    }
    x.daqs.items = others + keptInOrder;
    x.readDaqLists.clear();
}

// The end of an XCP block: DAQ lists for a dynamic slave, binding to the events, consistency.
void finishXcpBlock(Extraction& x)
{
    if (!(x.foundTransports & kFoundXcp))
        return;
    StreamingClass_A2L_CFG& cfg = x.cfg();
    if (x.daqs.items.isEmpty() && (cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic)) {
        qInfo().noquote() << QStringLiteral("XCP -> Dynamic DAQ Lists, generating a set of std daqs..");
        const int n = x.events.items.size();
        for (int i = 0; i < n; ++i) {
            auto* daq = new StreamingClass_A2L_DAQ;
            daq->max_odt = quint16(128 / n);
            daq->first_pid = 0x7F;
            bindToEvent(x, *daq, *x.events.items[i]);
            x.daqs.items.append(daq);
        }
    }
    bindReadDaqLists(x);
    cfg.consistency = StreamingClass_A2L_CFG::kConsistencyDaq | StreamingClass_A2L_CFG::kConsistencyNotGuaranteed;
}

// The transports an XCP block offers, by its transport blocks; where each stands first is noted.
quint32 transportsOf(Extraction& x, const Node* block)
{
    static const std::pair<const char*, quint32> kBlocks[] = {
        {"XCP_ON_CAN", kFoundXcpOnCan}, {"XCP_ON_UDP_IP", kFoundXcpOnUdp}, {"XCP_ON_TCP_IP", kFoundXcpOnTcp}};
    quint32 found = 0;
    for (const Node* child : block->children()) {
        if (!child)
            continue;
        for (const auto& b : kBlocks) {
            if (!isWord(child->name, b.first))
                continue;
            found |= b.second;
            if (!x.transportWhere.contains(b.second))
                x.transportWhere.insert(b.second, QLatin1String(b.first) + QLatin1String(" at ") + child->where());
        }
    }
    return found;
}

// A PROTOCOL_LAYER or DAQ of the transport's own is not read: the XCP block's common one applies, whose byte
// order or events the measurements then get; the warning says which.
void warnOfOwnBlocks(Extraction& x, const Node* block, const Node* transport)
{
    const auto* t = dynamic_cast<const XcpTransport*>(transport);
    if (!t)
        return;
    for (const PassedOverBlock& own : t->ownBlocks()) {
        const Node* common = nullptr;
        for (const Node* child : block->children())
            if (child && !common && isWord(child->name, own.word.toLatin1().constData()))
                common = child;
        const bool layer = own.word == QLatin1String("PROTOCOL_LAYER");
        const QString instead =
            common ? QStringLiteral("the common %1 (%2) applies instead, %3")
                         .arg(own.word, common->where(),
                              QLatin1String(layer ? "with its byte order" : "with its events and DAQ lists"))
                   : QStringLiteral("the IF_DATA %1 (%2) has no common %3 either, so none applies")
                         .arg(quotedFileText(block->name), block->where(), own.word);
        x.warn(QStringLiteral("%1 (%2) holds a %3 of its own (line %4), which this program does not read: %5")
                   .arg(QLatin1String(transport->className()), transport->where(), own.word, own.location, instead));
    }
}

// An XCP block with the transports of it that the page reads.
void readXcpBlock(Extraction& x, const Node* block, quint32 transports)
{
    x.cfg().assign_strategy = DAQ_ASS_STRAT_OPT_MSG_CNT;
    x.slaveCanId = 0;
    x.fixedDaqCanIds.clear();
    x.readDaqLists.clear();
    x.maxDto = 0;
    x.canFd = false;
    bool daqBlock = false;
    bool canRead = false;
    for (int i = 0; i < block->childCount(); ++i) {
        const Node* child = block->child(i);
        if (!child)
            continue;
        if (isWord(child->name, "PROTOCOL_LAYER")) {
            readProtocolLayer(x, child);
        } else if (isWord(child->name, "DAQ")) {
            daqBlock = true;
            readDaq(x, child);
        } else if (isWord(child->name, "XCP_ON_CAN")) {
            if (transports & kFoundXcpOnCan) {
                readXcpOnCan(x, child);
                warnOfOwnBlocks(x, block, child);
                canRead = true;
            }
        } else if (isWord(child->name, "XCP_ON_UDP_IP") || isWord(child->name, "XCP_ON_TCP_IP")) {
            const bool tcp = isWord(child->name, "XCP_ON_TCP_IP");
            if (transports & (tcp ? kFoundXcpOnTcp : kFoundXcpOnUdp)) {
                readXcpOnEthernet(x, child, tcp);
                warnOfOwnBlocks(x, block, child);
            }
        }
    }
    if (canRead)
        noteCanFrameLength(x);
    finishXcpBlock(x);
    if (x.daqs.items.isEmpty())
        x.warn(QStringLiteral("IF_DATA %1 (%2) %3: no DAQ list is made, so nothing can be measured")
                   .arg(quotedFileText(block->name), block->where(),
                        daqBlock ? QStringLiteral("describes no event (EVENT) and no DAQ list (DAQ_LIST)")
                                 : QStringLiteral("holds no DAQ block")));
}

// The method that measurements naming NO_COMPU_METHOD refer to, the standard's word for "no conversion", unless
// the file defines one of that name itself.
void addNoComputationMethod(Extraction& x)
{
    if (!x.noCompuMethod)
        return;
    for (const StreamingClass_A2L_COMPU_METHOD* m : x.methods.items)
        if (m->name == QLatin1String("NO_COMPU_METHOD"))
            return;
    auto* method = new StreamingClass_A2L_COMPU_METHOD;
    method->name = QStringLiteral("NO_COMPU_METHOD");
    method->long_identifier = QStringLiteral("XCP_NO_COMPU_METHOD");
    method->conversion_type = A2L_CONV_IDENTICAL;
    method->unit = QStringLiteral("-");
    x.methods.items.append(method);
    qInfo().noquote() << QStringLiteral("XCP -> No Compu Method workaround applied!");
}

} // namespace

quint32 pageTransports(int interfaceKind)
{
    return interfaceKind == A2L_TARGET_CAN ? kFoundCcp | kFoundXcpOnCan : kFoundXcpOnUdp | kFoundXcpOnTcp;
}

void readInterfaceData(Extraction& x, const Node* group)
{
    if (group)
        x.statusText(QStringLiteral("Reading Interface data.."));
    x.protocolByteOrder = A2L_BYTE_ORDER_UNSPECIFIED;
    x.protocolByteOrderWord.clear();
    x.protocolByteOrderFrom.clear();
    x.unreadTpByteOrder.clear();
    x.predefinedDaqLists = false;
    x.stationAddressMissing = false;
    x.foundTransports = 0;
    x.transportWhere.clear();
    x.otherTransports.clear();
    if (!group)
        return;
    // Each page reads the interface data of the transports it supports; the others only count as offered.
    const quint32 page = pageTransports(x.interfaceKind);
    const Node* xcpRead = nullptr;
    quint32 xcpReadTransports = 0;
    const Node* ccpRead = nullptr;
    // A second description of the slave would replace the first one's ids and settings (and list every event
    // twice): it is left out.
    const auto leaveOut = [&](const Node* block, const Node* read, const char* slave) {
        x.warn(QStringLiteral("IF_DATA %1 at %2 is left out: the IF_DATA %3 at %4 is read, and a module describes "
                              "its %5 slave once")
                   .arg(quotedFileText(block->name), block->where(), quotedFileText(read->name), read->where(),
                        QLatin1String(slave)));
    };
    for (int i = 0; i < group->childCount(); ++i) {
        if (x.interrupted())
            return;
        const Node* block = group->child(i);
        if (!block)
            continue;
        const std::string_view name = view(block->name);
        if (name == "ASAP1B_CCP") {
            x.foundTransports |= kFoundCcp;
            if (!x.transportWhere.contains(kFoundCcp))
                x.transportWhere.insert(kFoundCcp, QStringLiteral("IF_DATA ASAP1B_CCP at ") + block->where());
            if (!(page & kFoundCcp))
                continue;
            if (ccpRead) {
                leaveOut(block, ccpRead, "CCP");
                continue;
            }
            ccpRead = block;
            readCcpBlock(x, block);
        } else if (name == "XCP" || isWord(block->name, "XCPPLUS")) {
            if (const auto* data = dynamic_cast<const IF_DATA*>(block))
                for (const PassedOverBlock& other : data->otherTransports())
                    x.otherTransports.append(QStringLiteral("%1 (line %2)").arg(other.word, other.location));
            const quint32 offered = transportsOf(x, block);
            x.foundTransports |= offered;
            if (!(offered & page))
                continue;
            if (xcpRead) {
                // A block that offers a transport of the page that the one read does not is no second
                // description: the file offers the page two transports, which the decision refuses.
                if (!(offered & page & ~xcpReadTransports))
                    leaveOut(block, xcpRead, "XCP");
                continue;
            }
            xcpRead = block;
            xcpReadTransports = offered & page;
            readXcpBlock(x, block, offered & page);
        }
        // The ODT size after every interface block, whatever its kind.
        if ((x.foundTransports & (kFoundXcpOnUdp | kFoundXcpOnTcp)) != (kFoundXcpOnUdp | kFoundXcpOnTcp))
            for (StreamingClass_A2L_DAQ* daq : x.daqs.items)
                daq->set_odt_size(std::min(daq->get_odt_size(), kOdtRoom));
    }
    addNoComputationMethod(x);
}

} // namespace a2limport
