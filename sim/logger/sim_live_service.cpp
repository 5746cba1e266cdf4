/*
 * Builds the simulated logger's live-data stream and writes it to every connected TCP client, one
 * burst per timer tick. listen creates the server and the timer; each tick runs send_burst, which
 * copies the knobs, takes the queued records, gathers the identifiers in use on each CAN channel,
 * generates frames around them and appends the other record types. The CAN traffic also goes to
 * the recorder while it records. A running counter feeds most generated values, so they change
 * from burst to burst. The mutex covers only the knobs, the queue and the client total; everything
 * else belongs to the object's own thread.
 */
#include "sim_live_service.h"

#include "live_record_builder.h"
#include "pcapnfocontainer.h"
#include "sim_signal_values.h"
#include "sim_config_store.h"
#include "sim_recorder.h"
#include "sim_system_state.h"
#include "terminalstruct.h"
#include "tunnelinnfocontainer.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace LB = LiveRecordBuilder;

namespace {

QByteArray bytesOf(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// Byte i is the low byte of seed + 7 * i, so a receiver can recompute the data from the seed: seed
// 250 and three bytes give 250, 1, 8.
QByteArray pattern(int n, uint32_t seed)
{
    QByteArray a(n, '\0');
    for (int i = 0; i < n; ++i)
        a[i] = char((seed + uint32_t(i) * 7u) & 0xFF);
    return a;
}

} // namespace

// The three pointers are borrowed and each may be null; they must stay valid as long as bursts are
// sent. No port is opened before listen.
SimLiveService::SimLiveService(QObject* parent, SimSystemState* system, const SimConfigStore* config,
                               SimRecorder* recorder)
    : QObject(parent), system(system), config(config), recorder(recorder)
{
}

// Without a configuration EtherCAT counts as running, so its records are streamed; otherwise one
// enabled master is enough.
bool SimLiveService::ethercat_running() const
{
    if (!config)
        return true;
    for (const auto& master : config->config()->cfg_ethercat)
        if (master.enabled)
            return true;
    return false;
}

SimLiveService::~SimLiveService()
{
    close_connections();
}

bool SimLiveService::listen(const QHostAddress& address, QString* error, quint16 port)
{
    // Server and timer are made once, so a repeated call after a failure does not connect their
    // signals twice.
    if (!server) {
        server = new QTcpServer(this);
        connect(server, &QTcpServer::newConnection, this, &SimLiveService::on_connection);
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &SimLiveService::send_burst);
    }
    if (!server->listen(address, port)) {
        if (error)
            *error = QStringLiteral("live-data service: %1").arg(server->errorString());
        return false;
    }
    // knobs() takes the mutex itself, so it must not be held here.
    timer->start(knobs().interval_ms);
    return true;
}

SimLiveKnobs SimLiveService::knobs() const
{
    QMutexLocker lock(&mutex);
    return current_knobs;
}

void SimLiveService::set_knobs(const SimLiveKnobs& k)
{
    {
        QMutexLocker lock(&mutex);
        current_knobs = k;
    }
    // The timer belongs to this object's thread; change it there.
    QMetaObject::invokeMethod(this, [this, interval = k.interval_ms] {
        // Before listen there is no timer to change; listen then takes the interval from the
        // stored knobs. At least 1 ms, since a zero interval would fire on every pass of the event
        // loop.
        if (timer && timer->isActive())
            timer->start(qMax(1, interval));
    });
}

// Reads a copy of the client total, because the socket list itself may only be touched in the
// object's thread.
int SimLiveService::client_count() const
{
    QMutexLocker lock(&mutex);
    return clients_now;
}

// Several calls add up in order. send_burst takes the queue only while a client is connected, so
// records queued earlier wait for the first one.
void SimLiveService::queue_records(const QByteArray& frames)
{
    QMutexLocker lock(&mutex);
    queued += frames;
}

void SimLiveService::close_connections()
{
    for (QTcpSocket* s : clients) {
        // Must come before abort(), which emits disconnected at once: the handler from
        // on_connection would remove the socket from the list this loop is walking.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    clients.clear();
    QMutexLocker lock(&mutex);
    clients_now = 0;
}

void SimLiveService::on_connection()
{
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* s = server->nextPendingConnection()) {
        clients.append(s);
        // Reading and dropping the data keeps the socket's buffer from growing.
        connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); }); // the program never sends here
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            clients.removeAll(s);
            s->deleteLater();
            QMutexLocker lock(&mutex);
            clients_now = clients.size();
        });
        QMutexLocker lock(&mutex);
        clients_now = clients.size();
    }
}

// Type and subtype, in the order they are sent, with subtype 0 where generate looks at the type
// alone. CAN (0x01) is absent because send_burst builds those frames separately.
QList<QPair<uint8_t, uint8_t>> SimLiveService::recordTypes()
{
    return {{0x02, 0}, {0x05, 0}, {0x09, 0}, {0x0A, 0}, {0x0C, 1}, {0x0C, 2}, {0x0D, 1}, {0x0D, 2}, {0x0D, 3},
            {0xF9, 0}, {0xFA, 0}, {0xFB, 0}, {0xFC, 0}, {0xFD, 0}, {0xFE, 0}, {0xFF, 0}};
}

// Uses no state of the service: the result depends on the arguments alone.
QByteArray SimLiveService::generate(uint8_t type, uint8_t subtype, uint32_t n, const SimLiveKnobs& k)
{
    switch (type) {
    case 0x01:
        return busFrame(uint8_t(n % 12), n, true);
    case 0x02: {
        if (!k.agm_frame.isEmpty())
            return k.agm_frame;
        uint32_t words[10];
        words[0] = n;
        // Odd words are positive, even ones negative: n = 205 gives words[1] = 1005 and words[2] =
        // -2005, stored as two's complement.
        for (int i = 1; i < 10; ++i)
            words[i] = uint32_t(int32_t((i % 2 ? 1 : -1) * int32_t(i * 1000 + (n % 100))));
        return LB::agmFrame(words);
    }
    case 0x05: {
        uint16_t samples[15];
        for (int i = 0; i < 15; ++i)
            samples[i] = uint16_t(n + uint32_t(i) * 100u);
        return LB::n5tapSamplesFrame(uint8_t(n % 10), n, samples, uint8_t(1 + n % 15));
    }
    case 0x09:
        if (!k.gps_frame.isEmpty())
            return k.gps_frame;
        // The counter serves as seconds of the day: n = 3725 gives 01:02:05. The position drifts
        // by a millionth of a degree per count and jumps back after 1000.
        return LB::gpsFrame(n, true, true, uint8_t(n / 3600 % 24), uint8_t(n / 60 % 60), uint8_t(n % 60), 2026, 12, 13,
                            uint16_t(n % 3600), uint16_t(5000 + n % 1000), 48.1374 + (n % 1000) * 1e-6,
                            11.5755 - (n % 1000) * 1e-6, 5190);
    case 0x0A:
        return LB::etherCatDataFrame(pattern(16, n));
    case 0x0C:
        if (subtype == 1)
            return LB::ethernetFrame(pattern(int(60 + n % 1400), n));
        // One message for a CAN channel (0 to 3) and one for a LIN channel (4 to 6), the latter
        // with 0 to 8 bytes.
        return LB::tunneledFrame(LB::tunneledMessage(n, int8_t(n % 4), uint8_t(n % 2), 0x7DF, pattern(8, n))
                                 + LB::tunneledMessage(n + 1, int8_t(4 + n % 3), 0, 0x3C, pattern(int(n % 9), n)));
    case 0x0D:
        if (subtype == 1)
            return LB::xcpStatusFrame(0, 2, 1, 0);
        if (subtype == 2) {
            TunnelinNfoContainerStatus s(0);
            s.runState = 1;
            s.actState = 16;
            std::vector<uint8_t> out;
            s.serialize(out);
            return LB::ethStatusFrame(2, bytesOf(out));
        } else {
            PcapSniffing::PcapNfoContainerStatus s(0);
            s.snifferState = 2;
            s.capturedPackets = n;
            std::vector<uint8_t> out;
            s.serialize(out);
            return LB::ethStatusFrame(3, bytesOf(out));
        }
    case 0xF9:
        // An enabled master that found its slaves: operational, without errors.
        return LB::etherCatStatusFrame(2, uint16_t(n), 0, 0);
    case 0xFA: {
        uint16_t values[15];
        for (int i = 0; i < 15; ++i)
            values[i] = uint16_t(i);
        return LB::n5tapStatusFrame(uint8_t(n % 10), values, 15);
    }
    case 0xFB:
        return LB::tedTextFrame(uint8_t(n % 10), uint8_t(n % 16), QByteArray("@@TED simulated channel"));
    case 0xFC:
        return LB::rs485StatusFrame(uint8_t(n % 10), 1, 1200);
    case 0xFD:
        return LB::ccpXcpStatusFrame(uint8_t(n % 12), 2, 0);
    case 0xFE:
        return LB::lteFrame(1, 1, 20, 2, 0x80, "10.64.0.2", "simulated modem");
    case 0xFF:
        return LB::systemStatusFrame(1380, 1250, 0x1A01, n);
    default:
        return LB::frame(type, 0, subtype, 0, QByteArray());
    }
}

// Starts the clock at its first call, which therefore returns about 0. send_burst cuts the time to
// 32 bits for the DBC frames, so their stamps wrap after some 71 minutes.
uint64_t SimLiveService::bus_time_us()
{
    if (!bus_clock.isValid())
        bus_clock.start();
    return uint64_t(bus_clock.nsecsElapsed() / 1000);
}

// CAN FD has no lengths between those in the table, so a wish is rounded up: 9 becomes 12 and 33
// becomes 48. Anything above 64 gives 64, and a negative wish gives 0 on either kind of channel.
int SimLiveService::busLength(int wanted, bool fd)
{
    if (!fd)
        return qBound(0, wanted, 8);
    static const int lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
    for (int l : lengths)
        if (l >= wanted)
            return l;
    return 64;
}

// The channel must be 0 to 11, as it is not checked; without a configuration every channel counts
// as classic CAN.
bool SimLiveService::is_fd(int channel) const
{
    return config && config->config()->cfg_can[size_t(channel)].can_mode != 0;
}

void SimLiveService::follow_configuration()
{
    const quint64 now = config ? config->revision() : 0;
    // The first call always finds a difference from the initial value. Later the cached values
    // stay until the revision changes.
    if (now != values_revision) {
        values_revision = now;
        element_values.clear();
    }
}

QByteArray SimLiveService::dbc_frames(uint32_t stamp_us, QList<uint32_t> (&dbc_ids)[12])
{
    QByteArray out;
    if (!config)
        return out;
    for (int c = 0; c < 12; ++c) {
        const StreamingClass_Cfg_CAN& can = config->config()->cfg_can[size_t(c)];
        if (!can.can_enabled)
            continue;
        // The channel's messages in the order of their first signal, with their data length and signals.
        QList<uint32_t> ids;
        QList<int> lengths;
        QList<QList<const StreamingClass_DBC_Signal*>> signalsOf;
        for (const StreamingClass_DBC_Signal* s : can.dbc_signals) {
            // Bit 30 keeps a standard and an extended message with the same number apart, here and
            // in the comparison with generated frames.
            const uint32_t id = s->isExtended ? (0x40000000u | (s->msgId & 0x1FFFFFFFu)) : (s->msgId & 0x7FFu);
            int at = ids.indexOf(id);
            if (at < 0) {
                at = ids.size();
                ids << id;
                // The first signal of a message decides its length. A dlc outside 1 to 64 counts
                // as 8; a dlc of 10 becomes 8 on classic CAN and 12 on an FD channel.
                lengths << busLength(s->dlc >= 1 && s->dlc <= 64 ? int(s->dlc) : 8, is_fd(c));
                signalsOf.append(QList<const StreamingClass_DBC_Signal*>());
            }
            signalsOf[at] << s;
        }
        // All identifiers are reported although only one message is sent now, since the others
        // have their turn in later bursts.
        dbc_ids[c] += ids;
        // Also keeps the modulo below from dividing by zero.
        if (ids.isEmpty())
            continue;
        // Round robin: three messages go out as 0, 1, 2, 0. The running count survives a new
        // configuration, and the modulo fits it to the new number of messages.
        const int i = int(dbc_sent[c]++ % uint32_t(ids.size()));
        // Channel 2 with identifier 0x100 has the key 0x200000100. A new entry starts at 0, and
        // the count is passed on before it is raised, so a message's first frame carries 0.
        uint32_t& sent = dbc_times_sent[(quint64(c) << 32) | ids[i]];
        out += LB::canFrame(uint8_t(c), stamp_us, ids[i], simvalues::dbcMessageData(signalsOf[i], lengths[i], sent++));
    }
    return out;
}

QByteArray SimLiveService::busFrame(uint8_t channel, uint32_t n, bool fd)
{
    // Standard identifiers 0x6E0 + channel and extended 0x18DA00F1 + channel: no AIM module, CCP or XCP session
    // uses them. As a bus's messages do, each keeps its length: 8 bytes, and on an FD channel 64 for the
    // extended one.
    const bool extended = n & 1;
    // For n = 13 on channel 1 this is 0x58DA00F2. As send_burst uses channel n % 12, even channels
    // get only the standard identifier and odd ones only the extended one.
    const uint32_t idWord = extended ? (0x40000000u | (0x18DA00F1u + channel)) : (0x6E0u + channel);
    const int length = fd && extended ? 64 : 8;
    return LB::canFrame(channel, n * 100u, idWord, pattern(length, n));
}

void SimLiveService::send_burst()
{
    // Comes before the question whether it records, and before the early return, so that the
    // recorder is kept up to date without clients too.
    if (recorder)
        recorder->follow();
    const bool recording = recorder && recorder->recording();
    if (clients.isEmpty() && !recording)
        return;
    SimLiveKnobs k;
    QByteArray chosen;
    {
        // The whole burst works on this copy, so a change from another thread takes effect with
        // the next one. The swap empties the queue, which is why queued records go out once.
        QMutexLocker lock(&mutex);
        k = current_knobs;
        if (!clients.isEmpty())
            chosen.swap(queued);
    }
    QByteArray burst = k.stray_bytes + chosen;
    if (!k.streaming) {
        if (chosen.isEmpty())
            return;
        k.can_per_burst = 0;
        k.all_record_types = false;
    }
    // What goes on the CAN buses: a bus carries one frame per identifier, so a generated frame never takes the
    // identifier of a DBC message, a DAQ list, the CCP/XCP session or an AIM module of its channel.
    QList<uint32_t> taken_ids[12];
    // Needed before the sessions below, so that they do not use element values of an earlier
    // configuration.
    follow_configuration();
    if (config) {
        for (int c = 0; c < 12; ++c) {
            const StreamingClass_Cfg_CAN& channel = config->config()->cfg_can[size_t(c)];
            const StreamingClass_A2L_CFG& session = channel.a2l_module.get_a2l_cfg();
            taken_ids[c] << canIdWord(session.can_id_send) << canIdWord(session.can_id_recv);
            for (const AimMsgMeta& aim : *channel.get_aim_modules())
                taken_ids[c] << canIdWord(aim.MsgId);
        }
    }
    // One time for the whole burst. The DBC and session calls also add to taken_ids and must
    // therefore run before the loop that generates frames.
    const uint64_t now_us = bus_time_us();
    const QByteArray dbc = k.streaming ? dbc_frames(uint32_t(now_us), taken_ids) : QByteArray();
    QByteArray session_states;
    const QByteArray daq = k.streaming ? ccp_xcp_sessions(now_us, taken_ids, &session_states) : QByteArray();
    const QByteArray eth_xcp = k.streaming ? xcp_eth_session(now_us, &session_states) : QByteArray();
    QByteArray can;
    for (int i = 0; i < k.can_per_burst; ++i) {
        // Counts on even if the frame is dropped below, so the channels keep their turn; twelve
        // frames reach each channel once.
        const uint32_t n = counter++;
        const uint8_t channel = uint8_t(n % 12);
        const QByteArray f = busFrame(channel, n, is_fd(channel));
        // Reads the identifier back from bytes 12 to 15 of the finished frame, lowest byte first.
        // The casts to uint8_t stop a signed char from filling the upper bits.
        const uint32_t id =
            uint32_t(uint8_t(f[12]) | uint8_t(f[13]) << 8 | uint8_t(f[14]) << 16 | uint8_t(f[15]) << 24);
        if (!taken_ids[channel].contains(id))
            can += f;
    }
    can += dbc + daq;
    QByteArray aim;
    if (clients.isEmpty()) {
        // Nobody watches: only the buses go on, for the recording.
        if (system && k.streaming)
            aim = system->aim().live_records(counter * 100u, k.interval_ms);
        // The recorder cannot be null here: without clients, only a recording gets past the return
        // at the top.
        recorder->record(can + aim + eth_xcp);
        return;
    }
    burst += can;
    if (k.all_record_types) {
        const bool ethercat = ethercat_running();
        // XCP on Ethernet, tunnelling, mirroring and the CCP/XCP sessions go out as the configuration has them
        // on (hsfz_records, ccp_xcp_sessions), not in every burst.
        const bool as_configured = config && !k.unconfigured_records;
        for (const auto& t : recordTypes()) {
            if ((t.first == 0xF9 || t.first == 0x0A) && !ethercat)
                continue;
            if (as_configured && (t.first == 0x0C || t.first == 0x0D || t.first == 0xFD))
                continue;
            // The status comes from the logger's current state; generate knows only fixed voltages
            // and a default status word.
            if (t.first == 0xFF && system) {
                const SimSystemSettings st = system->settings();
                burst += LB::systemStatusFrame(st.ignition_centivolt, st.battery_centivolt, st.status_bits, counter);
            } else {
                burst += generate(t.first, t.second, counter, k);
            }
        }
        ++counter;
    }
    if (system) {
        burst += system->rs485().live_records(counter++);
        aim = system->aim().live_records(counter * 100u, k.interval_ms);
        burst += aim;
    }
    // The recorder gets the same AIM bytes as the clients, but neither stray bytes, queued records
    // nor session states.
    if (recording)
        recorder->record(can + aim + eth_xcp);
    burst += session_states + eth_xcp + hsfz_records(k);
    for (QTcpSocket* s : clients) {
        if (k.split_bytes > 0) {
            // A burst of 1000 bytes with split_bytes = 300 goes out as 300, 300, 300 and 100; the
            // flush hands over each piece before the next is written.
            for (int off = 0; off < burst.size(); off += k.split_bytes) {
                s->write(burst.mid(off, k.split_bytes));
                s->flush();
            }
        } else {
            s->write(burst);
        }
    }
}
