/*
 * Fills a TerminalStruct with fixed sample values built from constants and loop indexes, so two
 * fresh objects come out with the same data. populateTerminalStruct goes through the configuration
 * section by section and hands the A2L modules of two CAN channels and of the Ethernet section to
 * populateModule. Many values are derived from the channel or slot number, so that mixing up two
 * array elements shows as a difference.
 */
#include "terminalstruct_sample.h"

#include "terminalstruct.h"

namespace recordtest {

namespace {

// The seed keeps the modules apart. The callers pass 0, 11 and 40; 40 gives ecu_40.a2l, send id
// 0x728, receive id 0x738, port 5595 and an activation of 40 % 3 = 1. It is also the last part of
// the IP address, so keep it between 0 and 255.
void populateModule(StreamingClass_A2L_Module& m, int seed, quint8 transport)
{
    m.set_enabled(1);
    m.a2l_file_name = QStringLiteral("ecu_%1.a2l").arg(seed);
    m.set_hsfz_activation(quint8(seed % 3));
    m.set_option_flags(1);
    StreamingClass_A2L_CFG& cfg = m.get_a2l_cfg();
    cfg.transport = transport;
    cfg.baudrate = 500000;
    cfg.sample_point = 80;
    cfg.can_id_send = 0x700 + seed;
    cfg.can_id_recv = 0x710 + seed;
    cfg.set_ip_address(QStringLiteral("192.168.1.%1").arg(seed));
    cfg.set_port(quint16(5555 + seed));
    // The lists hold pointers, so their objects are made on the heap and have to outlive this
    // function.
    QList<StreamingClass_A2L_MEASUREMENT*> measurements;
    auto* meas = new StreamingClass_A2L_MEASUREMENT;
    meas->name = QStringLiteral("Engine.Speed%1").arg(seed);
    meas->conversion = QStringLiteral("CM_RPM");
    measurements.append(meas);
    m.set_measurements(measurements);
    QList<StreamingClass_A2L_RASTER_EVENT*> events;
    auto* ev = new StreamingClass_A2L_RASTER_EVENT;
    ev->name = QStringLiteral("10ms");
    ev->channel = 1;
    events.append(ev);
    cfg.set_raster_events(events);
    QList<StreamingClass_A2L_DAQ*> daqs;
    auto* daq = new StreamingClass_A2L_DAQ;
    daq->name = QStringLiteral("DAQ0");
    daq->can_id = 0x720 + seed;
    daq->event_channel = 1;
    daqs.append(daq);
    cfg.set_daqs(daqs);
}

} // namespace

// Expects a freshly made object: filters, signals, slaves and the like are appended to what is
// there, so a second call on the same t would leave two filters in each CAN channel.
void populateTerminalStruct(TerminalStruct& t)
{
    for (int ch = 0; ch < 12; ++ch) {
        StreamingClass_Cfg_CAN& c = t.cfg_can[ch];
        // The remainders vary from channel to channel but stay small: channel 11 gets 1 and 2
        // here, channel 6 gets 0 for both.
        c.can_enabled = quint8(ch % 2);
        c.can_mode = quint8(ch % 3);
        c.termination = 1;
        c.clkdiv = quint16(1 + ch);
        c.tseg_1 = quint8(2 + ch);
        c.tseg_2 = quint8(1 + ch);
        c.sjw = 2;
        c.clkdiv_fast = 3;
        c.ext_remote_frames_reject = 1;
        StreamingClass_Cfg_CAN_Filter f;
        f.id1 = quint32(0x100 + ch);
        f.id2 = 0x7FF;
        c.filters.append(f);
        auto* s = new StreamingClass_DBC_Signal;
        s->name = QStringLiteral("Sig%1").arg(ch);
        s->unit = QStringLiteral("km/h");
        s->msgId = quint32(0x200 + ch);
        s->startBit = 8;
        s->bitLength = 12;
        s->factor = 0.25;
        s->flags = 3;
        s->dlc = 8;
        c.dbc_signals.append(s);
        // The first and the last channel get a filled module and the ten between stay as they
        // came, so one sample holds both kinds.
        if (ch == 0 || ch == 11)
            populateModule(c.a2l_module, ch, ACTIVE_A2L_IF_CCP_XCP_O_CAN);
        c.ch_group_custom_name = QStringLiteral("CAN%1").arg(ch);
        // Wraps at channel 8 to stay within 0 to 7: channel 11 gets 3.
        c.export_options = quint8(ch % 8);
        AimMsgMeta aim;
        aim.MsgId = 0x600 + ch;
        aim.msgLength = 8;
        aim.channelsInMsg = 4;
        aim.samplesInMsg = 1;
        aim.sampleSizeInBytes = 2;
        aim.isSigned = true;
        aim.name = QStringLiteral("Aim%1").arg(ch);
        aim.unit = QStringLiteral("bar");
        c.aim_modules.append(aim);
    }
    t.cfg_agm.enabled = 1;
    t.cfg_agm.mag_scale_x = 2048;
    // A negative value, so that a lost sign shows.
    t.cfg_agm.mag_offset_z = -77;
    t.cfg_agm.mag_skew[3] = 5;
    t.cfg_agm.gyro_scale = 6;
    t.cfg_gps.enabled = 1;
    t.cfg_byte_pair.byte_1 = 9;
    t.cfg_log_trigger.trigger_on_signal = 1;
    t.cfg_log_trigger.input_options_enabled = 1;
    t.cfg_log_trigger.logfile_split_input = 2;
    t.cfg_log_trigger.delay_seconds = 30;
    t.cfg_log_trigger.stop_if_value_lower = 1;
    t.cfg_log_trigger.signal_value = 12.5;
    // The number, name and message id agree with what the loop above gave cfg_can[3]: Sig3 and
    // 0x200 + 3.
    t.cfg_log_trigger.can_nr = 3;
    t.cfg_log_trigger.trigger_signal.name = QStringLiteral("Sig3");
    t.cfg_log_trigger.trigger_signal.msgId = 0x203;
    t.cfg_log_trigger.mux_signal.name = QStringLiteral("Mux");
    t.cfg_event_measurement.event_measurement_name = QStringLiteral("Test_Drive-1.0");
    t.cfg_event_measurement.aux_supply_control = 2;
    for (int i = 0; i < 10; ++i) {
        t.cfg_rs485[i].supply_out_enabled = quint8(i & 1);
        // Runs from 4900 in slot 0 to 5350 in slot 9.
        t.cfg_rs485[i].voltage_lvl = qint16(4900 + 50 * i);
        t.cfg_rs485[i].n5tap_cfg.enabled = 1;
        t.cfg_rs485[i].n5tap_cfg.mode = quint8(i % 4);
        t.cfg_rs485[i].n5tap_cfg.sample_rate = quint8(i % 4);
    }
    for (int i = 0; i < 8; ++i) {
        // Slot 0 alone is enabled, yet all eight get a slave with one signal, so disabled slots
        // carry content too.
        t.cfg_ethercat[i].enabled = quint8(i == 0);
        t.cfg_ethercat[i].sample_rate = quint16(10 + i);
        auto* slave = new StreamingClass_EtherCAT_Slave;
        slave->slave_nr = quint16(i);
        slave->name = QStringLiteral("Slave %1").arg(i);
        slave->vendor_id = 2;
        slave->product_id = 0x0C1E3052;
        slave->revision = 0x00100000;
        auto* signal = new StreamingClass_EtherCAT_Signal;
        signal->name = QStringLiteral("AI%1").arg(i);
        signal->unit = QStringLiteral("V");
        signal->description = QStringLiteral("Add a Note...");
        signal->bit_length = 16;
        signal->data_type = 3;
        signal->multiplier = 0.001;
        signal->mdf4_flag = 1;
        slave->signal_list.append(signal);
        t.cfg_ethercat[i].slave_list.append(slave);
    }
    StreamingClass_Cfg_Ethernet& eth = t.cfg_ethernet;
    eth.set_module_selection(3);
    // Seed 40 lies outside the channel numbers, so the seeded names and ids differ from those of
    // the CAN modules.
    populateModule(eth.get_a2l_module(), 40, ACTIVE_A2L_IF_XCP_O_UDP);
    eth.get_hsfz_cfg().set_fallback_ip_address(QStringLiteral("169.254.1.1"));
    eth.get_hsfz_cfg().get_tunneling_filters().append({4, 0x01, 0x3D, 0});
    eth.get_hsfz_cfg().get_tunneling_filters().append({1, 0x100, 0x1FF, 0});
    eth.get_hsfz_cfg().set_tunneling_enabled(true);
    eth.get_hsfz_cfg().set_mirroring_ingress_mask(0x03);
    eth.get_hsfz_cfg().set_option_flags(1);
    eth.set_ch_group_custom_name(QStringLiteral("ETH"));
    eth.set_export_options(5);
}

} // namespace recordtest
