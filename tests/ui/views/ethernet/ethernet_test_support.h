#pragma once
// What the Ethernet page's tests share: tunnelled messages and info-record entries as the facade hands them over,
// sniffed frames, and the dialogs an A2L import opens.
#include "dialog_a2l_loadselector.h"
#include "dialogdaqassstratsel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class ETH_Frame_Class;
class StreamingClass_A2L_Module;
class TunnelingMsg;
namespace PcapSniffing {
class PcapNfoContainerPacket;
}

namespace ethtest {

// The page's visible dialog of that class (after the deferred deletions); null when none is shown.
template <typename D>
D* shown(QObject* parent)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (D* d : parent->findChildren<D*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// The selection of an import, opened as the user does it: "Next" on the strategy question shown. Null when either
// dialog is not shown.
inline Dialog_A2L_Loadselector* selectionAfterStrategy(QObject* page)
{
    auto* strategy = shown<DialogDaqAssStratSel>(page);
    if (!strategy)
        return nullptr;
    strategy->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
    return shown<Dialog_A2L_Loadselector>(page);
}

// A tunnelled message as the live-data decoding makes it (CAN for channels 0-3, LIN for 4-6; any other channel:
// a bare message of the CAN layout).
TunnelingMsg* message(uint64_t timestamp, int8_t channel, uint8_t direction, uint32_t id, const QByteArray& data);

// An entry as the facade hands it over: the live-data frame of type 0x0D with the info record, in a block from
// malloc() four bytes longer than the frame. The receiver frees it.
struct Entry {
    uint8_t* block;
    uint32_t length;
};
Entry entry(uint8_t subtype, const QByteArray& infoRecord);
Entry tunnelingStatus(uint8_t runState, uint8_t actState);
Entry tunnelingGeneric(const QByteArray& text);
Entry snifferStatus(uint8_t state, uint64_t captured);
Entry snifferError(uint8_t code);
Entry snifferPacket(const QByteArray& frame);

// A packet record holding `frame` as its captured bytes.
PcapSniffing::PcapNfoContainerPacket* packet(const QByteArray& frame);

// Ethernet frames: an IPv4 frame with the given protocol, IPv4 source and transport bytes (header and payload),
// padded with zeros to `size`; an ARP frame of 60 bytes.
QByteArray ipv4Frame(uint8_t protocol, uint32_t source, const QByteArray& transport, int size = 0);
QByteArray arpFrame();

// An XCP on UDP module as an import and a selection leave it: the linear method "lin" (2x + 1) and the UBYTE
// measurements M0 to M3, each ticked for recording and live values, packed by one DAQ list whose first ODT
// (PID 0) carries M0 to M3 in this order.
void xcpModule(StreamingClass_A2L_Module& module, const QString& fileName = QStringLiteral("engine.a2l"));
// An XCP data transfer object of that module: PID 0 and the raw values of M0 to M3.
QByteArray xcpDto(uint8_t m0, uint8_t m1, uint8_t m2, uint8_t m3);
// An Ethernet frame as the facade hands it over, holding `bytes`.
ETH_Frame_Class* ethFrame(const QByteArray& bytes);

// The module's measurement names in list order.
QStringList measurementNames(const StreamingClass_A2L_Module& module);

} // namespace ethtest
