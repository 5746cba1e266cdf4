/*
 * Simulates measuring modules on CAN buses. Frames sent to a bus enter through frame_sent(), which
 * changes module state at once and may queue answers; live_records() then returns those answers,
 * followed by the status, angle and data frames that are due. Timing comes only from the elapsed
 * milliseconds the caller passes in, not from a clock. One mutex guards the knobs, the module
 * state and the queue: the public methods take it, and the private helpers rely on it being held.
 */
#include "sim_aim_bus.h"

#include "live_record_builder.h"

#include <QMutexLocker>

#include <cmath>

namespace LB = LiveRecordBuilder;

namespace {

// In the three wheel tables, index 0 is the master and 1 the slave, matching the index into
// `wheels`.
constexpr uint32_t kWheelCommand[2] = {0x100, 0x10A};
constexpr uint32_t kWheelStatus[2] = {0x102, 0x10C};
constexpr uint32_t kWheelAngle[2] = {0x21, 0x25};
// Each module also sends on the two identifiers after its command: for 0x128, answers go out on
// 0x129 and status on 0x12A.
constexpr uint32_t kGaugeCommand[SimAimBus::GaugeModules] = {0x128, 0x132, 0x13C, 0x146};
constexpr int kStatusEveryMs = 100;
constexpr int kAngleEveryMs = 20;
constexpr int kMaxSamplesPerBurst = 200;      // a stalled burst timer never floods the program
constexpr int16_t kTemperatureQuarters = 100; // 25.00 °C

// The callers choose `keep` so that a field is lost or split: an angle frame cut to 5 bytes has
// the low byte of the angle but not the high one.
QByteArray cut(const QByteArray& frame, bool shortFrames, int keep)
{
    return shortFrames ? frame.left(keep) : frame;
}

void put16(QByteArray& a, uint16_t v)
{
    a.append(char(v & 0xFF));
    a.append(char(v >> 8));
}

void put32(QByteArray& a, uint32_t v)
{
    put16(a, uint16_t(v));
    put16(a, uint16_t(v >> 16));
}

} // namespace

std::array<SimAimBus::Gauge, SimAimBus::GaugeModules> SimAimBus::make_gauges()
{
    std::array<Gauge, GaugeModules> g;
    for (int k = 0; k < GaugeModules; ++k) {
        // The bases are 0x3C, 0x41, 0x46 and 0x4B. Five apart is the minimum, since a module uses
        // up to four data identifiers and base + 4 for the angle counter.
        g[size_t(k)].data_base_id = uint32_t(0x3C + 5 * k);
        for (int c = 0; c < GaugeChannels; ++c)
            g[size_t(k)].sensitivity[c] = uint8_t((c + k) % 15);
    }
    return g;
}

SimAimKnobs SimAimBus::knobs() const
{
    QMutexLocker lock(&mutex);
    return current;
}

void SimAimBus::set_knobs(const SimAimKnobs& k)
{
    QMutexLocker lock(&mutex);
    current = k;
}

SimAimBus::Gauge SimAimBus::gauge(int module) const
{
    QMutexLocker lock(&mutex);
    // at() throws std::out_of_range for a module outside 0 to 3, negative numbers included, as
    // they become huge when converted.
    return gauges.at(size_t(module));
}

void SimAimBus::frame_sent(int bus, uint32_t id, const QByteArray& data)
{
    // Held for the whole call. The mutex is not recursive, so the helpers called below must not
    // lock it again.
    QMutexLocker lock(&mutex);
    const SimAimKnobs k = current;
    // Every AIM command is 8 bytes starting 0xAA 0x55; anything else on the bus is no module's business.
    if (data.size() != 8 || uint8_t(data[0]) != 0xAA || uint8_t(data[1]) != 0x55)
        return;
    if (bus == k.wheel_sensor_bus) {
        for (int m = 0; m < 2; ++m)
            if (id == kWheelCommand[m])
                wheel_command(m, data);
    }
    // Not an else branch: both kinds of module may share one bus, and their command identifiers do
    // not overlap.
    if (bus == k.strain_gauge_bus) {
        for (int m = 0; m < qBound(0, k.strain_gauge_modules, GaugeModules); ++m)
            if (id == kGaugeCommand[m])
                gauge_command(m, bus, data, k);
    }
}

void SimAimBus::wheel_command(int module, const QByteArray& data)
{
    Wheel& w = wheels[size_t(module)];
    switch (uint8_t(data[3])) {
    case 0x01:
        w.angle = 0;
        break;
    case 0x02:
        // Each status frame adds 20 before it is sent, so the next five report 20, 40, 60, 80 and
        // 100.
        w.progress = 0; // the offset runs again; the status frames report its progress
        break;
    default:
        break;
    }
}

void SimAimBus::answer(int bus, uint32_t id, QByteArray bytes, const SimAimKnobs& k)
{
    if (k.silent)
        return;
    if (k.answer_length > 0) {
        // Cuts longer answers and pads shorter ones with zeros: for 8 bytes read, a length of 5
        // keeps the first five and 12 appends four zeros.
        bytes = bytes.left(k.answer_length);
        bytes.append(QByteArray(k.answer_length - bytes.size(), '\0'));
    }
    queued += LB::canFrame(uint8_t(bus), 0, id, bytes);
}

void SimAimBus::gauge_command(int module, int bus, const QByteArray& data, const SimAimKnobs& k)
{
    Gauge& g = gauges[size_t(module)];
    const uint8_t argument = uint8_t(data[2]);
    // Little-endian. The casts to uint8_t keep a byte of 0x80 or more from being sign-extended
    // into the higher bytes.
    const uint32_t parameter = uint32_t(uint8_t(data[4])) | (uint32_t(uint8_t(data[5])) << 8)
                               | (uint32_t(uint8_t(data[6])) << 16) | (uint32_t(uint8_t(data[7])) << 24);
    const uint32_t answerId = kGaugeCommand[module] + 1;
    QByteArray a;
    switch (uint8_t(data[3])) {
    case 0x01: // counter reset
        g.angle_counter = 0;
        break;
    case 0x02: { // offset of one channel (1-16) or all (0)
        // Zero clears the offset, while other values add to it: sending 100 twice gives 200, and
        // 0xFF9C is taken as -100.
        const int16_t value = int16_t(parameter & 0xFFFF);
        for (int c = 0; c < GaugeChannels; ++c)
            if (argument == 0 || argument == c + 1)
                g.offset[c] = value == 0 ? int16_t(0) : int16_t(g.offset[c] + value);
        break;
    }
    case 0x03: // sensitivity of one channel (1-16) or all (0)
        for (int c = 0; c < GaugeChannels; ++c)
            if ((argument == 0 || argument == c + 1) && (parameter & 0xFF) < 15)
                g.sensitivity[c] = uint8_t(parameter);
        break;
    case 0x08: // versions: software 1.3, hardware 2
        a = QByteArray::fromHex("0301000002000000");
        answer(bus, answerId, a, k);
        break;
    case 0x09:
        // Here channels count from 0, while the writing commands count from 1: the sensitivity
        // written with argument 4 is read back with argument 3. Arguments above 0x10 get no
        // answer.
        if (argument == 0x10) {
            put32(a, g.encoder_lines);
            put32(a, 0);
        } else if (argument < GaugeChannels) {
            a = QByteArray(8, '\0');
            a[0] = char(g.sensitivity[argument]);
            a[4] = char(argument);
        } else {
            break;
        }
        answer(bus, answerId, a, k);
        break;
    case 0x0A:
        // Argument 1 with a parameter sets the line count and leaves the angle as it is; with
        // parameter 0 it turns the angle on. Any other argument turns it off.
        if (argument == 1 && parameter != 0)
            g.encoder_lines = parameter;
        else
            g.angle_on = argument == 1;
        break;
    case 0x0C:
        if (argument == 1) {
            put16(a, g.bridge_mask);
            answer(bus, answerId, a, k);
        } else {
            g.bridge_mask = uint16_t(parameter);
        }
        break;
    case 0x0D:
        if (uint8_t(data[7]) == 1) {
            put16(a, g.frequency_raw);
            answer(bus, answerId, a, k);
        } else if (parameter != 0) {
            g.frequency_raw = uint16_t(parameter);
        }
        break;
    default:
        break;
    }
}

QByteArray SimAimBus::live_records(uint32_t timestamp_us, int elapsed_ms)
{
    QMutexLocker lock(&mutex);
    const SimAimKnobs k = current;
    QByteArray out;
    // The swap empties the queue, so each answer is delivered once, ahead of this burst's own
    // frames.
    out.swap(queued);
    if (!k.streaming)
        return out;
    if (!first_burst)
        elapsed_total_ms += uint32_t(qMax(0, elapsed_ms));
    // Frames fall on the first burst at or after the period, which restarts from there: with
    // bursts 30 ms apart, status comes every 120 ms. Unsigned subtraction stays right when the
    // total wraps.
    const bool statusDue = first_burst || elapsed_total_ms - last_status_ms >= kStatusEveryMs;
    const bool angleDue = first_burst || elapsed_total_ms - last_angle_ms >= kAngleEveryMs;
    first_burst = false;
    if (statusDue)
        last_status_ms = elapsed_total_ms;
    if (angleDue)
        last_angle_ms = elapsed_total_ms;

    if (k.wheel_sensor_bus >= 0 && k.wheel_sensor_bus < Buses) {
        const uint8_t bus = uint8_t(k.wheel_sensor_bus);
        for (int m = 0; m < 2; ++m) {
            Wheel& w = wheels[size_t(m)];
            if (statusDue) {
                if (w.progress < 100)
                    w.progress = uint8_t(qMin(100, w.progress + 20));
                QByteArray s(8, '\0');
                s[2] = char(w.progress);
                out += LB::canFrame(bus, timestamp_us, kWheelStatus[m], cut(s, k.short_frames, 2));
            }
            if (angleDue) {
                w.angle = uint16_t(w.angle + 7);
                QByteArray a(8, '\0');
                a[4] = char(w.angle & 0xFF);
                a[5] = char(w.angle >> 8);
                out += LB::canFrame(bus, timestamp_us, kWheelAngle[m], cut(a, k.short_frames, 5));
            }
        }
    }

    if (k.strain_gauge_bus >= 0 && k.strain_gauge_bus < Buses) {
        const uint8_t bus = uint8_t(k.strain_gauge_bus);
        const int channels = qBound(4, k.strain_gauge_channels / 4 * 4, GaugeChannels);
        for (int m = 0; m < qBound(0, k.strain_gauge_modules, GaugeModules); ++m) {
            Gauge& g = gauges[size_t(m)];
            if (statusDue) {
                QByteArray s;
                s.append('\0');
                s.append(char((g.angle_on ? 0x80 : 0) | (k.overload ? 0x40 : 0)));
                put16(s, uint16_t(kTemperatureQuarters));
                s.append(char(g.data_base_id));
                s.append(QByteArray(3, '\0'));
                out += LB::canFrame(bus, timestamp_us, kGaugeCommand[m] + 2, cut(s, k.short_frames, 2));
            }
            // At the default 10240 the rate is 1000 Hz, so 10 ms earns 10 samples. Fractions carry
            // over to later bursts, as does whatever the cap below holds back.
            g.sample_credit += g.frequency_raw / 10.24 * qMax(0, elapsed_ms) / 1000.0;
            const int samples = qMin(kMaxSamplesPerBurst, int(g.sample_credit));
            g.sample_credit -= samples;
            for (int n = 0; n < samples; ++n, ++g.samples) {
                for (int j = 0; j < channels / 4; ++j) {
                    QByteArray d;
                    for (int c = 4 * j; c < 4 * j + 4; ++c) {
                        // `samples` runs on across bursts, so the wave has no jumps, and adding
                        // `c` shifts the phase so that channels differ.
                        const double wave = 8000.0 * std::sin(0.01 * double(g.samples) + c);
                        put16(d, uint16_t(int16_t(wave) + g.offset[c]));
                    }
                    out += LB::canFrame(bus, timestamp_us, g.data_base_id + uint32_t(j), cut(d, k.short_frames, 6));
                }
                if (g.angle_on) {
                    QByteArray a;
                    // Incremented before it is sent, so the first frame after a counter reset
                    // carries 1.
                    put32(a, ++g.angle_counter);
                    out += LB::canFrame(bus, timestamp_us, g.data_base_id + 4, cut(a, k.short_frames, 3));
                }
            }
        }
    }
    return out;
}
