#pragma once
// The shared state of one module extraction and its phases. A2L_FileLoader::fill_a2l_streaming_list creates
// the state, runs the phases in their fixed order and evaluates the state at the end; each phase appends to the
// state's lists and sets its flags and notes. Internal to the import (a2l/import/ only).
//
// Ownership: every record in the state's lists belongs to the state until the frame hands the list to the
// module; what is still in a list when the state is destroyed is deleted with it.
// One thread: the import's worker thread.
#include "streamingclass_a2l_module.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <string_view>

class A2L_FileLoader;
class Node;
class QThread;

namespace a2limport {

// Found-transport bits.
constexpr quint32 kFoundCcp = 0x02;
constexpr quint32 kFoundXcpOnCan = 0x04;
constexpr quint32 kFoundXcpOnUdp = 0x08;
constexpr quint32 kFoundXcpOnTcp = 0x10;
constexpr quint32 kFoundXcp = kFoundXcpOnCan | kFoundXcpOnUdp | kFoundXcpOnTcp;

// Limits of the array expansion: a larger array is skipped with a warning line, so that a hostile or broken
// MATRIX_DIM cannot make the import allocate without bound.
constexpr qint64 kMaxArrayElements = 65536;
constexpr qint64 kMaxMeasurementRecords = 1000000;

template <typename R>
class OwnedList {
public:
    OwnedList() = default;
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() { clear(); }

    void clear()
    {
        QList<R*> doomed;
        doomed.swap(items);
        qDeleteAll(doomed);
    }
    // Gives up the records: the caller owns them from then on.
    QList<R*> release()
    {
        QList<R*> out;
        out.swap(items);
        return out;
    }

    QList<R*> items;
};

struct Extraction {
    // Inputs.
    A2L_FileLoader* loader = nullptr; // progress signals
    QThread* thread = nullptr;        // interruption requests; null when nothing can interrupt
    int interfaceKind = 0;
    StreamingClass_A2L_Module* target = nullptr;
    // The module's UNIT blocks (the grouping node; null when there are none), for the units methods refer to.
    const Node* unitGroup = nullptr;
    QString* errorText = nullptr;
    QString* warningText = nullptr;

    OwnedList<StreamingClass_A2L_MEASUREMENT> measurements;
    OwnedList<StreamingClass_A2L_COMPU_METHOD> methods;
    OwnedList<StreamingClass_A2L_COMPU_TAB> tabs;
    OwnedList<StreamingClass_A2L_COMPU_VTAB> vtabs;
    OwnedList<StreamingClass_A2L_RASTER_EVENT> events;
    OwnedList<StreamingClass_A2L_DAQ> daqs;

    quint8 moduleByteOrder = A2L_BYTE_ORDER_UNSPECIFIED;
    quint8 protocolByteOrder = A2L_BYTE_ORDER_UNSPECIFIED;
    // The byte-order words as the file wrote them (MOD_COMMON's, the protocol layer's) when the import reads
    // them; empty when not given or not read.
    QString moduleByteOrderWord;
    QString protocolByteOrderWord;
    // A MOD_COMMON byte-order word the import does not read, named (byteOrderNotRead); the warning that names it
    // waits for the order the measurements get instead.
    QString unreadModuleByteOrder;
    quint32 foundTransports = 0;
    // Where the file offers each transport first ("XCP_ON_UDP_IP at line 12"), by its found-transport bit.
    QMap<quint32, QString> transportWhere;
    bool predefinedDaqLists = false;
    // The DAQ block whose mode is neither STATIC nor DYNAMIC, and its mode as written.
    QString predefinedWhere;
    QString predefinedMode;
    // MAX_DTO of the PROTOCOL_LAYER read, with where it stands; and the CAN_FD settings of the XCP_ON_CAN read.
    quint32 maxDto = 0;
    QString maxDtoWhere;
    bool canFd = false;
    QString canFdWhere;
    QString canFdSettings;
    bool stationAddressMissing = false;
    bool byteOrderMissing = false;
    bool noCompuMethod = false;
    bool unsure = false;
    QString unsureNotes;
    // What the extraction left out or changed of the file, for the user: the first ones, and how many.
    QStringList warnings;
    int warningCount = 0;
    // Notes of their own paragraph in the warning text: what was left out, with the names.
    QStringList notes;
    // The integers the verbal range tables were expanded to so far.
    qint64 expandedRangeValues = 0;
    // The slave CAN id of the XCP block being read (all 32 bits), 0 at the start of each XCP block.
    quint32 slaveCanId = 0;
    // The fixed CAN ids of DAQ lists (DAQ_LIST_CAN_ID ... FIXED) of the XCP block read: DAQ list number -> id.
    QMap<quint32, quint32> fixedDaqCanIds;
    // The DAQ_LIST blocks of the XCP block read, with the event each fixes (EVENT_FIXED), for the binding at the
    // end of the block.
    struct ReadDaqList {
        StreamingClass_A2L_DAQ* daq;
        bool fixed;
        quint32 event;
        QString where;
    };
    QList<ReadDaqList> readDaqLists;
    // Why the file cannot be used as it describes the slave (its DAQ lists, its addresses); empty when it can.
    QString refusal;
    // What the file says of each of its DAQ lists, for the checks that compare lists: its name there ("DAQ_LIST 3",
    // "QP_BLOB 3") with its line, and whether it gives the list's PIDs (its first PID and ODT count). A list that
    // goes is taken out; the lists made for a dynamic slave have none.
    struct DaqOrigin {
        QString name;
        QString where;
        bool pidsGiven;
    };
    QHash<const StreamingClass_A2L_DAQ*, DaqOrigin> daqOrigins;
    // MAX_DAQ of the STATIC DAQ block read, and where the block stands; -1 for any other DAQ block.
    qint64 staticMaxDaq = -1;
    QString daqWhere;
    // What the measurements without a byte order of their own are read in when MOD_COMMON gives none ("the byte
    // order 1 (high byte first) of the TP_BLOB (line 12)"); empty when nothing gives one. And a TP_BLOB byte
    // order the import does not read, said as such.
    QString protocolByteOrderFrom;
    QString unreadTpByteOrder;
    // The transports of the XCP data that the program does not take, with their lines ("XCP_ON_FLX (line 7)").
    QStringList otherTransports;
    // The measurements whose own unit (PHYS_UNIT) the file gives: the records of one block (from the first, count of
    // them, in the measurement list) with that unit.
    struct OwnUnit {
        int first;
        int count;
        QString unit;
    };
    QList<OwnUnit> ownUnits;

    StreamingClass_A2L_CFG& cfg() { return target->get_a2l_cfg(); }
    void addUnsureNote(const QString& line)
    {
        unsureNotes += line;
        unsure = true;
    }
    void warn(const QString& line)
    {
        if (warnings.size() < kMaxWarnings)
            warnings.append(line);
        ++warningCount;
    }
    static constexpr int kMaxWarnings = 100;
    bool interrupted() const;
    void statusText(const QString& text) const;
};

// "<where>: the byte order "<word>" is not one this program reads there" (or "<where> names no byte order"):
// how a byte-order word the import does not read is named, in warnings and notes alike.
QString byteOrderNotRead(const QString& where, const char* word);

// Names for a note: the first ten, in name order, and how many more there are.
QString someNames(QStringList names);

// The text of the named parameter of block's item itemName; null when the item or the parameter is missing.
// present, when given, tells whether the item is there.
const char* itemParameter(const Node* block, const QString& itemName, std::string_view parameter,
                          bool* present = nullptr);

// The phases, each on the MODULE block's group node (null: the phase does nothing).
void readMeasurements(Extraction& x, const Node* group);
void readComputationMethods(Extraction& x, const Node* group);
void readNumericTables(Extraction& x, const Node* group);
void readVerbalTables(Extraction& x, const Node* group);
void readVerbalRangeTables(Extraction& x, const Node* group);
// After the phases: each measurement with a unit of its own that differs from its method's gets a method of that
// unit ("<method> [<unit>]", the same conversion), so that it shows its own unit.
void giveMeasurementsTheirUnits(Extraction& x);
// The interface data: the CCP and XCP blocks under the IF_DATA group node that offer a transport of the page
// (the first XCP block of them; a later one is left out with a warning), with the end-of-block steps. The
// transports of the other blocks only count as offered.
void readInterfaceData(Extraction& x, const Node* group);
// The transports a page supports: CCP and XCP on CAN for a CAN channel, XCP on UDP and TCP for Ethernet.
quint32 pageTransports(int interfaceKind);

} // namespace a2limport
