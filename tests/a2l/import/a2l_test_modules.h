#pragma once
// Hand-built A2L modules for the selection tests: measurements, computation methods, verbal tables, raster
// events, DAQ lists with ODTs and elements, and the four transports (CCP, XCP on CAN static and dynamic,
// XCP on UDP). Every record is owned by the module it was added to.
#include "streamingclass_a2l_module.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace a2ltest {

StreamingClass_A2L_MEASUREMENT* addMeasurement(StreamingClass_A2L_Module& module, const QString& name,
                                               quint8 dataType = A2L_UWORD, quint32 address = 0,
                                               const QString& conversion = QStringLiteral("lin"),
                                               const QString& longId = QString());
StreamingClass_A2L_COMPU_METHOD* addMethod(StreamingClass_A2L_Module& module, const QString& name, quint8 type,
                                           const QString& unit = QString(), const QString& tableRef = QString());
StreamingClass_A2L_COMPU_VTAB* addVerbalTable(StreamingClass_A2L_Module& module, const QString& name,
                                              const QList<QPair<qint32, QString>>& pairs);
StreamingClass_A2L_RASTER_EVENT* addEvent(StreamingClass_A2L_Module& module, quint8 channel, const QString& name,
                                          const QString& shortName);
// A DAQ list on event `channel`, period (1, rate), maxOdt ODTs of odtSize bytes.
StreamingClass_A2L_DAQ* addDaq(StreamingClass_A2L_Module& module, const QString& name, quint8 channel, quint16 maxOdt,
                               quint16 odtSize, qint32 canId = 0x100, quint8 firstPid = 0, qint32 rate = 10);
// An ODT holding one element per entry of `sizes`, each at `address` + position with the names given.
StreamingClass_A2L_ODT* addOdt(StreamingClass_A2L_DAQ& daq, const QList<int>& sizes = {},
                               const QList<QStringList>& names = {}, qint32 address = 0x1000);

enum class Transport { Ccp, XcpCanStatic, XcpCanDynamic, XcpUdp };
// Transport byte, DAQ mode bits and a method "lin" (linear, unit "km/h").
void setTransport(StreamingClass_A2L_Module& module, Transport t);

// A module of `transport` with the methods "lin" and the measurements A, B, C (UWORD at 0x100, 0x200, 0x300)
// and `daqs` DAQ lists named DAQ0.. on events 0.. ("10ms", "20ms", ...), each 8 ODTs of 7 bytes.
void buildModule(StreamingClass_A2L_Module& module, Transport transport, int daqs = 2);

// The text of an A2L file of a static XCP slave: one UBYTE measurement per DAQ list (m0, m1, ... at 0x100,
// 0x101, ...), two events (channel 0 of 10 ms, 1 of 100 ms) and the DAQ lists of the numbers given, each fixed
// to the event of its number modulo 2, with FIRST_PID 4 times its place. On CAN (XCP_ON_CAN, master 0x7E0,
// slave 0x7E8) with the DAQ_LIST_CAN_ID blocks given, else on UDP.
QByteArray staticXcpFile(const QList<int>& daqNumbers, bool can, const QByteArray& daqListCanIds = QByteArray());

} // namespace a2ltest
