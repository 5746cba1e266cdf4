#include "a2l_file_loader.h"

#include "a2l_blocks.h"
#include "a2l_extraction.h"
#include "a2l_import_text.h"
#include "a2l_items.h"
#include "a2l_lexer.h"
#include "a2l_target_interface.h"
#include "bitextract.h"
#include "item.h"
#include "latin1_key.h"
#include "node.h"
#include "work_project.h"

#include <QDebug>
#include <QDir>
#include <QSet>
#include <QThread>

#include <algorithm>

using namespace a2limport;

namespace {

const QString kInterruptedText = QStringLiteral("A2L import interrupted");

// How many of the parser's reports and of the warnings the texts for the user show.
constexpr int kShownReports = 10;

// "a2l file error" and why: the first reports of the parse, each with the line it names.
QString parseErrorText(const QStringList& reports)
{
    QString text = QStringLiteral("a2l file error");
    for (int i = 0; i < reports.size() && i < kShownReports; ++i)
        text += QLatin1String("\n\n") + reports[i];
    if (reports.size() > kShownReports)
        text += QStringLiteral("\n\n... and %1 more").arg(reports.size() - kShownReports);
    return text;
}

// Every module of a file that holds more than one, with its line.
QString modulesText(const QList<Node*>& modules)
{
    QStringList where;
    for (const Node* module : modules)
        where.append(QLatin1String("MODULE ") + quotedFileText(module->name) + QLatin1String(" at ") + module->where());
    return QStringLiteral("Only 1 Module per A2L supported\n") + where.join(QLatin1String(", "));
}

// Ascending by a key; records with equal keys keep their order.
template <typename R, typename Key>
void sortByKey(QList<R*>& list, Key key)
{
    std::stable_sort(list.begin(), list.end(), [&](const R* a, const R* b) { return key(a) < key(b); });
}

int bitCount(quint32 v)
{
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

void readModuleByteOrder(Extraction& x, const Node* modCommon)
{
    if (!modCommon)
        return;
    for (const Item* item : modCommon->optionalItems()) {
        if (!item || !isWord(item->name, "BYTE_ORDER"))
            continue;
        const char* word = item->parameterByName("ByteOrder");
        if (!word) {
            qWarning().noquote() << QStringLiteral("A2L -> ModCommon - without Byte Order specification.");
            continue;
        }
        const std::string_view w(word);
        if (w == "MSB_LAST" || w == "MSB_FIRST") {
            x.moduleByteOrder = w == "MSB_LAST" ? A2L_MSB_LAST : A2L_MSB_FIRST;
            x.moduleByteOrderWord = quotedFileText(trimmed(w));
        } else {
            x.unreadModuleByteOrder = byteOrderNotRead(QStringLiteral("MOD_COMMON (%1)").arg(modCommon->where()), word);
            qWarning().noquote() << QStringLiteral("A2L -> ModCommon - Set ByteOrder is unsure.. please check flags!");
            x.addUnsureNote(QStringLiteral("A2L -> ModCommon - Set ByteOrder is unsure.. please check flags! %1 \n")
                                .arg(x.unreadModuleByteOrder));
        }
    }
}

// The transports found, by name, in the order of their bits; with `where`, each with the block that offers it.
QString transportNames(quint32 found, const QMap<quint32, QString>* where = nullptr)
{
    static const std::pair<quint32, const char*> kNames[] = {{kFoundCcp, "CCP"},
                                                             {kFoundXcpOnCan, "XCP on CAN"},
                                                             {kFoundXcpOnUdp, "XCP on UDP"},
                                                             {kFoundXcpOnTcp, "XCP on TCP"}};
    QStringList names;
    for (const auto& name : kNames) {
        if (!(found & name.first))
            continue;
        QString text = QLatin1String(name.second);
        if (where && where->contains(name.first))
            text += QStringLiteral(" (%1)").arg(where->value(name.first));
        names.append(text);
    }
    return names.join(QLatin1String(", "));
}

// The byte order the measurements without one of their own are read with when MOD_COMMON gives none the
// import reads: the protocol layer's or the TP_BLOB's, or MSB_LAST (least significant byte first).
QString byteOrderTaken(const Extraction& x)
{
    return x.protocolByteOrderFrom.isEmpty() ? QStringLiteral("MSB_LAST") : x.protocolByteOrderFrom;
}

// On CCP the measurements without a byte order of their own, when MOD_COMMON gives none either, are read in the
// order of the slave's TP_BLOB: said, as XCP says it of the protocol layer's.
void noteCcpByteOrder(const Extraction& x, QString& warning)
{
    if (!x.byteOrderMissing || x.moduleByteOrder != A2L_BYTE_ORDER_UNSPECIFIED || !x.unreadModuleByteOrder.isEmpty())
        return;
    if (!x.protocolByteOrderFrom.isEmpty())
        warning += QStringLiteral("Some measurements give no byte order, nor does MOD_COMMON: they are read in %1.")
                       .arg(x.protocolByteOrderFrom);
    else if (!x.unreadTpByteOrder.isEmpty())
        warning += QStringLiteral("Some measurements give no byte order, nor does MOD_COMMON, and %1: they are read "
                                  "low byte first (MSB_LAST).")
                       .arg(x.unreadTpByteOrder);
}

// A file that offers only transports of XCP the program does not take says which.
QString otherTransportsText(const Extraction& x)
{
    if (x.otherTransports.isEmpty())
        return QString();
    return QStringLiteral(" It offers %1, which this program does not take.")
        .arg(x.otherTransports.join(QLatin1String(", ")));
}

// On XCP over Ethernet the unsure notes refuse nothing: a MOD_COMMON byte order that the protocol layer's
// contradicts is told in the warning text instead, with the one the measurements without their own byte order
// got. (A word that the import does not read has a warning of its own.)
void noteEthernetByteOrders(const Extraction& x, QString& warning)
{
    if (x.moduleByteOrderWord.isEmpty() || x.protocolByteOrderWord.isEmpty())
        return;
    const bool agree =
        (x.moduleByteOrder == A2L_MSB_LAST && x.protocolByteOrder == A2L_LITTLE_ENDIAN)
        || (x.moduleByteOrder == A2L_MSB_FIRST && x.protocolByteOrder == A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST);
    if (agree)
        return;
    warning += QStringLiteral("A2L -> ModCommon - Set ByteOrder is unsure.. please check flags! MOD_COMMON: %1, "
                              "PROTOCOL_LAYER: %2; %1 applied to the measurements without a byte order of their own.")
                   .arg(x.moduleByteOrderWord, x.protocolByteOrderWord);
}

// Which transport the configuration gets; texts go to the decision's error and warning texts.
void decideTransport(Extraction& x, QString& error, QString& warning)
{
    StreamingClass_A2L_CFG& cfg = x.cfg();
    const int kind = x.interfaceKind;
    // The page takes the transport it supports; the file's other transports belong to the other page.
    const quint32 fitting = x.foundTransports & pageTransports(kind);
    const quint32 found = fitting ? fitting : x.foundTransports;
    if (bitCount(fitting) >= 2) {
        error = QStringLiteral("Multiple Supported Interfaces Found: ") + transportNames(fitting, &x.transportWhere);
    } else if (!fitting && bitCount(found) >= 2) {
        // The other page would refuse the file for its several transports: it is not sent there.
        QString names = transportNames(found);
        const int last = names.lastIndexOf(QLatin1String(", "));
        names.replace(last, 2, QLatin1String(" and "));
        error = QStringLiteral("This file does not contain a valid %1 configuration: it supports %2, and the %3 "
                               "Interfaces take a file that offers one of them only.")
                    .arg(QLatin1String(kind == A2L_TARGET_CAN ? "CAN" : "Ethernet"), names,
                         QLatin1String(kind == A2L_TARGET_CAN ? "Ethernet" : "CAN"));
    } else if (found & kFoundXcpOnCan) {
        if (kind == A2L_TARGET_CAN) {
            cfg.set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
            cfg.daq_mode |= StreamingClass_A2L_CFG::kDaqModeXcp;
            if (x.byteOrderMissing)
                warning += QStringLiteral("Some Measurments didnt specify the byte order, the setting from the "
                                          "protocol layer was applied as a workaround!");
            if (x.predefinedDaqLists)
                error = QStringLiteral("Predefined DAQ Lists are not Supported. DAQ (%1): its mode %2 is neither "
                                       "STATIC nor DYNAMIC.")
                            .arg(x.predefinedWhere, x.predefinedMode.isEmpty() ? QStringLiteral("\"\"")
                                                                               : x.predefinedMode);
            if (x.unsure)
                error = QStringLiteral("The A2L File contains some new blocks, which we are unsure how to "
                                       "interpret.\nPlease contact your developer of trust with the file.\n")
                        + x.unsureNotes;
        } else {
            error = QStringLiteral("This file does not contain a valid Ethernet configuration but it supports "
                                   "CAN.\nPlease try to load it under the CAN Iterfaces!");
        }
    } else if (found == kFoundCcp) {
        if (kind == A2L_TARGET_CAN) {
            cfg.set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
            cfg.daq_mode &= quint8(~StreamingClass_A2L_CFG::kDaqModeXcp);
            noteCcpByteOrder(x, warning);
            if (x.stationAddressMissing)
                error = QStringLiteral("Unable to find CCP Station-Address.");
        } else {
            error = QStringLiteral("This file does support only CAN CCP.\nPlease try to load it under a CAN "
                                   "interface!");
        }
    } else if (found & kFoundXcpOnUdp) {
        if (kind == A2L_TARGET_ETHERNET) {
            cfg.set_transport(ACTIVE_A2L_IF_XCP_O_UDP);
            cfg.daq_mode |= StreamingClass_A2L_CFG::kDaqModeXcp;
            noteEthernetByteOrders(x, warning);
        } else {
            error = QStringLiteral("This file does not contain a valid CAN configuration but it supports UDP. \n "
                                   "Please try to load it under the Ethernet Interfaces!");
        }
    } else if (found & kFoundXcpOnTcp) {
        if (kind == A2L_TARGET_ETHERNET) {
            cfg.set_transport(ACTIVE_A2L_IF_XCP_O_TCP);
            cfg.daq_mode |= StreamingClass_A2L_CFG::kDaqModeXcp;
            noteEthernetByteOrders(x, warning);
        } else {
            error = QStringLiteral("This file does not contain a valid CAN configuration but it supports "
                                   "TCP.\nPlease try to load it under the Ethernet Interfaces!");
        }
    } else if (kind == A2L_TARGET_CAN) {
        error = QStringLiteral("No supported configuration found: the file has no CCP or XCP on CAN interface data.")
                + otherTransportsText(x);
    } else {
        error = QStringLiteral("No supported configuration found: the file has no XCP on Ethernet (UDP or TCP) "
                               "interface data.")
                + otherTransportsText(x);
    }
}

} // namespace

QString a2limport::byteOrderNotRead(const QString& where, const char* word)
{
    const std::string_view w = trimmed(view(word));
    if (w.empty())
        return where + QStringLiteral(" names no byte order");
    return QStringLiteral("%1: the byte order \"%2\" is not one this program reads there")
        .arg(where, quotedFileText(w));
}

QString a2limport::someNames(QStringList names)
{
    constexpr int kShownNames = 10;
    std::sort(names.begin(), names.end());
    QStringList shown;
    for (int i = 0; i < names.size() && i < kShownNames; ++i)
        shown.append(quotedText(names[i]));
    QString text = shown.join(QLatin1String(", "));
    if (names.size() > kShownNames)
        text += QStringLiteral(" and %1 more").arg(names.size() - kShownNames);
    return text;
}

namespace {

// The measurements of 64 bits, which every page removes after the import: an ODT entry of the logger holds at
// most 7 bytes.
QString sixtyFourBitNote(const QList<StreamingClass_A2L_MEASUREMENT*>& measurements)
{
    QStringList names;
    for (const StreamingClass_A2L_MEASUREMENT* m : measurements)
        if (m && a2lDataTypeSize(m->data_type, 1) > 7)
            names.append(m->name);
    if (names.isEmpty())
        return QString();
    return QStringLiteral("%1 measurement%2 of 64 bits (A_UINT64, A_INT64, FLOAT64_IEEE) %3 left out, as an ODT entry "
                          "of the logger holds at most 7 bytes: %4")
        .arg(names.size())
        .arg(QLatin1String(names.size() == 1 ? "" : "s"), QLatin1String(names.size() == 1 ? "is" : "are"),
             someNames(names));
}

// The CAN ids that XCP on CAN fixes for DAQ lists, by the number the slave knows the list by: a static slave's
// own numbers (which the configuration keeps), the place of a list made for a dynamic one.
void applyFixedDaqCanIds(Extraction& x)
{
    const bool dynamic = x.cfg().daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic;
    for (auto it = x.fixedDaqCanIds.cbegin(); it != x.fixedDaqCanIds.cend(); ++it) {
        StreamingClass_A2L_DAQ* list = nullptr;
        if (dynamic) {
            if (it.key() < quint32(x.daqs.items.size()))
                list = x.daqs.items[int(it.key())];
        } else {
            for (StreamingClass_A2L_DAQ* daq : qAsConst(x.daqs.items))
                if (daq->daq_number == it.key())
                    list = daq;
        }
        if (list) {
            list->can_id = qint32(it.value());
            continue;
        }
        const QString id = QString::number(it.value(), 16).toUpper();
        if (dynamic) {
            x.warn(QStringLiteral("DAQ_LIST_CAN_ID fixes the CAN id 0x%1 for DAQ list %2, which the import does not "
                                  "make (it makes %3): not used")
                       .arg(id, QString::number(it.key()), QString::number(x.daqs.items.size())));
            continue;
        }
        QStringList numbers;
        for (const StreamingClass_A2L_DAQ* daq : qAsConst(x.daqs.items))
            numbers.append(QString::number(daq->daq_number));
        x.warn(QStringLiteral("DAQ_LIST_CAN_ID fixes the CAN id 0x%1 for DAQ list %2, which the file does not "
                              "describe (DAQ_LIST %3): not used")
                   .arg(id, QString::number(it.key()),
                        numbers.isEmpty() ? QStringLiteral("none") : numbers.join(QLatin1String(", "))));
    }
}

// A static slave's lists that the file gives their PIDs (the first and the ODT count) must not share one on one CAN
// id: the logger tells the ODTs of such lists apart by nothing else. The first such pair refuses the file.
void refuseSharedPids(Extraction& x)
{
    if ((x.cfg().daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic) && (x.foundTransports & kFoundXcp))
        return;
    const QList<StreamingClass_A2L_DAQ*>& lists = x.daqs.items;
    for (int i = 0; i < lists.size() && x.refusal.isEmpty(); ++i) {
        const auto a = x.daqOrigins.constFind(lists[i]);
        if (a == x.daqOrigins.cend() || !a->pidsGiven || lists[i]->max_odt == 0)
            continue;
        for (int j = i + 1; j < lists.size() && x.refusal.isEmpty(); ++j) {
            const auto b = x.daqOrigins.constFind(lists[j]);
            if (b == x.daqOrigins.cend() || !b->pidsGiven || lists[j]->max_odt == 0
                || lists[i]->can_id != lists[j]->can_id)
                continue;
            const int first = std::max(lists[i]->first_pid, lists[j]->first_pid);
            const int last =
                std::min(lists[i]->first_pid + lists[i]->max_odt, lists[j]->first_pid + lists[j]->max_odt) - 1;
            if (first > last)
                continue;
            const QString id = lists[i]->can_id == 0
                                   ? QString()
                                   : QStringLiteral(" on the CAN id 0x%1")
                                         .arg(QString::number(quint32(lists[i]->can_id), 16).toUpper());
            x.refusal =
                QStringLiteral("%1 (%2) and %3 (%4) share the PIDs %5 to %6%7: the logger cannot tell "
                               "their ODTs apart.")
                    .arg(a->name, a->where, b->name, b->where, QString::number(first), QString::number(last), id);
        }
    }
}

// The INSTANCE blocks (ASAP2 1.7) that the parser passed over: their measurements are not offered.
void warnOfInstances(Extraction& x, const Node* module)
{
    const auto* m = dynamic_cast<const MODULE*>(module);
    const int n = m ? m->instanceCount() : 0;
    if (n == 0)
        return;
    const QString name = quotedFileText(module->name);
    const QString& line = m->firstInstanceLine();
    x.warn(n == 1 ? QStringLiteral("MODULE %1 holds 1 INSTANCE block (ASAP2 1.7, at line %2), which this program "
                                   "does not read: the measurements it makes are not offered")
                        .arg(name, line)
                  : QStringLiteral("MODULE %1 holds %2 INSTANCE blocks (ASAP2 1.7, the first at line %3), which this "
                                   "program does not read: the measurements they make are not offered")
                        .arg(name, QString::number(n), line));
}

} // namespace

bool a2limport::Extraction::interrupted() const
{
    return thread && thread->isInterruptionRequested();
}

const char* a2limport::itemParameter(const Node* block, const QString& itemName, std::string_view parameter,
                                     bool* present)
{
    const Item* item = block->getItem(itemName);
    if (present)
        *present = item != nullptr;
    return item ? item->parameterByName(parameter) : nullptr;
}

void a2limport::Extraction::statusText(const QString& text) const
{
    if (loader)
        emit loader->someStatusText(text);
}

A2L_FileLoader::A2L_FileLoader() : QObject(nullptr) {}

void A2L_FileLoader::setTarget(const QString& filePath, int interfaceKind, StreamingClass_A2L_Module* target)
{
    m_filePath = filePath;
    m_interfaceKind = interfaceKind;
    m_target = target;
}

QString A2L_FileLoader::shownFileName(const QString& filePath)
{
    const QStringList parts = filePath.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    return parts.size() < 2 ? filePath : parts.last();
}

void A2L_FileLoader::load_a2l_file()
{
    m_errorText.clear();
    m_warningText.clear();
    {
        WorkProject project(m_filePath, QString());
        project.parse();
        const A2LFILE* root = dynamic_cast<const A2LFILE*>(project.root());
        const FileEncoding encoding(root && root->lexer && root->lexer->isUtf8());
        if (!project.isOk() || !root) {
            qWarning().noquote() << QStringLiteral("A2LFILE ERROR! %1 could not be read.")
                                        .arg(QDir::toNativeSeparators(m_filePath));
            m_errorText = parseErrorText(project.messages());
        } else if (QThread::currentThread()->isInterruptionRequested()) {
            m_errorText = kInterruptedText;
        } else {
            const PROJECT* projectBlock = root->getProject();
            const Node* group = projectBlock ? projectBlock->getNode(QStringLiteral("MODULE")) : nullptr;
            const QList<Node*> modules = group ? projectBlock->getModules() : QList<Node*>();
            if (modules.isEmpty()) {
                m_errorText = QStringLiteral("No MODULE found");
            } else if (modules.size() > 1) {
                m_errorText = modulesText(modules);
            } else if (m_target) {
                m_target->a2l_file_name = shownFileName(m_filePath);
                m_parserWarnings = project.warnings();
                m_parserWarningCount = project.warningCount();
                fill_a2l_streaming_list(modules.first());
            }
        }
    }
    m_parserWarnings.clear();
    m_parserWarningCount = 0;
    emit errorAndWarningStatus(m_errorText, m_warningText);
    emit loadFinished(m_errorText.isEmpty());
}

void A2L_FileLoader::appendWarnings(const QStringList& importWarnings, int importWarningCount)
{
    const QStringList all = m_parserWarnings + importWarnings;
    const int count = m_parserWarningCount + importWarningCount;
    if (count == 0)
        return;
    QString text = all.mid(0, kShownReports).join(QLatin1Char('\n'));
    if (count > kShownReports)
        text += QStringLiteral("\n... and %1 more").arg(count - kShownReports);
    if (!m_warningText.isEmpty())
        m_warningText += QLatin1String("\r\n\r\n");
    m_warningText += text;
}

void A2L_FileLoader::fill_a2l_streaming_list(Node* module)
{
    if (!m_target || !module)
        return;
    // 1. Prologue. The texts of the tree are in the file's encoding.
    const FileEncoding encoding(module->lexer && module->lexer->isUtf8());
    const QString keptName = m_target->a2l_file_name;
    m_target->clear();
    m_target->a2l_file_name = keptName + QStringLiteral(" - ") + fileText(module->name);

    Extraction x;
    x.loader = this;
    x.thread = QThread::currentThread();
    x.interfaceKind = m_interfaceKind;
    x.target = m_target;
    x.errorText = &m_errorText;
    x.warningText = &m_warningText;

    const Node* measurementGroup = module->getNode(QStringLiteral("MEASUREMENT"));
    const Node* methodGroup = module->getNode(QStringLiteral("COMPU_METHOD"));
    const Node* tabGroup = module->getNode(QStringLiteral("COMPU_TAB"));
    const Node* vtabGroup = module->getNode(QStringLiteral("COMPU_VTAB"));
    const Node* interfaceGroup = module->getNode(QStringLiteral("IF_DATA"));
    const Node* vtabRangeGroup = module->getNode(QStringLiteral("COMPU_VTAB_RANGE"));
    x.unitGroup = module->getNode(QStringLiteral("UNIT"));
    readModuleByteOrder(x, module->getNode(QStringLiteral("MOD_COMMON")));
    warnOfInstances(x, module);

    // 2. to 7. The phases, with a look at interruption requests between them.
    using Phase = void (*)(Extraction&, const Node*);
    const std::pair<Phase, const Node*> phases[] = {
        {readMeasurements, measurementGroup},    {readComputationMethods, methodGroup},
        {readNumericTables, tabGroup},           {readVerbalTables, vtabGroup},
        {readVerbalRangeTables, vtabRangeGroup}, {readInterfaceData, interfaceGroup},
    };
    for (const auto& phase : phases) {
        if (x.interrupted())
            break;
        phase.first(x, phase.second);
    }
    if (!x.interrupted())
        giveMeasurementsTheirUnits(x);
    if (x.interrupted()) {
        m_errorText = kInterruptedText;
    } else {
        StreamingClass_A2L_CFG& cfg = x.cfg();
        // 8. and 9. Events and DAQ lists by channel.
        x.statusText(QStringLiteral("Sorting Event List.."));
        if (!x.events.items.isEmpty()) {
            sortByKey(x.events.items, [](const StreamingClass_A2L_RASTER_EVENT* e) { return e->channel; });
            cfg.set_raster_events(x.events.release());
        }
        x.statusText(QStringLiteral("Sorting DAQs.."));
        if (!x.daqs.items.isEmpty()) {
            // The lists of a file by their numbers (the numbers the slave knows them by), the others (CCP
            // sources, the lists made for a dynamic slave, numbered 0) by their event channels.
            sortByKey(x.daqs.items,
                      [](const StreamingClass_A2L_DAQ* d) { return (quint32(d->daq_number) << 8) | d->event_channel; });
            applyFixedDaqCanIds(x);
            refuseSharedPids(x);
            cfg.set_daqs(x.daqs.release());
        }

        // 10. Byte orders the file left open.
        x.statusText(QStringLiteral("Updating Measurements.."));
        quint8 fill = x.moduleByteOrder != A2L_BYTE_ORDER_UNSPECIFIED ? x.moduleByteOrder : x.protocolByteOrder;
        if (fill == A2L_BYTE_ORDER_UNSPECIFIED)
            qWarning().noquote() << QStringLiteral(
                "Measurement byte order cant be completed based on Common Mode or Interface Data..");
        for (StreamingClass_A2L_MEASUREMENT* m : x.measurements.items)
            if (m->byte_order == A2L_BYTE_ORDER_UNSPECIFIED)
                m->byte_order = fill;
        if (!x.unreadModuleByteOrder.isEmpty())
            x.warn(x.unreadModuleByteOrder + QStringLiteral("; %1 is taken instead").arg(byteOrderTaken(x)));

        // 11. Hand-over.
        m_target->set_measurements(x.measurements.release());
        m_target->set_compu_methods(x.methods.release());
        m_target->set_compu_tabs(x.tabs.release());
        m_target->set_compu_vtabs(x.vtabs.release());

        // 12. and 13. Transport decision.
        QString decisionError;
        QString decisionWarning;
        decideTransport(x, decisionError, decisionWarning);
        if (decisionError.isEmpty())
            decisionError = x.refusal;
        if (!decisionWarning.isEmpty())
            m_warningText += decisionWarning;
        if (!decisionError.isEmpty()) {
            m_errorText = decisionError;
        } else {
            // 14. Validity checks. Measurements of several data types at one address are the members of a union:
            // each is measured as it is, so they refuse nothing.
            if (x.interrupted()) {
                m_errorText = kInterruptedText;
            } else {
                x.statusText(QStringLiteral("Checking Compu Method <-> Measurement validity."));
                if (!m_target->has_all_compu_references()) {
                    x.statusText(QStringLiteral("Removing signals with missing compu methods."));
                    QSet<QString> before;
                    for (const StreamingClass_A2L_MEASUREMENT* m : m_target->measurements)
                        before.insert(m->name);
                    const int removed = m_target->purge_measurements_with_missing_computation_methods();
                    for (const StreamingClass_A2L_MEASUREMENT* m : m_target->measurements)
                        before.remove(m->name);
                    m_warningText += QStringLiteral("\r\n\r\nComputation-Method missing, removed %1 signals: %2")
                                         .arg(removed)
                                         .arg(someNames(before.values()));
                }
                const QString wide = sixtyFourBitNote(m_target->measurements);
                if (!wide.isEmpty())
                    x.notes.append(wide);
                for (const QString& note : qAsConst(x.notes))
                    m_warningText += QLatin1String("\r\n\r\n") + note;
            }
        }
    }

    appendWarnings(x.warnings, x.warningCount);

    // 15. An error leaves an empty module.
    if (!m_errorText.isEmpty()) {
        qWarning().noquote() << QStringLiteral("!! fill_a2l_streaming_list() -> LAST ERROR WAS NOT EMPTY: ")
                                    + m_errorText;
        m_target->clear();
    }
}
