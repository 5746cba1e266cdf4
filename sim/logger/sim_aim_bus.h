#pragma once
// The AIM measuring modules on the simulated logger's CAN buses: a wheel-sensor pair (master commanded on
// 0x100, slave on 0x10A) and up to four strain-gauge modules (commanded on 0x128, 0x132, 0x13C, 0x146). The
// frames the program asks the logger to send (write_can_B_msg) reach the modules on bus B; the modules answer,
// and report status and data, as live CAN records of that bus.
//
// Wheel sensors: a status frame (progress of the signal offset in byte 2) every 100 ms, an angle frame (bytes
// 4-5, tenths, little-endian) every 20 ms. Strain-gauge modules: a status frame every 100 ms (byte 1 bit 7
// angle on, bit 6 overload; bytes 2-3 temperature in 0.25 °C; byte 4 the first data identifier), one answer
// per read request on the command identifier + 1, and data at the module's output frequency: one frame of four
// channels per four channels (8 bytes) and, while the angle is on, the angle counter (4 bytes).
//
// Threads: the command handlers and the live-data service call it in the logger's thread; knobs() and
// set_knobs() may be used from any thread.
#include <QByteArray>
#include <QList>
#include <QMutex>

#include <array>
#include <cstdint>

struct SimAimKnobs {
    int wheel_sensor_bus = -1;      // the bus of the wheel-sensor pair; -1: none
    int strain_gauge_bus = -1;      // the bus of the strain-gauge modules; -1: none
    int strain_gauge_modules = 1;   // 0 to 4 modules on it, the master first
    int strain_gauge_channels = 16; // 4, 8, 12 or 16 channels per module
    bool streaming = true;          // false: the modules send nothing at all
    bool silent = false;            // the modules take commands but never answer a read
    int answer_length = 0;          // >0: every answer has this many bytes, whatever was read
    bool overload = false;          // strain-gauge status frames report a bus overload
    bool short_frames = false;      // status, angle and data frames lose their last bytes
    int error_code = 0;             // non-zero: write_can_B_msg is answered "ERROR=<code>" and not sent
};

class SimAimBus {
public:
    static constexpr int Buses = 12;
    static constexpr int GaugeModules = 4;
    static constexpr int GaugeChannels = 16;

    SimAimKnobs knobs() const;
    void set_knobs(const SimAimKnobs& k);

    // A frame the logger puts on `bus`; the modules there take it.
    void frame_sent(int bus, uint32_t id, const QByteArray& data);

    // The live CAN records due in a burst that follows the one before by `elapsed_ms`.
    QByteArray live_records(uint32_t timestamp_us, int elapsed_ms);

    // What a strain-gauge module holds now, for tests.
    struct Gauge {
        uint32_t data_base_id = 0;
        uint16_t frequency_raw = 10240; // 1000 Hz in module units (Hz × 10.24)
        uint8_t sensitivity[GaugeChannels] = {};
        uint16_t bridge_mask = 0;
        uint32_t encoder_lines = 1024;
        bool angle_on = false;
        uint32_t angle_counter = 0;
        int16_t offset[GaugeChannels] = {};
        double sample_credit = 0; // samples owed to the bus
        uint32_t samples = 0;
    };
    Gauge gauge(int module) const;

private:
    struct Wheel {
        uint8_t progress = 100;
        uint16_t angle = 0;
    };

    void wheel_command(int module, const QByteArray& data);
    void gauge_command(int module, int bus, const QByteArray& data, const SimAimKnobs& k);
    void answer(int bus, uint32_t id, QByteArray bytes, const SimAimKnobs& k);

    mutable QMutex mutex; // guards everything below
    SimAimKnobs current;
    std::array<Wheel, 2> wheels;
    std::array<Gauge, GaugeModules> gauges = make_gauges();
    QByteArray queued; // answers for the next burst
    uint32_t elapsed_total_ms = 0;
    uint32_t last_status_ms = 0;
    uint32_t last_angle_ms = 0;
    bool first_burst = true;

    static std::array<Gauge, GaugeModules> make_gauges();
};
