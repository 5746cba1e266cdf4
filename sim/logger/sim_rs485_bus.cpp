/*
 * Plays the request and answer traffic of the modules. A command fills a CPU's buffer,
 * send_buffer() puts it on the line if that CPU is in transparent mode, answer() recognises the
 * request, and queue_reply() cuts the answer into records that live_records() hands out in a later
 * burst. The acquisition stream needs no request and is appended to every burst. The mutex is not
 * recursive, so it must be released before calling a method that locks it, such as knobs(),
 * answer() or queue_reply().
 */
#include "sim_rs485_bus.h"

#include "live_record_builder.h"
#include "sim_config_store.h"
#include "ted_text.h"
#include "terminalstruct.h"

#include <QMutexLocker>

namespace LB = LiveRecordBuilder;

namespace {

constexpr int CpuBase = 8;
constexpr int CpuBufferSize = 4096;
constexpr int HeaderLength = 255;

// Two ports share a CPU: ports 0 and 1 give 8, ports 8 and 9 give 12.
int cpuOf(int port)
{
    return CpuBase + port / 2;
}

// A transparent record: the data padded to whole 4-byte words, byte 6 telling how many bytes of the last
// word count (an empty record has one word of none).
QByteArray transparentRecord(int port, const QByteArray& data)
{
    // In byte 6, 0 stands for a full last word and 4 for an empty one: 100 bytes go out unpadded
    // with 0, 5 bytes get 3 of padding and a 1, no bytes become four zeros and a 4.
    const int n = data.size();
    const int rem = n % 4;
    if (n > 0 && rem == 0)
        return LB::frame(0x0E, uint8_t(port), 0, 1, QByteArray(4, '\0') + data);
    const int padded = n == 0 ? 4 : n + (4 - rem);
    QByteArray body = QByteArray(4, '\0') + data;
    body.append(QByteArray(padded - n, '\0'));
    return LB::frame(0x0E, uint8_t(port), uint8_t(n == 0 ? 4 : rem), 1, body);
}

QByteArray defaultImage(int port, int slot)
{
    const QByteArray header = SimRs485Bus::default_header(port, slot);
    const QString fields = QStringLiteral("$MANUF=VKD$MODEL=N5TAP-%1$SENEQ=0$SENSA=0.5$SENSB=2$STCHK=$$"
                                          "@LOCAT=Port%2Module%1@PHYSU=bar@UTCHK=@@")
                               .arg(slot)
                               .arg(port);
    // The checksums are computed before the padding. The spaces then fill the text to 2473, which
    // makes an image of 2728 bytes with the header.
    const QByteArray text = ted::updateChecksums(fields).toLatin1();
    return header + text.leftJustified(SimRs485Bus::TextArea, ' ');
}

} // namespace

SimRs485Bus::SimRs485Bus()
{
    for (int p = 0; p < Ports; ++p)
        for (int s = 0; s < Slots; ++s)
            images[size_t(p)][size_t(s)] = defaultImage(p, s);
}

SimRs485Knobs SimRs485Bus::knobs() const
{
    QMutexLocker lock(&mutex);
    return current;
}

void SimRs485Bus::set_knobs(const SimRs485Knobs& k)
{
    QMutexLocker lock(&mutex);
    current = k;
}

bool SimRs485Bus::set_transparent(int cpu, bool on)
{
    if (cpu < CpuBase || cpu >= CpuBase + 5)
        return false;
    QMutexLocker lock(&mutex);
    transparent[size_t(cpu - CpuBase)] = on;
    return true;
}

void SimRs485Bus::set_all_transparent(bool on)
{
    QMutexLocker lock(&mutex);
    transparent.fill(on);
}

bool SimRs485Bus::write_cpu_buffer(int cpu, int offset, const QByteArray& bytes)
{
    if (cpu < CpuBase || cpu >= CpuBase + 5 || offset < 0 || offset + bytes.size() > CpuBufferSize)
        return false;
    QMutexLocker lock(&mutex);
    QByteArray& buffer = cpu_buffers[size_t(cpu - CpuBase)];
    // The buffer grows but never shrinks, so a shorter write leaves the tail of an earlier one in
    // place. The length given to send_buffer() decides what goes out.
    if (buffer.size() < offset + bytes.size())
        buffer.resize(offset + bytes.size());
    buffer.replace(offset, bytes.size(), bytes);
    return true;
}

bool SimRs485Bus::send_buffer(int port, int length)
{
    if (port < 0 || port >= Ports || length < 0 || length > CpuBufferSize)
        return false;
    QByteArray line;
    {
        QMutexLocker lock(&mutex);
        const size_t cpu = size_t(cpuOf(port) - CpuBase);
        if (!transparent[cpu])
            return true; // the CPU sends nothing outside transparent mode
        line = cpu_buffers[cpu].left(length);
    }
    answer(port, line);
    return true;
}

// Port 2, slot 3 gives "TED-HEADER", the 16 digits 1000000000000203, then dots up to 255.
QByteArray SimRs485Bus::default_header(int port, int slot)
{
    // The editor shows the 16 characters from index 10 as the module's UUID.
    const QByteArray head = "TED-HEADER" + QByteArray::number(1000000000000000LL + port * 100 + slot);
    return head + QByteArray(HeaderLength - head.size(), '.');
}

// Port 2, slot 3 gives "N5TAP2-S03". The length must stay at ten, because enumeration_reply()
// reads exactly ten bytes.
QByteArray SimRs485Bus::module_id(int port, int slot)
{
    return "N5TAP" + QByteArray::number(port) + "-S" + QByteArray::number(slot).rightJustified(2, '0');
}

QByteArray SimRs485Bus::module_image(int port, int slot) const
{
    QMutexLocker lock(&mutex);
    return images[size_t(port)][size_t(slot)];
}

QByteArray SimRs485Bus::channel_ted_text(int port, int channel)
{
    // As the logger reports a channel's TED: a lead byte, the module ID, a 16-character 1-Wire UUID, the fields.
    return "#" + module_id(port, channel) + "OW" + QByteArray::number(1000000000000LL + port * 100 + channel)
           + "x$MANUF=VKD$SENEQ=0$SENSA=0.5$SENSB=2$LOCAT=Sensor" + QByteArray::number(channel)
           + "$PHYSU=bar$STCHK=0$$@UTCHK=0@@";
}

// Each ID bit takes one byte, highest bit first, and sits in 0x20, so a slot fills 80 bytes and 15
// slots fill 1200. 'N' (0x4E) in slot 0 starts with 0x9A for its 0 bit, then 0x61 for its 1 bit. A
// slot without a module has 0x20 set in all 80.
QByteArray SimRs485Bus::enumeration_reply(int port, const SimRs485Knobs& k) const
{
    QByteArray reply(Slots * 80, '\0');
    for (int s = 0; s < Slots; ++s) {
        const QByteArray id = k.module_slots.contains(s) ? module_id(port, s) : QByteArray(10, char(0xFF));
        for (int j = 0; j < 10; ++j)
            for (int b = 0; b < 8; ++b) {
                const bool bit = (uchar(id.at(j)) >> (7 - b)) & 1;
                // Other bits carry noise that the program must ignore.
                reply[80 * s + 8 * j + b] = char((bit ? 0x20 : 0x00) | ((s + j + b) % 2 ? 0x41 : 0x9A));
            }
    }
    if (k.enumeration_bytes < reply.size())
        reply.truncate(qMax(0, k.enumeration_bytes));
    else
        reply.append(QByteArray(k.enumeration_bytes - reply.size(), '\0'));
    return reply;
}

void SimRs485Bus::answer(int port, const QByteArray& line)
{
    // One copy serves the whole request, so a change of the knobs meanwhile cannot mix two
    // settings in one answer.
    const SimRs485Knobs k = knobs();
    if (k.modules_silent)
        return;
    if (line == ";AMOAD0\r\n") {
        queue_reply(port, enumeration_reply(port, k), k);
        return;
    }
    if (line.startsWith(";2730;0;reee") && line.endsWith("\r\n")) {
        bool ok = false;
        // The prefix is 12 characters and the line end 2. The module number is hexadecimal here
        // and counts from 1: "F" is module 15 in slot 14.
        const int module = line.mid(12, line.size() - 14).toInt(&ok, 16);
        if (!ok || module < 1 || module > Slots || !k.module_slots.contains(module - 1))
            return;
        const QByteArray image = module_image(port, module - 1);
        queue_reply(port, "#" + image + ";2730;0;OK\r\n", k);
        return;
    }
    // ";<text>;<length>;256;WREE<module>\r\n"
    if (line.startsWith(';') && line.endsWith("\r\n")) {
        const QByteArray body = line.mid(1, line.size() - 3);
        const QList<QByteArray> fields = body.split(';');
        if (fields.size() < 4 || !fields.last().startsWith("WREE") || fields.at(fields.size() - 2) != "256")
            return;
        bool ok = false;
        const int module = fields.last().mid(4).toInt(&ok, 10);
        const int length = fields.at(fields.size() - 3).toInt();
        // The text may hold semicolons itself, so the fixed fields are counted from the end and
        // the rest is joined again. ";A;B;3;256;WREE2" gives the text "A;B", length 3 and module
        // 2, which is slot 1.
        const QByteArray text = fields.mid(0, fields.size() - 3).join(';');
        if (!ok || module < 1 || module > Slots || !k.module_slots.contains(module - 1) || length != text.size())
            return;
        {
            QMutexLocker lock(&mutex);
            QByteArray& image = images[size_t(port)][size_t(module - 1)];
            // The new text replaces the old one entirely, so a shorter text leaves no remainder
            // behind.
            image = image.left(HeaderLength) + text;
        }
        queue_reply(port, "Ok\r\n", k);
    }
}

void SimRs485Bus::queue_reply(int port, const QByteArray& reply, const SimRs485Knobs& k)
{
    QByteArray records;
    // At least 1, or a knob of 0 would keep the loop from advancing. A 1200-byte answer at 100
    // bytes per record becomes 12 data records and 12 empty ones.
    const int step = qMax(1, k.record_bytes);
    for (int off = 0; off < reply.size(); off += step) {
        records += transparentRecord(port, reply.mid(off, step));
        records += transparentRecord(port, QByteArray());
    }
    QMutexLocker lock(&mutex);
    pending.append({port, records, k.late_bursts});
}

QByteArray SimRs485Bus::live_records(uint32_t counter)
{
    QByteArray out;
    {
        QMutexLocker lock(&mutex);
        for (auto it = pending.begin(); it != pending.end();) {
            // With late_bursts at 0 the answer leaves in the next burst, with 2 it is held back
            // twice and leaves in the third. An answer queued later with a smaller delay can
            // overtake it.
            if (it->bursts_left-- > 0) {
                ++it;
                continue;
            }
            out += it->records;
            it = pending.erase(it);
        }
    }
    return out + acquisition_records(counter);
}

QByteArray SimRs485Bus::acquisition_records(uint32_t counter)
{
    if (!config)
        return QByteArray();
    const SimRs485Knobs k = knobs();
    const int channels = k.module_slots.size();
    QByteArray out;
    for (int p = 0; p < Ports; ++p) {
        const StreamingClass_Cfg_RS485& rec = config->config()->cfg_rs485[size_t(p)];
        int& step = acquisition_step[size_t(p)];
        // Switching off N5TAP or the supply resets the port, so the next session runs through its
        // states from 1 again.
        if (!rec.n5tap_cfg.enabled || !rec.supply_out_enabled) {
            step = 0;
            continue;
        }
        const uint16_t mv = uint16_t(rec.voltage_lvl);
        // The first eight bursts carry states 1 to 8, the eighth also the TED texts. Samples start
        // with the ninth.
        if (step < 8) {
            // "starting..." up to "session running", one state per burst
            out += LB::rs485StatusFrame(uint8_t(p), uint8_t(++step), mv);
            if (step == 8)
                for (int c = 0; c < channels && c < 15; ++c)
                    out += LB::tedTextFrame(uint8_t(p), uint8_t(c), channel_ted_text(p, c));
            continue;
        }
        if (channels == 0)
            continue;
        uint16_t samples[15];
        uint16_t dti[15];
        const int n = qMin(channels, 15);
        // Channels are numbered by the count of modules, not by slot: modules in slots 3 and 7
        // stream as channels 0 and 1. With counter 27, channel 2 sends the sample 307 and the DTI
        // value 5002.
        for (int c = 0; c < n; ++c) {
            samples[c] = uint16_t(100 * (c + 1) + counter % 10);
            dti[c] = uint16_t(5000 + c);
        }
        out += LB::n5tapSamplesFrame(uint8_t(p), counter, samples, uint8_t(n));
        out += LB::n5tapStatusFrame(uint8_t(p), dti, uint8_t(n));
    }
    return out;
}
