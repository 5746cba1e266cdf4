#pragma once
#include "cmd_frame.h"
#include "sim_command_catalogue.h"
#include "sim_config_store.h"
#include "sim_file_service.h"
#include "sim_knobs.h"
#include "sim_recorder.h"
#include "sim_system_state.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class SimLiveService;
class QTcpSocket;

// The simulated logger: the command service (TCP 19867) and the file service (TCP 9999) on one address.
// The command service answers text commands from its catalogue, acknowledges typed records and sends them
// back as stored, and answers the configuration request (type 2) with an acknowledge and the whole
// configuration (type 3). Knobs make it misbehave in every way the program must survive. While its status
// word says so, it records into its folder (sim_recorder.h): from the start, until a program stops it, and
// again once no program is connected.
//
// Threads: the object and its sockets live in one thread (SimLoggerThread runs it in its own). knobs(),
// set_knobs(), received() and clear_received() may be called from any thread.
class SimLogger : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 CMD_PORT = 19867;
    static constexpr quint16 FILE_PORT = 9999;

    struct Received {
        int type;
        uint16_t seq;
        QByteArray payload;
    };

    SimLogger(const QHostAddress& address, const QString& files_dir, QObject* parent = nullptr);
    ~SimLogger() override;

    // Starts both services; false with the reason when a port cannot be bound.
    bool listen(QString* error);

    SimKnobs knobs() const;
    void set_knobs(const SimKnobs& knobs);
    // Every inner frame the command service received, in order.
    QList<Received> received() const;
    void clear_received();
    int connection_count() const;
    QHostAddress address() const { return host; }
    // The live-data service (TCP 19860); its knobs may be set from any thread.
    SimLiveService* live() const { return live_service; }
    // The logger's own settings and status (clock, addresses, SSIDs, debug levels, status word, processes),
    // which its settings commands read and change and its status records report; usable from any thread.
    SimSystemState* system() { return &system_state; }
    // The bytes of every request the file service received, in order; from any thread.
    QList<QByteArray> file_requests() const;
    // The CAN frames in the log being recorded now (sim_recorder.h); 0 when none is. From any thread.
    int recorded_frames() const { return recorder.frames(); }
    // Stores a typed record as if a program had sent it (the configuration changed by another hand), without
    // telling anyone; from any thread, returns once stored.
    void store_record(int type, const QByteArray& payload);

public slots:
    // Closes every command connection at once (a logger that goes away).
    void close_connections();

private:
    struct Connection {
        cmd_frame::Receiver receiver;
        uint16_t last_text_seq = 0;
        uint16_t last_record_seq = 0;
    };

    void on_cmd_connection();
    void on_cmd_ready_read(QTcpSocket* socket);
    void handle_inner(QTcpSocket* socket, Connection& conn, uint8_t type, uint16_t seq, const QByteArray& payload);
    uint16_t reply_seq(uint16_t seq, uint16_t previous, const SimKnobs& k) const;
    void send_body(QTcpSocket* socket, const QByteArray& body);

    QHostAddress host;
    QString files_dir;
    QTcpServer* cmd_server = nullptr;
    std::unique_ptr<SimFileService> file_service; // in a thread of its own
    SimLiveService* live_service = nullptr;
    QHash<QTcpSocket*, Connection> connections;
    SimConfigStore config;
    SimSystemState system_state;
    SimCommandCatalogue catalogue{config, &system_state, files_dir};
    SimRecorder recorder{files_dir, config, system_state}; // follows the status word after every change of it

    mutable QMutex mutex; // guards current_knobs, received_frames and connection_total
    SimKnobs current_knobs;
    QList<Received> received_frames;
    int connection_total = 0;
};
