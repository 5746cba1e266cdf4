// Raw-log entries (without a head) offered to the channel groups of a configuration that has every kind of group:
// DBC with a multiplexor, CCP on CAN with a split measurement, XCP on Ethernet, N5TAP, AGM, GPS, EtherCAT and an
// AIM module. Every group must keep its temporary file a whole number of its records, one per sample counted.
#include "fuzz_target.h"
#include "mdf4_channelgroup_list.h"
#include "mdf4_conversion_context.h"
#include "mdf4_cpu_timestamps.h"
#include "terminalstruct.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

// Swallows everything the conversion reports, so odd entries in an input cannot flood the output;
// failures show only through the traps in the target.
class QuietMessages : public MDF4_Conversion_Msg_Interface {
public:
    void reportStatus(const std::string&) override {}
    void reportWarning(const std::string&) override {}
    void reportError(const std::string&) override {}
    void reportProgress(int, int) override {}
};

// Makes an 8-bit recorded signal of message 0x100. Since the id is fixed, one frame feeds all
// signals made here, and callers space the starts eight bits apart to keep them from overlapping.
StreamingClass_DBC_Signal* dbc(const char* name, int16_t start, uint8_t mux, int32_t muxValue = 0)
{
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QString::fromLatin1(name);
    s->msgId = 0x100;
    s->startBit = start;
    s->bitLength = 8;
    s->dlc = 8;
    s->factor = 1;
    s->muxType = mux;
    s->muxValue = muxValue;
    s->flags = StreamingClass_DBC_Signal::kFlagRecord;
    return s;
}

// Describes one slot of an ODT. A measurement too long for its slot appears in several elements of
// the same name, each with split set and the offset of its first byte within the measurement.
StreamingClass_A2L_ODT_ELEMENT* element(quint8 number, quint8 size, const char* name, quint8 split, quint8 offset)
{
    auto* e = new StreamingClass_A2L_ODT_ELEMENT;
    e->element_number = number;
    e->size = size;
    e->names << QString::fromLatin1(name);
    e->split = split;
    e->split_offset = offset;
    return e;
}

// Fills a module with one DAQ list of two ODTs. The first carries all of W and bytes 0 and 1 of L,
// the second bytes 2 and 3 of L, so a full value of L needs both.
void setModule(StreamingClass_A2L_Module& module, quint8 transport, quint8 pid)
{
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    m->name = QStringLiteral("L");
    m->data_type = A2L_ULONG;
    m->conversion = QStringLiteral("id");
    auto* w = new StreamingClass_A2L_MEASUREMENT;
    w->name = QStringLiteral("W");
    w->data_type = A2L_SWORD;
    w->conversion = QStringLiteral("id");
    auto* method = new StreamingClass_A2L_COMPU_METHOD;
    method->name = QStringLiteral("id");
    module.set_measurements({m, w});
    module.set_compu_methods({method});
    module.get_a2l_cfg().set_transport(transport);
    auto* odt1 = new StreamingClass_A2L_ODT;
    odt1->pid = pid;
    odt1->set_elements({element(0, 2, "W", 0, 0), element(1, 2, "L", 1, 0)});
    auto* odt2 = new StreamingClass_A2L_ODT;
    // The ODTs take consecutive identifiers: a pid of 1 gives 1 and 2, a pid of 5 gives 5 and 6.
    odt2->pid = quint8(pid + 1);
    odt2->set_elements({element(0, 2, "L", 1, 2)});
    auto* daq = new StreamingClass_A2L_DAQ;
    daq->can_id = 0x200;
    daq->set_odts({odt1, odt2});
    module.get_a2l_cfg().set_daqs({daq});
}

// Builds the configuration on the first call and returns the same object afterwards. The guard
// matters because the lists are appended to: a second pass would add every DBC signal and the
// slave again.
TerminalStruct& configuration()
{
    static TerminalStruct cfg(QStringLiteral("fuzz"));
    static bool made = false;
    if (made)
        return cfg;
    made = true;
    cfg.cfg_can[0].dbc_signals << dbc("Plain", 0, DBC_MUX_NONE) << dbc("Sel", 8, DBC_MUX_SWITCH)
                               << dbc("M0", 16, DBC_MUX_MULTIPLEXED, 0) << dbc("M1", 24, DBC_MUX_MULTIPLEXED, 1);
    cfg.cfg_can[1].can_enabled = 1;
    setModule(cfg.cfg_can[1].a2l_module, ACTIVE_A2L_IF_CCP_XCP_O_CAN, 1);
    cfg.cfg_ethernet.set_module_selection(1);
    setModule(cfg.cfg_ethernet.get_a2l_module(), ACTIVE_A2L_IF_XCP_O_TCP, 5);
    cfg.cfg_rs485[0].n5tap_cfg.enabled = 1;
    cfg.cfg_rs485[0].supply_out_enabled = 1;
    cfg.cfg_agm.enabled = 1;
    cfg.cfg_gps.enabled = 1;
    cfg.cfg_ethercat[0].enabled = 1;
    auto* slave = new StreamingClass_EtherCAT_Slave;
    for (quint8 type : {quint8(1), quint8(3), quint8(7), quint8(50)}) {
        auto* s = new StreamingClass_EtherCAT_Signal;
        s->data_type = type;
        // Gives starts of 5, 15, 35 and 250, none on a byte boundary, so extraction has to shift
        // bits.
        s->start_bit = quint16(type * 5);
        s->mdf4_flag = 1;
        slave->signal_list << s;
    }
    cfg.cfg_ethercat[0].slave_list << slave;
    AimMsgMeta aim;
    aim.MsgId = 0x300;
    aim.msgLength = 8;
    // Two channels of two samples of two bytes fill the 8-byte message exactly.
    aim.channelsInMsg = 2;
    aim.samplesInMsg = 2;
    aim.sampleSizeInBytes = 2;
    aim.isSigned = true;
    cfg.cfg_can[2].set_aim_modules({aim});
    return cfg;
}

} // namespace

VKD_FUZZ_TARGET(rld_groups)
{
    vkdfuzz::quietMessages();
    static QTemporaryDir folder;
    QuietMessages messages;
    Interface_MDF4_CPU_Timestamps cpu;
    MDF4_Conversion_Context context(QString(), QString(), folder.path(), &messages, &cpu);
    // The context already points to cpu, so the link back can only be set once both exist.
    cpu.setConversionContext(&context);
    {
        MDF4_ChannelGroupList list(&context);
        list.addChannelGroups(configuration());
        StdLogEntry entry;
        size_t pos = 0;
        while (pos + 4 <= size) {
            // The reader is given only the bytes that remain, as the length field may claim more.
            entry.rebuild(data + pos, size - pos);
            const size_t length = size_t(data[pos + 2]) | size_t(data[pos + 3]) << 8;
            if (entry.valid)
                list.dispatchLogEntry(entry);
            // Steps by the claimed length even when the entry is invalid: length bytes 08 00
            // advance 12 bytes. A claim past the end of the input ends the loop.
            pos += std::max<size_t>(4, length + 4);
        }
        list.finishLog();
        for (const auto& g : list.groups()) {
            if (!g->tmpFile || !g->tmpFile->hasName() || g->dataChannels.empty())
                continue;
            // Groups that restart their records (N5TAP, AIM) are counted by their first channel.
            if (g->tmpFile->size() % g->recordSize() != 0)
                __builtin_trap();
            // With 10-byte records and 3 samples, 25 bytes fail the remainder check above and 40
            // bytes fail here.
            if (g->getSampleCount() > 0 && g->tmpFile->size() / g->recordSize() != g->getSampleCount())
                __builtin_trap();
        }
    }
    return 0;
}
