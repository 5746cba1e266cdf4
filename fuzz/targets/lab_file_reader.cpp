// LAB files as the selection dialog's "Load .lab" reads them: the reader's line rules, then the matching and
// placing of every pair into a small module with two DAQ lists.
#include "lab_file_reader.h"
#include "fuzz_target.h"
#include "lab_import.h"
#include "streamingclass_a2l_module.h"

#include <QByteArray>

VKD_FUZZ_TARGET(lab_file_reader)
{
    vkdfuzz::quietMessages();
    QList<LabPair> pairs;
    readLabText(QByteArray(reinterpret_cast<const char*>(data), int(size)), pairs);

    StreamingClass_A2L_Module module;
    StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
    cfg.transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    cfg.assign_strategy = DAQ_ASS_STRAT_OPT_MSG_CNT;
    for (int i = 0; i < 2; ++i) {
        auto* event = new StreamingClass_A2L_RASTER_EVENT;
        event->channel = quint8(i);
        event->short_name = QStringLiteral("%1ms").arg(10 * (i + 1));
        event->name = QStringLiteral("\"event %1\"").arg(i);
        cfg.raster_events.append(event);
        auto* daq = new StreamingClass_A2L_DAQ;
        daq->event_channel = quint8(i);
        daq->max_odt = 3;
        daq->odt_size = 7;
        cfg.daqs.append(daq);
    }
    const quint8 types[] = {A2L_UBYTE, A2L_UWORD, A2L_ULONG, A2L_A_UINT64, 12};
    for (int i = 0; i < 5; ++i) {
        auto* m = new StreamingClass_A2L_MEASUREMENT;
        m->name = QString(QLatin1Char(char('a' + i)));
        m->data_type = types[i];
        m->ecu_address = quint32(0x100 * i);
        module.measurements.append(m);
    }
    const LabImportReport report = importLabPairs(module, pairs);
    (void)report.text();
    return 0;
}
