// Every configuration record's blob reader, as the logger's typed records, .vkc files and raw-log heads reach
// them. The first byte picks the record, the rest is its blob. Each blob is read twice into the same record
// (the facade reads the logger's records into the records it already holds), then written and read back: a
// record that was read must write bytes that read back to the same record.
#include "fuzz_target.h"
#include "streaming_frame.h"
#include "streamingclass_a2l_module.h"
#include "streamingclass_cfg_can_filter.h"
#include "streamingclass_cfg_ethernet_hsfz.h"
#include "streamingclass_dbc_signal.h"
#include "terminalstruct.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QMap>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace {

// Round-trip check for the serialised form of the configuration records. The table kReaders pairs
// the name of each record type with an instance of exercise, which reads a blob, writes the record
// out and aborts when a second pass through reader and writer gives other bytes. The seed builder
// and the target share that table: the builder writes an entry's index as the first byte and the
// target turns the byte back into the entry. Seed blobs are looked up by the name in the table, so
// their keys have to match it exactly.
template <typename R>
std::unique_ptr<R> newRecord()
{
    // TerminalStruct is built from a name, the other records from nothing. A plain if would
    // compile both calls for each R and fail for a type that lacks one of the constructors.
    if constexpr (std::is_same_v<R, TerminalStruct>)
        return std::make_unique<R>(QStringLiteral("fuzz"));
    else
        return std::make_unique<R>();
}

// The stream's status is not passed on. After a truncated or malformed blob the caller goes on
// with whatever the record's operator>> left behind, and that state too has to survive being
// written and read.
template <typename R>
void readInto(const QByteArray& bytes, R& record)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    recordframe::prepareStream(stream);
    stream >> record;
}

// Compares bytes rather than fields, so a record type needs no operator==. The blob itself is not
// compared with what is written, because malformed input may give a record whose written form
// differs from it.
template <typename R>
void exercise(const char* name, const QByteArray& blob)
{
    const std::unique_ptr<R> record = newRecord<R>();
    readInto(blob, *record);
    readInto(blob, *record);
    const QByteArray written = recordframe::toBytes(*record);
    // A new record, since a field that the reader skips would keep its old value in a reused one
    // and the comparison would still succeed.
    const std::unique_ptr<R> again = newRecord<R>();
    readInto(written, *again);
    if (recordframe::toBytes(*again) != written) {
        std::fprintf(stderr, "config_records: %s does not read back what it wrote\n", name);
        std::abort();
    }
}

using Exercise = void (*)(const char*, const QByteArray&);
// The template parameter does not appear in the signature of exercise, so the instances for all
// record types fit one function pointer type.
struct Reader {
    const char* name;
    Exercise exercise;
};

#define VKD_RECORD(R)                                                                                                  \
    {                                                                                                                  \
#R, &exercise < R>                                                                                             \
    }
// The order is the corpus's: a seed's first byte is its record's index here. Append new records at the end.
const Reader kReaders[] = {
    VKD_RECORD(TerminalStruct),
    VKD_RECORD(StreamingClass_Cfg_CAN),
    VKD_RECORD(StreamingClass_Cfg_AGM),
    VKD_RECORD(StreamingClass_Cfg_GPS),
    VKD_RECORD(StreamingClass_Cfg_BytePair),
    VKD_RECORD(StreamingClass_Cfg_LogTrigger),
    VKD_RECORD(StreamingClass_Cfg_Event_Measurement),
    VKD_RECORD(StreamingClass_Cfg_RS485),
    VKD_RECORD(StreamingClass_Cfg_N5TAP),
    VKD_RECORD(StreamingClass_Cfg_EtherCAT),
    VKD_RECORD(StreamingClass_EtherCAT_Slave),
    VKD_RECORD(StreamingClass_EtherCAT_Signal),
    VKD_RECORD(StreamingClass_Cfg_Ethernet),
    VKD_RECORD(StreamingClass_Cfg_Ethernet_HSFZ),
    VKD_RECORD(StreamingClass_Cfg_CAN_Filter),
    VKD_RECORD(StreamingClass_DBC_Signal),
    VKD_RECORD(StreamingClass_A2L_Module),
    VKD_RECORD(StreamingClass_A2L_CFG),
    VKD_RECORD(StreamingClass_A2L_COMPU_METHOD),
    VKD_RECORD(StreamingClass_A2L_COMPU_TAB),
    VKD_RECORD(StreamingClass_A2L_COMPU_VTAB),
    VKD_RECORD(StreamingClass_A2L_COMPU_TAB_PAIR),
    VKD_RECORD(StreamingClass_A2L_COMPU_VTAB_PAIR),
    VKD_RECORD(StreamingClass_A2L_MEASUREMENT),
    VKD_RECORD(StreamingClass_A2L_DAQ),
    VKD_RECORD(StreamingClass_A2L_ODT),
    VKD_RECORD(StreamingClass_A2L_ODT_ELEMENT),
    VKD_RECORD(StreamingClass_A2L_RASTER_EVENT),
};
#undef VKD_RECORD

// The target takes the first byte modulo this count. With 28 entries, byte 2 and byte 30 both pick
// StreamingClass_Cfg_AGM. Appending an entry changes what bytes of 28 and above pick, while the
// indices in existing seeds keep their meaning.
constexpr int kReaderCount = int(sizeof(kReaders) / sizeof(kReaders[0]));

// The A2L records that the golden configuration does not hold, as the A2L import makes them.
void addA2lRecords(QMap<QString, QByteArray>& blobs)
{
    using recordframe::toBytes;
    StreamingClass_A2L_COMPU_METHOD method;
    method.name = QStringLiteral("CM_RAT");
    method.long_identifier = QStringLiteral("rational function");
    method.conversion_type = A2L_CONV_RAT_FUNC;
    method.unit = QStringLiteral("rpm");
    // In the ASAP2 form raw = (a*p*p + b*p + c) / (d*p*p + e*p + f), b = 4 and f = 1 alone give
    // raw = 4 * p, so raw 800 stands for 200 rpm.
    method.coeffs[1] = 4;
    method.coeffs[5] = 1;
    method.compu_tab_ref = QStringLiteral("TAB_GEAR");
    blobs.insert(QStringLiteral("StreamingClass_A2L_COMPU_METHOD"), toBytes(method));

    StreamingClass_A2L_COMPU_TAB tab;
    tab.name = QStringLiteral("TAB_TEMP");
    tab.number_value_pairs = 2;
    tab.pairs = {new StreamingClass_A2L_COMPU_TAB_PAIR{0, -40}, new StreamingClass_A2L_COMPU_TAB_PAIR{255, 215}};
    blobs.insert(QStringLiteral("StreamingClass_A2L_COMPU_TAB"), toBytes(tab));
    blobs.insert(QStringLiteral("StreamingClass_A2L_COMPU_TAB_PAIR"), toBytes(*tab.pairs[1]));

    StreamingClass_A2L_COMPU_VTAB vtab;
    vtab.name = QStringLiteral("TAB_GEAR");
    vtab.number_value_pairs = 2;
    vtab.pairs = {new StreamingClass_A2L_COMPU_VTAB_PAIR{0, QStringLiteral("Neutral")},
                  new StreamingClass_A2L_COMPU_VTAB_PAIR{1, QStringLiteral("First")}};
    blobs.insert(QStringLiteral("StreamingClass_A2L_COMPU_VTAB"), toBytes(vtab));
    blobs.insert(QStringLiteral("StreamingClass_A2L_COMPU_VTAB_PAIR"), toBytes(*vtab.pairs[1]));

    StreamingClass_A2L_ODT odt;
    odt.pid = 0x10;
    auto* element = new StreamingClass_A2L_ODT_ELEMENT;
    element->size = 2;
    element->address = 0x40001000;
    // Two names for one element, so that the seed carries a name list with more than one entry.
    element->names = QStringList{QStringLiteral("Engine.Speed"), QStringLiteral("Engine.Speed_Alias")};
    odt.set_elements({element});
    blobs.insert(QStringLiteral("StreamingClass_A2L_ODT"), toBytes(odt));
    blobs.insert(QStringLiteral("StreamingClass_A2L_ODT_ELEMENT"), toBytes(*element));
}

} // namespace

// Collects one blob per record name, then walks kReaders to emit them in table order. The fixture
// has to hold a slave with a signal and, in the first CAN channel, a filter, a DBC signal, a
// measurement, a DAQ list and a raster event, because the at(0) calls below rely on them.
VKD_FUZZ_SEEDS(config_records)
{
    using recordframe::toBytes;
    TerminalStruct cfg(QStringLiteral("seed"));
    const QByteArray file = vkdfuzz::fixture("config_populated.vkc");
    QDataStream fileStream(file);
    recordframe::prepareStream(fileStream);
    QByteArray root;
    // The file wraps the configuration in one serialised QByteArray. Unwrapping it gives the bare
    // blob that TerminalStruct reads, and the same bytes serve as that record's seed.
    fileStream >> root;
    readInto(root, cfg);

    // Each record as the golden configuration holds it.
    QMap<QString, QByteArray> blobs;
    const StreamingClass_Cfg_CAN& can = cfg.cfg_can[0];
    const StreamingClass_A2L_Module& module = can.a2l_module;
    const StreamingClass_EtherCAT_Slave& slave = *cfg.cfg_ethercat[0].slave_list.at(0);
    blobs.insert(QStringLiteral("TerminalStruct"), root);
    blobs.insert(QStringLiteral("StreamingClass_Cfg_CAN"), toBytes(can));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_AGM"), toBytes(cfg.cfg_agm));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_GPS"), toBytes(cfg.cfg_gps));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_BytePair"), toBytes(cfg.cfg_byte_pair));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_LogTrigger"), toBytes(cfg.cfg_log_trigger));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_Event_Measurement"), toBytes(cfg.cfg_event_measurement));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_RS485"), toBytes(cfg.cfg_rs485[1]));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_N5TAP"), toBytes(cfg.cfg_rs485[1].n5tap_cfg));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_EtherCAT"), toBytes(cfg.cfg_ethercat[0]));
    blobs.insert(QStringLiteral("StreamingClass_EtherCAT_Slave"), toBytes(slave));
    blobs.insert(QStringLiteral("StreamingClass_EtherCAT_Signal"), toBytes(*slave.signal_list.at(0)));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_Ethernet"), toBytes(cfg.cfg_ethernet));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_Ethernet_HSFZ"), toBytes(cfg.cfg_ethernet.get_hsfz_cfg()));
    blobs.insert(QStringLiteral("StreamingClass_Cfg_CAN_Filter"), toBytes(can.filters.at(0)));
    blobs.insert(QStringLiteral("StreamingClass_DBC_Signal"), toBytes(*can.dbc_signals.at(0)));
    blobs.insert(QStringLiteral("StreamingClass_A2L_Module"), toBytes(module));
    blobs.insert(QStringLiteral("StreamingClass_A2L_CFG"), toBytes(module.a2l_cfg));
    blobs.insert(QStringLiteral("StreamingClass_A2L_MEASUREMENT"), toBytes(*module.measurements.at(0)));
    blobs.insert(QStringLiteral("StreamingClass_A2L_DAQ"), toBytes(*module.a2l_cfg.daqs.at(0)));
    blobs.insert(QStringLiteral("StreamingClass_A2L_RASTER_EVENT"), toBytes(*module.a2l_cfg.raster_events.at(0)));
    addA2lRecords(blobs);

    vkdfuzz::Seeds seeds;
    for (int i = 0; i < kReaderCount; ++i) {
        const QString name = QLatin1String(kReaders[i].name);
        // A table entry without a blob stops the run here instead of leaving a record without a
        // seed. The reverse, a blob whose name is not in the table, goes unnoticed.
        if (!blobs.contains(name)) {
            std::fprintf(stderr, "config_records: no seed for %s\n", kReaders[i].name);
            std::abort();
        }
        // Index 2 gives the name 02_StreamingClass_Cfg_AGM and a blob behind a byte of value 2.
        // One byte can hold the index as long as the table has at most 256 entries.
        seeds.push_back({QStringLiteral("%1_%2").arg(i, 2, 10, QLatin1Char('0')).arg(name),
                         QByteArray(1, char(i)) + blobs.value(name)});
    }
    return seeds;
}

VKD_FUZZ_TARGET(config_records)
{
    vkdfuzz::quietMessages();
    vkdfuzz::Input in(data, size);
    const Reader& reader = kReaders[in.u8() % kReaderCount];
    reader.exercise(reader.name, in.rest());
    return 0;
}
