#pragma once
// The whole configuration of one logger, one record per interface, streamed as one record blob (format
// version 6). The same blob is the payload of configuration record type 3, the content of a .vkc file
// (with a checksum) and the head of every raw log file.
//
// One owner, one thread at a time: the logger facade's working configuration "MASTER - Local" on the GUI
// thread, or a configuration rebuilt from a raw log's head in a conversion worker. Not copyable; copy a
// configuration through its blob.
#include "streamingclass_cfg_agm.h"
#include "streamingclass_cfg_can.h"
#include "streamingclass_cfg_ethercat.h"
#include "streamingclass_cfg_ethernet.h"
#include "streamingclass_cfg_event_measurement.h"
#include "streamingclass_cfg_gps.h"
#include "streamingclass_cfg_logtrigger.h"
#include "streamingclass_cfg_rs485.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>

#include <array>

class TerminalStruct {
public:
    static constexpr quint32 kFormatVersion = 6;

    explicit TerminalStruct(const QString& name);
    ~TerminalStruct();
    TerminalStruct(const TerminalStruct&) = delete;
    TerminalStruct& operator=(const TerminalStruct&) = delete;

    // Saves a .vkc file: the root blob wrapped once more as a byte array, then its checksum. The file is
    // replaced only when every byte reached the disk; false when it could not be written.
    static bool write_to_file(const QString& fileName, const TerminalStruct& cfg);
    // Reads a .vkc file into cfg. True only when the file opened, its checksum matched and it holds a
    // configuration (a root blob of version 0 or an empty one is no configuration); cfg is changed only then.
    static bool read_from_file(const QString& fileName, TerminalStruct& cfg);

    // The checksum of a .vkc file over the root blob's bytes: their sum as signed 8-bit values in a
    // wrapping 32-bit integer; a sum of 0 counts as 1.
    static qint32 checksum(const QByteArray& bytes);
    // The bytes of a .vkc file for cfg, as write_to_file stores them.
    static QByteArray file_bytes(const TerminalStruct& cfg);

    // The head of a raw log file: u32 little-endian H, then H bytes holding the configuration as a .vkc
    // file holds it. The log entries follow.
    static QByteArray raw_log_head(const TerminalStruct& cfg);
    // The H bytes of a raw log's head; empty when the file does not open, is shorter than 4 bytes, or
    // 4 + H does not fit in it.
    static QByteArray read_raw_log_block(const QString& fileName);
    // A record of the configuration, to say what a damaged head cost.
    struct RecordId {
        enum Kind : quint8 { Can, Agm, Gps, BytePair, LogTrigger, EventMeasurement, Rs485, EtherCat, Ethernet };
        Kind kind;
        int index; // channel, port or master; 0 where the configuration has one record of the kind
        // "CAN 0", "AGM", "GPS", "the byte pair", "the log trigger", "the event name", "RS485 2", "EtherCAT 0",
        // "Ethernet".
        QString name() const;
        bool operator==(const RecordId& o) const { return kind == o.kind && index == o.index; }
    };
    // What reading a raw log's head record by record found: records whose length was damaged and that were read
    // whole up to where the records after them, read from their own lengths, show that they end (repaired), and
    // records read in part or not at all (damaged; what was not read keeps a new configuration's values).
    struct HeadDamage {
        QList<RecordId> repaired;
        QList<RecordId> damaged;
    };

    // Reads the configuration from such a block (anything after its leading byte array, a checksum for
    // instance, is ignored). False, with cfg unchanged, when the block holds no configuration. With `damage`,
    // the records are read one by one, so that a damaged one costs no more than itself, and what the head
    // cost is said there (a configuration newer than this program reads is read as a whole).
    static bool read_from_raw_log_block(const QByteArray& block, TerminalStruct& cfg, HeadDamage* damage = nullptr);

    // The format version of the configuration last read into this object (6 after construction); kept
    // as read, also above 6, so that a raw-log conversion can refuse a newer configuration.
    quint32 version = kFormatVersion;
    std::array<StreamingClass_Cfg_CAN, 12> cfg_can; // channel n: record type 20 + n
    StreamingClass_Cfg_AGM cfg_agm;
    StreamingClass_Cfg_GPS cfg_gps;
    StreamingClass_Cfg_BytePair cfg_byte_pair;
    StreamingClass_Cfg_LogTrigger cfg_log_trigger;
    StreamingClass_Cfg_Event_Measurement cfg_event_measurement;
    std::array<StreamingClass_Cfg_RS485, 10> cfg_rs485;      // port n: record type 50 + n
    std::array<StreamingClass_Cfg_EtherCAT, 8> cfg_ethercat; // master n: record type 70 + n
    StreamingClass_Cfg_Ethernet cfg_ethernet;                // record type 80
    const QString name;                                      // not streamed
};

QDataStream& operator<<(QDataStream& out, const TerminalStruct& cfg);
// Reads a root blob of any version; what the version does not carry is reset. Never touches the name.
QDataStream& operator>>(QDataStream& in, TerminalStruct& cfg);
