// The strain-gauge page's receiving half: the modules' frames into the module records, and the reads that
// fetch a module's settings one at a time with an answer time-out.
#include "module_aim_8_16_dms.h"

#include "aim_page_connection.h"
#include "aim_timer.h"
#include "can_msg_class.h"
#include "prompter.h"
#include "ui_module_aim_8_16_dms.h"

using das::DasModuleState;

namespace {

// Each read restarts this countdown. advance_setup_reads stops it once the chosen module has
// nothing pending.
constexpr int kRequestTimeoutMs = 8000;
// Ten status frames are summed and the eleventh stores their mean, so its own reading is not
// added.
constexpr int kTemperatureSamples = 10;

// The answer length of each read kind.
constexpr int kAnswerLength[das::ReadKinds] = {8, 8, 2, 2, 8, 8};

// Low byte first: bytes 0x34, 0x12 give 0x1234. The caller must make sure that both bytes exist in
// the frame.
uint16_t u16(const uint8_t* d)
{
    return uint16_t(d[0] | (d[1] << 8));
}

// Low byte first as in u16. Each byte is widened before its shift, because a plain int shifted by
// 24 could run into the sign bit.
uint32_t u32(const uint8_t* d)
{
    return uint32_t(d[0]) | (uint32_t(d[1]) << 8) | (uint32_t(d[2]) << 16) | (uint32_t(d[3]) << 24);
}

} // namespace

// Sorts each frame of a batch in turn: a module's own answer and status IDs first, then the chosen
// module's data IDs. Frames that match neither can still trigger the automatic module choice at
// the end of the loop body.
void Module_AIM_8_16_DMS::slot_receive_can_msg_list(int bus, QList<CAN_Msg_Class*> frames)
{
    if (bus != canBus || !moduleActive)
        return;
    bool streamHeard = false;
    for (const CAN_Msg_Class* f : frames) {
        int k = 0;
        // A module answers on commandId + 1 and reports status on commandId + 2. The search ends
        // with k equal to das::Modules when the frame belongs to none of them.
        while (k < das::Modules && f->id != modules[size_t(k)].commandId + 1
               && f->id != modules[size_t(k)].commandId + 2)
            ++k;
        if (k < das::Modules) {
            DasModuleState& m = modules[size_t(k)];
            if (!m.seen) {
                m.seen = 1;
                if (!m.firstShow)
                    m.firstShow = 1;
            }
            if (f->id == m.commandId + 2) {
                take_status(m, *f);
            } else {
                // The answer is stored in the record of the module that sent it, but the set-up
                // step that follows works on the chosen module.
                take_answer(m, *f);
                advance_setup_reads();
            }
            continue;
        }
        // The data IDs start at the base taken from the module's status frame: four IDs for
        // channels and a fifth for the angle counter.
        if (selectedModule) {
            const uint32_t base = selectedModule->dataBaseId;
            if (f->id >= base && f->id <= base + 4) {
                streamHeard = true;
                take_data(*f);
            }
        }
        // Entry 0 stands for no choice, so module j sits at entry j + 1 and the first module seen
        // wins. Status and answer frames have already left through the continue above, so the
        // choice waits for another frame.
        if (form->comboBox_choose_DAS->currentIndex() == 0) {
            for (int j = 0; j < das::Modules; ++j) {
                if (modules[size_t(j)].seen == 1) {
                    // Runs the module-change slot, which starts everything again for that module.
                    form->comboBox_choose_DAS->setCurrentIndex(j + 1);
                    break;
                }
            }
        }
    }
    // Nothing runs between the frames of one batch, so one restart stands for one per data frame.
    if (streamHeard)
        dataStreamTimer->start(aim::kStreamTimeoutMs);
}

void Module_AIM_8_16_DMS::take_status(DasModuleState& m, const CAN_Msg_Class& f)
{
    // Each field is read only when the frame carries its bytes.
    if (f.length > 1) {
        m.angleOn = (f.data[1] & 0x80) ? 1 : 0;
        // One flag serves the whole page: the latest status frame of whichever module sets it, and
        // send_request refuses to send while it is set.
        busOverload = (f.data[1] & 0x40) ? 1 : 0;
    }
    if (f.length > 3) {
        if (m.temperatureSampleCount < kTemperatureSamples) {
            ++m.temperatureSampleCount;
            // The raw value is signed, in quarter steps: 100 adds 25.0 and -4 adds -1.0.
            m.temperatureSampleSum += float(int16_t(u16(f.data + 2)) * 0.25);
        } else {
            m.temperature = m.temperatureSampleSum / float(kTemperatureSamples);
            m.temperatureSampleCount = 0;
            m.temperatureSampleSum = 0;
        }
    }
    if (f.length > 4)
        m.dataBaseId = f.data[4];
}

// An answer does not say which read it belongs to, so the pending flag decides how its bytes are
// decoded. This works because send_request allows one open read per module.
void Module_AIM_8_16_DMS::take_answer(DasModuleState& m, const CAN_Msg_Class& f)
{
    int kind = 0;
    while (kind < das::ReadKinds && !m.pending[kind])
        ++kind;
    // A frame of the wrong length leaves the flag set, so the read stays open until a fitting
    // answer or the time-out.
    if (kind == das::ReadKinds || f.length != kAnswerLength[kind])
        return;
    const uint8_t* d = f.data;
    switch (kind) {
    case das::ReadSensitivity:
        // The channel index comes from the frame itself, so it is checked before it is used as an
        // array index.
        if (d[4] < das::Channels)
            m.sensitivity[d[4]] = d[0];
        break;
    case das::ReadEncoder:
        m.encoderLines = u32(d);
        break;
    case das::ReadFrequency:
        m.outputFrequencyRaw = u16(d);
        break;
    case das::ReadBridgeMask:
        // Bit i belongs to channel i + 1: a mask of 0x0005 marks channels 1 and 3 as half bridge.
        for (int i = 0; i < das::Channels; ++i)
            m.bridgeHalf[i] = (u16(d) >> i) & 1;
        break;
    case das::ReadVersionsKind:
        // Bytes d[1] = 1 and d[0] = 3 give 13 tenths, version 1.3. Below 13 the hardware version
        // is set to -1 instead of being read from d[4].
        m.softwareTenths = d[1] * 10 + d[0];
        m.softwareVersion = float(d[1] + d[0] / 10.0);
        m.hardwareVersion = m.softwareTenths >= 13 ? float(d[4]) : -1.0f;
        break;
    default: // the second version read stores nothing
        break;
    }
    // Clearing the flag is what lets the next read of this module go out.
    m.pending[kind] = 0;
}

// Needs a chosen module, which the caller has checked, along with the ID range.
void Module_AIM_8_16_DMS::take_data(const CAN_Msg_Class& f)
{
    DasModuleState& m = *selectedModule;
    const uint32_t j = f.id - m.dataBaseId;
    if (j < 4 && f.length >= 8) {
        // Frame j holds four signed values: j = 2 fills channelRaw[8] to [11] and raises
        // channelCount to at least 12. The count never shrinks here, so the order of frames does
        // not matter.
        for (int i = 0; i < 4; ++i)
            m.channelRaw[4 * j + uint32_t(i)] = int16_t(u16(f.data + 2 * i));
        m.channelCount = std::max(m.channelCount, int32_t(4 * (j + 1)));
    } else if (j == 4 && f.length >= 4) {
        m.angleCounter = u32(f.data);
        // The arrival of a counter frame is itself taken as proof that the angle output is on.
        m.angleOn = 1;
    }
}

// Returns false, with nothing sent or changed, when a read is not possible now. On success the
// pending flag tells take_answer how to decode the reply.
bool Module_AIM_8_16_DMS::send_request(int kind, uint8_t argument)
{
    DasModuleState* m = selectedModule;
    if (!m || canBus > 11 || !m->seen || busOverload || m->any_pending())
        return false;
    requestTimer->start(kRequestTimeoutMs);
    switch (kind) {
    case das::ReadSensitivity:
        m->sensitivityRequestChannel = argument;
        send_command(das::CmdRead, argument);
        break;
    case das::ReadEncoder:
        send_command(das::CmdRead, das::ReadEncoderLines);
        break;
    case das::ReadFrequency:
        send_command(das::CmdFrequency, 0, 0x01000000u); // byte 7 = 1: read back
        break;
    case das::ReadBridgeMask:
        send_command(das::CmdBridge, 1);
        break;
    default:
        // Both version reads send this same command and differ only in the pending flag that is
        // set.
        send_command(das::CmdVersions);
        break;
    }
    m->pending[kind] = 1;
    return true;
}

// Sends the next set-up read once the last one is answered: versions, frequency, encoder lines,
// bridge mask, then one sensitivity per channel from step 4 on.
void Module_AIM_8_16_DMS::advance_setup_reads()
{
    DasModuleState* m = selectedModule;
    if (!m || m->any_pending())
        return;
    requestTimer->stop();
    const int step = m->setupStep;
    bool sent = false;
    bool channelRead = false;
    switch (step) {
    case DasModuleState::SetupComplete:
        return;
    case 0:
        sent = send_request(das::ReadVersionsKind, 0);
        break;
    case 1:
        sent = send_request(das::ReadFrequency, 0);
        break;
    case 2:
        sent = send_request(das::ReadEncoder, 0);
        break;
    case 3:
        sent = send_request(das::ReadBridgeMask, 0);
        break;
    default:
        if (m->channelCount == 0) {
            m->setupStep = 0; // no data frame yet: start over until the channels are known
            return;
        }
        sent = send_request(das::ReadSensitivity, uint8_t(step - 4));
        channelRead = true;
        break;
    }
    // A refused read keeps its step, so the next call tries it again.
    if (!sent)
        return;
    ++m->setupStep;
    // With 8 channels, sending step 11 (channel index 7) moves the step to 12, and 12 - 4 reaches
    // 8. Set-up thus counts as complete when the last read is sent, before its answer arrives.
    if (channelRead && m->setupStep - 4 >= m->channelCount)
        m->setupStep = DasModuleState::SetupComplete;
}

// Sends one read per call in a cycle of seven. The state moves on even if send_request refuses, so
// a refused read waits for the next round.
void Module_AIM_8_16_DMS::periodic_request()
{
    const int tab = form->tabWidget_aim_channels->currentIndex();
    switch (pollState) {
    case 0:
        send_request(das::ReadFrequency, 0);
        pollState = 1;
        break;
    case 1:
        send_request(das::ReadEncoder, 0);
        pollState = 2;
        break;
    case 2:
        // Each tab covers two channels: tab index 2 reads channel indexes 4 and 5, in this state
        // and the next.
        send_request(das::ReadSensitivity, uint8_t(2 * tab));
        pollState = 3;
        break;
    case 3:
        send_request(das::ReadSensitivity, uint8_t(2 * tab + 1));
        pollState = 4;
        break;
    case 4:
        send_request(das::ReadVersionsKind, 0);
        pollState = 5;
        break;
    case 5:
        send_request(das::ReadVersionsAgain, 0);
        pollState = 6;
        break;
    default:
        send_request(das::ReadBridgeMask, 0);
        pollState = 0;
        break;
    }
}

void Module_AIM_8_16_DMS::can_ask_request_timeout_slot()
{
    // Clears the flags of all modules, not just the chosen one, because an open flag would block
    // that module's reads. setupStep is already past the lost read, so set-up goes on with the
    // following one.
    for (DasModuleState& m : modules)
        std::fill(std::begin(m.pending), std::end(m.pending), uint8_t(0));
    prompt::warning(this, QStringLiteral("Timeout"), QStringLiteral("DAS-module command timeout."));
}
