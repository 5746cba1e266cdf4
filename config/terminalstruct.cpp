/*
 * Turns a whole logger configuration into bytes and back, for configuration files and for the
 * heads of raw logs. Both forms wrap the same root blob: a big-endian length, a version, then the
 * records in a fixed order. Writing goes through operator<<, rootBlob and file_bytes, and a raw
 * log head adds a length in front. Reading unwraps the blob, checks it with holdsConfiguration and
 * only then touches the target. The version decides in membersOf which records are read, and
 * resetMembersMissingFrom gives the others their default values, so the version limits in these
 * two must stay in step.
 */
#include "terminalstruct.h"

#include "streaming_frame.h"
#include "terminalstruct_records.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

QByteArray rootBlob(const TerminalStruct& cfg)
{
    QByteArray blob;
    QBuffer buffer(&blob);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    recordframe::prepareStream(stream);
    stream << cfg;
    buffer.close();
    return blob;
}

// A root blob whose body is missing, cut short or starts with version 0 holds no configuration: reading
// it would only zero the first members and reset the rest.
bool holdsConfiguration(const QByteArray& rootBlob)
{
    // Four bytes of length and four of version are the least a blob can have. The length counts
    // the version but not itself, so a blob of 8 bytes must give exactly 4.
    if (rootBlob.size() < 8)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(rootBlob.constData());
    const quint32 bodyLength = qFromBigEndian<quint32>(p);
    if (bodyLength < 4 || bodyLength > quint32(rootBlob.size() - 4))
        return false;
    return qFromBigEndian<qint32>(p + 4) != 0;
}

void readRoot(const QByteArray& rootBlob, TerminalStruct& cfg)
{
    // QBuffer takes a pointer to a non-const array, hence the local copy, which shares its data
    // with rootBlob.
    QByteArray bytes = rootBlob;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    recordframe::prepareStream(stream);
    stream >> cfg;
    buffer.close();
}

} // namespace

TerminalStruct::TerminalStruct(const QString& name) : name(name)
{
    qDebug().noquote() << QStringLiteral("TerminalStruct %1 created.").arg(name);
}

TerminalStruct::~TerminalStruct()
{
    qDebug().noquote() << QStringLiteral("TerminalStruct %1 is going to be destroyed.").arg(name);
}

qint32 TerminalStruct::checksum(const QByteArray& bytes)
{
    quint32 sum = 0; // unsigned so that the wrap is defined
    // Each byte is sign-extended before it is added: 0xFF counts as -1, so the bytes 0xFF 0x01 sum
    // to 0 and give 1. An empty array gives 1 too.
    for (char c : bytes)
        sum += quint32(qint32(qint8(c)));
    return sum == 0 ? 1 : qint32(sum);
}

QByteArray TerminalStruct::file_bytes(const TerminalStruct& cfg)
{
    const QByteArray blob = rootBlob(cfg);
    QByteArray file;
    QDataStream stream(&file, QIODevice::WriteOnly);
    recordframe::prepareStream(stream);
    // Streaming a QByteArray puts its own length in front, so a root blob of 100 bytes, which
    // already begins with a length, becomes a file of 4 + 100 + 4 = 108 bytes.
    stream << blob << checksum(blob);
    return file;
}

bool TerminalStruct::write_to_file(const QString& fileName, const TerminalStruct& cfg)
{
    const QByteArray file = file_bytes(cfg);
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile writes to a temporary file until commit, so a short write, on a full disk for
    // instance, leaves an existing file as it was.
    if (out.write(file) != file.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool TerminalStruct::read_from_file(const QString& fileName, TerminalStruct& cfg)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    recordframe::prepareStream(stream);
    QByteArray blob;
    // checksum never returns 0, so when the file ends before the stored checksum, this 0 stays and
    // the comparison fails.
    qint32 stored = 0;
    recordframe::readBytes(stream, blob);
    stream >> stored;
    file.close();

    const qint32 computed = checksum(blob);
    if (computed != stored) {
        qDebug() << "TerminalStruct::read_from_file: Checksum ERROR" << quint32(computed) << quint32(stored);
        return false;
    }
    qDebug() << "TerminalStruct::read_from_file: Checksum matches" << quint32(computed) << quint32(stored);
    // A matching checksum only shows that the bytes are as written; an empty blob with checksum 1
    // would pass it, so the content is tested separately before cfg is changed.
    if (!holdsConfiguration(blob)) {
        qWarning() << "TerminalStruct::read_from_file: no configuration in" << fileName;
        return false;
    }
    readRoot(blob, cfg);
    return true;
}

QByteArray TerminalStruct::raw_log_head(const TerminalStruct& cfg)
{
    const QByteArray block = file_bytes(cfg);
    QByteArray head(4, '\0');
    // This length is little-endian, unlike the lengths inside the block, and does not count its
    // own four bytes.
    qToLittleEndian<quint32>(quint32(block.size()), reinterpret_cast<uchar*>(head.data()));
    return head + block;
}

QByteArray TerminalStruct::read_raw_log_block(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    uchar lengthBytes[4];
    if (file.read(reinterpret_cast<char*>(lengthBytes), 4) != 4)
        return QByteArray();
    // Held in 64 bits so that adding 4 to a length near the 32-bit limit cannot wrap and slip past
    // the size test.
    const qint64 length = qFromLittleEndian<quint32>(lengthBytes);
    if (length + 4 > file.size())
        return QByteArray();
    QByteArray block = file.read(length);
    if (block.size() != length)
        return QByteArray();
    return block;
}

bool TerminalStruct::read_from_raw_log_block(const QByteArray& block, TerminalStruct& cfg, HeadDamage* damage)
{
    QByteArray bytes = block;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    recordframe::prepareStream(stream);
    QByteArray blob;
    recordframe::readBytes(stream, blob);
    buffer.close();
    if (!holdsConfiguration(blob))
        return false;
    // A newer configuration holds records this program does not know: it is refused later, and is read as a whole.
    const quint32 version = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(blob.constData()) + 4);
    // holdsConfiguration has made sure that the eight bytes up to the end of the version exist.
    // The comparison is unsigned, so a version with the top bit set counts as newer and goes to
    // readRoot.
    if (damage && version <= kFormatVersion)
        terminalrecords::readRootRecordByRecord(blob, cfg, *damage);
    else
        readRoot(blob, cfg);
    return true;
}

QString TerminalStruct::RecordId::name() const
{
    // There is no default case, so compilers can warn when a new Kind is not handled; a value
    // outside the enum gives an empty string.
    switch (kind) {
    case Can:
        return QStringLiteral("CAN %1").arg(index);
    case Agm:
        return QStringLiteral("AGM");
    case Gps:
        return QStringLiteral("GPS");
    case BytePair:
        return QStringLiteral("the byte pair");
    case LogTrigger:
        return QStringLiteral("the log trigger");
    case EventMeasurement:
        return QStringLiteral("the event name");
    case Rs485:
        return QStringLiteral("RS485 %1").arg(index);
    case EtherCat:
        return QStringLiteral("EtherCAT %1").arg(index);
    case Ethernet:
        return QStringLiteral("Ethernet");
    }
    return QString();
}

namespace terminalrecords {

// The log trigger keeps its two signals.
void resetMembersMissingFrom(quint32 version, TerminalStruct& cfg)
{
    if (version < 2)
        cfg.cfg_log_trigger.reset_settings();
    if (version < 3) {
        cfg.cfg_event_measurement.event_measurement_name = QStringLiteral("");
        cfg.cfg_event_measurement.aux_supply_control = 0;
    }
    if (version < 4) {
        // A port cannot be copied, so it is reset member by member instead of being assigned a new
        // one. These values must match the initializers in the class.
        for (StreamingClass_Cfg_RS485& port : cfg.cfg_rs485) {
            port.n5tap_cfg = StreamingClass_Cfg_N5TAP();
            port.clear_ted_infos();
            port.supply_out_enabled = 0;
            port.voltage_lvl = 5500;
        }
    }
    if (version < 5) {
        for (StreamingClass_Cfg_EtherCAT& master : cfg.cfg_ethercat) {
            master.enabled = 0;
            master.sample_rate = 100;
            master.clear_slaves();
        }
    }
    if (version < 6)
        cfg.cfg_ethernet.reset();
}

std::vector<Member> membersOf(TerminalStruct& cfg, quint32 version)
{
    using Id = TerminalStruct::RecordId;
    // The order must be that of operator<<, because a record's place in the stream is all that
    // says which one it is. Version 1 gives 12 + 3 = 15 members, version 4 gives 27 and version 6
    // gives 36. Nothing is read until a member's read is called, and the lambdas hold a reference
    // to cfg, so the list must not outlive it.
    std::vector<Member> members;
    for (int i = 0; i < int(cfg.cfg_can.size()); ++i)
        members.push_back({{Id::Can, i}, [&cfg, i](QDataStream& s) { s >> cfg.cfg_can[size_t(i)]; }});
    members.push_back({{Id::Agm, 0}, [&cfg](QDataStream& s) { s >> cfg.cfg_agm; }});
    members.push_back({{Id::Gps, 0}, [&cfg](QDataStream& s) { s >> cfg.cfg_gps; }});
    members.push_back({{Id::BytePair, 0}, [&cfg](QDataStream& s) { s >> cfg.cfg_byte_pair; }});
    if (version >= 2)
        members.push_back({{Id::LogTrigger, 0}, [&cfg](QDataStream& s) { s >> cfg.cfg_log_trigger; }});
    if (version >= 3)
        members.push_back({{Id::EventMeasurement, 0}, [&cfg](QDataStream& s) { s >> cfg.cfg_event_measurement; }});
    if (version >= 4) {
        for (int i = 0; i < int(cfg.cfg_rs485.size()); ++i)
            members.push_back({{Id::Rs485, i}, [&cfg, i](QDataStream& s) { s >> cfg.cfg_rs485[size_t(i)]; }});
    }
    if (version >= 5) {
        for (int i = 0; i < int(cfg.cfg_ethercat.size()); ++i)
            members.push_back({{Id::EtherCat, i}, [&cfg, i](QDataStream& s) { s >> cfg.cfg_ethercat[size_t(i)]; }});
    }
    if (version >= 6)
        members.push_back({{Id::Ethernet, 0}, [&cfg](QDataStream& s) { s >> cfg.cfg_ethernet; }});
    return members;
}

} // namespace terminalrecords

QDataStream& operator<<(QDataStream& out, const TerminalStruct& cfg)
{
    // The version written is the current format's, not cfg.version: a configuration read as
    // version 3 is saved as version 6, with the records it lacked at their reset values.
    return recordframe::writeBlob(out, qint32(TerminalStruct::kFormatVersion), [&](QDataStream& s) {
        for (const StreamingClass_Cfg_CAN& channel : cfg.cfg_can)
            s << channel;
        s << cfg.cfg_agm << cfg.cfg_gps << cfg.cfg_byte_pair << cfg.cfg_log_trigger << cfg.cfg_event_measurement;
        for (const StreamingClass_Cfg_RS485& port : cfg.cfg_rs485)
            s << port;
        for (const StreamingClass_Cfg_EtherCAT& master : cfg.cfg_ethercat)
            s << master;
        s << cfg.cfg_ethernet;
    });
}

QDataStream& operator>>(QDataStream& in, TerminalStruct& cfg)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32 readVersion) {
        const quint32 version = quint32(readVersion);
        // For a version above 6 the list is the same as for 6, so the records known here are read
        // and cfg.version still tells the caller that the source was newer.
        for (const terminalrecords::Member& member : terminalrecords::membersOf(cfg, version))
            member.read(s);
        cfg.version = version;
        terminalrecords::resetMembersMissingFrom(version, cfg);
    });
}
