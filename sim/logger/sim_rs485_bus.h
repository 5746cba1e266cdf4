#pragma once
// The simulated logger's RS485 ports with N5TAP modules on them: the transmit buffers of the port CPUs, the
// transparent mode, the modules' answers to enumeration, TED read and TED write, and the N5TAP acquisition
// that streams states, TED texts, samples and DTI voltages while a port has N5TAP on.
//
// Module answers come back as live records of type 0x0E, split over several records with empty ones between.
// Threads: the command handlers and the live-data service call it in the logger's thread; knobs() and
// set_knobs() and the module texts may be used from any thread.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <array>
#include <cstdint>

class SimConfigStore;

struct SimRs485Knobs {
    QList<int> module_slots{0, 1, 2}; // slots 0 to 14 that hold a module, the same on every port
    bool modules_silent = false;      // the modules never answer
    int enumeration_bytes = 1200;     // size of the enumeration answer (1199 for a short one)
    int late_bursts = 0;              // answers wait this many live bursts before they are sent
    int record_bytes = 100;           // data bytes per transparent record; an empty record follows each
};

class SimRs485Bus {
public:
    static constexpr int Ports = 10;
    static constexpr int Slots = 15;
    static constexpr int TextArea = 2473; // the TED text a module keeps after its 255-character header

    SimRs485Bus();

    SimRs485Knobs knobs() const;
    void set_knobs(const SimRs485Knobs& k);

    // The working configuration, for which ports have N5TAP on.
    void set_config(const SimConfigStore* store) { config = store; }

    // Commands. False: the arguments make no sense to the logger.
    bool set_transparent(int cpu, bool on);
    void set_all_transparent(bool on);
    bool write_cpu_buffer(int cpu, int offset, const QByteArray& bytes);
    // Sends the first `length` bytes of the port CPU's buffer on the line; the modules answer.
    bool send_buffer(int port, int length);

    // The TED image (header and text) of the module in `slot` on `port`.
    QByteArray module_image(int port, int slot) const;
    // The 255-character header a module starts with.
    static QByteArray default_header(int port, int slot);
    // The module's ID as the enumeration reports it.
    static QByteArray module_id(int port, int slot);
    // The TED text the logger reports for N5TAP channel `channel` of the port.
    static QByteArray channel_ted_text(int port, int channel);

    // The live records due in this burst.
    QByteArray live_records(uint32_t counter);

private:
    void answer(int port, const QByteArray& line);
    void queue_reply(int port, const QByteArray& reply, const SimRs485Knobs& k);
    QByteArray enumeration_reply(int port, const SimRs485Knobs& k) const;
    QByteArray acquisition_records(uint32_t counter);

    struct Pending {
        int port;
        QByteArray records;
        int bursts_left;
    };

    mutable QMutex mutex; // guards everything below
    SimRs485Knobs current;
    const SimConfigStore* config = nullptr;
    std::array<QByteArray, 5> cpu_buffers; // CPUs 8 to 12
    std::array<bool, 5> transparent{};
    std::array<std::array<QByteArray, Slots>, Ports> images;
    std::array<int, Ports> acquisition_step{};
    QList<Pending> pending;
};
