// The import of whole files: one fixture per transport (CCP, XCP on CAN static and dynamic, UDP, TCP), each on
// both interface kinds, and the progress window running an import in its thread.
#include "a2l_file_loader.h"
#include "a2l_import_support.h"
#include "a2l_measurement_extract.h"
#include "a2l_target_interface.h"
#include "loada2lasync.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace a2limporttest;

namespace {

// What a failed import must leave behind: no partly filled lists, no active transport and no file
// name that would make the module look loaded.
void expectEmpty(const StreamingClass_A2L_Module& module)
{
    EXPECT_TRUE(module.measurements.isEmpty());
    EXPECT_TRUE(module.compu_methods.isEmpty());
    EXPECT_TRUE(module.compu_vtabs.isEmpty());
    EXPECT_TRUE(module.a2l_cfg.daqs.isEmpty());
    EXPECT_TRUE(module.a2l_cfg.raster_events.isEmpty());
    EXPECT_EQ(module.a2l_cfg.transport, ACTIVE_A2L_IF_NONE);
    EXPECT_TRUE(module.a2l_file_name.isEmpty());
}

} // namespace

TEST(A2lImportFixtures, CcpOnCan)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = runImport(importFixture("ccp.a2l"), A2L_TARGET_CAN, module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_TRUE(run.error.isEmpty());
    EXPECT_TRUE(run.warning.isEmpty());
    // The texts have to be delivered before the finished signal, since a receiver of that signal
    // may read them at once.
    EXPECT_EQ(run.order.mid(run.order.size() - 2), QStringList({"texts", "finished"}));
    // The exact sequence of steps. Kinds of blocks that have no text here, such as numeric tables,
    // were not met in the file.
    EXPECT_EQ(run.status, QStringList({"Reading Computational Methods..", "Reading Compu Vtabs..",
                                       "Reading Interface data..", "Sorting Event List..", "Sorting DAQs..",
                                       "Updating Measurements..", "Checking Compu Method <-> Measurement validity."}));
    // Each entry holds the total, the index and the name. With three measurements only the first
    // (index 0) and the last (index 2) are reported; "n_engine" at index 1 is passed without a
    // report.
    ASSERT_EQ(run.progress.size(), 2);
    EXPECT_EQ(run.progress[0], std::make_tuple(3ull, 0ull, QString("gear")));
    EXPECT_EQ(run.progress[1], std::make_tuple(3ull, 2ull, QString("t_oil")));

    // The label joins the name of the file, without its directory, and a name from inside the
    // file.
    EXPECT_EQ(module.a2l_file_name, "ccp.a2l - CCP_ECU");
    const StreamingClass_A2L_CFG& cfg = module.a2l_cfg;
    EXPECT_EQ(cfg.transport, ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    EXPECT_EQ(cfg.daq_mode, StreamingClass_A2L_CFG::kDaqModeBurst); // not XCP
    EXPECT_EQ(cfg.ccp_version, 0x201);
    EXPECT_EQ(cfg.blob_version, 0x100);
    EXPECT_EQ(cfg.can_id_send, 0x200);
    EXPECT_EQ(cfg.can_id_recv, 0x201);
    EXPECT_EQ(cfg.station_address, 0x39);
    EXPECT_EQ(cfg.byte_order, 2);
    EXPECT_EQ(cfg.baudrate, 1000000);
    EXPECT_EQ(cfg.sample_point, 80);
    EXPECT_EQ(cfg.sample_rate, 2);
    EXPECT_EQ(cfg.btl_cycles, 16);
    EXPECT_EQ(cfg.sjw, 3);
    EXPECT_EQ(cfg.address_extension, 1);
    EXPECT_EQ(cfg.consistency, StreamingClass_A2L_CFG::kConsistencyOdt);
    EXPECT_EQ(cfg.assign_strategy, DAQ_ASS_STRAT_NO_SPLIT); // CONSISTENCY overrides BYTES_ONLY
    EXPECT_EQ(cfg.optional_cmds, QList<qint16>({0x11, 0x12}));

    // Rasters by channel; names without the quotes of the file's strings.
    ASSERT_EQ(cfg.raster_events.size(), 2);
    // The raster on channel 0 comes first although its period of 10 is longer than that of the "10
    // ms" source on channel 1: the channel decides the order, not the speed.
    EXPECT_EQ(cfg.raster_events[0]->name, "100 ms raster");
    EXPECT_EQ(cfg.raster_events[0]->short_name, "r100");
    EXPECT_EQ(cfg.raster_events[0]->channel, 0);
    EXPECT_EQ(cfg.raster_events[0]->period_unit, 4);
    EXPECT_EQ(cfg.raster_events[0]->period_rate, 10);
    EXPECT_EQ(cfg.raster_events[1]->channel, 1);
    // The sources in the order of their QP_BLOBs' numbers, which they keep.
    ASSERT_EQ(cfg.daqs.size(), 2);
    const StreamingClass_A2L_DAQ* fast = cfg.daqs[0];
    const StreamingClass_A2L_DAQ* slow = cfg.daqs[1];
    EXPECT_EQ(fast->daq_number, 0);
    EXPECT_EQ(slow->daq_number, 1);
    EXPECT_EQ(slow->name, "100 ms");
    // A source refers to its raster by channel: "100 ms" runs on channel 0, the "100 ms raster"
    // above, and "10 ms" on channel 1.
    EXPECT_EQ(slow->event_channel, 0);
    EXPECT_EQ(slow->max_odt, 4);
    EXPECT_EQ(slow->can_id, 0);
    EXPECT_EQ(fast->name, "10 ms");
    EXPECT_EQ(fast->event_channel, 1);
    EXPECT_EQ(fast->max_odt, 8);
    // The top bit marks the 29-bit form and the rest is the identifier: 0x80000000 + 0x300. The
    // cast compares the bits as an unsigned number.
    EXPECT_EQ(quint32(fast->can_id), 0x80000300u); // a 29-bit identifier stays marked
    EXPECT_EQ(fast->first_pid, 0x10);
    EXPECT_EQ(fast->period_unit, 4);
    EXPECT_EQ(fast->period_rate, 1);
    // An 8-byte CAN frame has 7 bytes left for data after the one-byte packet identifier.
    for (const StreamingClass_A2L_DAQ* daq : cfg.daqs)
        EXPECT_EQ(daq->odt_size, 7);

    EXPECT_EQ(measurementNames(module), QStringList({"gear", "n_engine", "t_oil"}));
    const StreamingClass_A2L_MEASUREMENT* gear = measurementNamed(module, "gear");
    EXPECT_EQ(gear->ecu_address, 0x1004u);
    EXPECT_EQ(gear->ecu_address_extension, 1); // 0x1 read as written
    EXPECT_EQ(gear->byte_order, A2L_MSB_LAST); // from MOD_COMMON
    EXPECT_EQ(gear->data_type, A2L_UBYTE);
    // Differs from "gear", so the default of MOD_COMMON does not overwrite each measurement.
    EXPECT_EQ(measurementNamed(module, "n_engine")->byte_order, A2L_MSB_FIRST);
    EXPECT_EQ(measurementNamed(module, "n_engine")->long_identifier, "engine speed");
    EXPECT_EQ(measurementNamed(module, "t_oil")->lower_limit, -40.0);

    // Degree and micro signs survive in units, long identifiers and verbal texts.
    ASSERT_EQ(module.compu_methods.size(), 3);
    EXPECT_EQ(module.compu_methods[0]->name, "ident");
    EXPECT_EQ(module.compu_methods[0]->unit, QString::fromUtf8("µs"));
    const StreamingClass_A2L_COMPU_METHOD* lin = module.compu_methods[1];
    EXPECT_EQ(lin->conversion_type, A2L_CONV_LINEAR);
    EXPECT_EQ(lin->unit, QString::fromUtf8("°C"));
    EXPECT_EQ(lin->long_identifier, QString::fromUtf8("oil temperature °C"));
    // The factor comes first and the offset second: a raw value of 160 gives 0.5 * 160 - 40 = 40.
    EXPECT_EQ(lin->coeffs_linear[0], 0.5);
    EXPECT_EQ(lin->coeffs_linear[1], -40.0);
    EXPECT_EQ(module.compu_methods[2]->compu_tab_ref, "vt_states");
    ASSERT_EQ(module.compu_vtabs.size(), 1);
    ASSERT_EQ(module.compu_vtabs[0]->pairs.size(), 3);
    EXPECT_EQ(module.compu_vtabs[0]->pairs[2]->text, QString::fromUtf8("hot °"));
}

// With dynamic lists the file does not describe the lists themselves, so the import creates one
// for each event it keeps. Name, channel and period of a list come from its event, its CAN id from
// the slave.
TEST(A2lImportFixtures, XcpOnCanDynamicGeneratesOneDaqListPerEvent)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = runImport(importFixture("xcp_can_dynamic.a2l"), A2L_TARGET_CAN, module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    // Compared whole, so this fallback must be the only thing the import warns about.
    EXPECT_EQ(run.warning, "Some Measurments didnt specify the byte order, the setting from the protocol layer was "
                           "applied as a workaround!");
    const StreamingClass_A2L_CFG& cfg = module.a2l_cfg;
    EXPECT_EQ(cfg.transport, ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    // The mode is a set of flags joined by OR. Testing for equality also proves that no further
    // flag is set.
    EXPECT_EQ(cfg.daq_mode, StreamingClass_A2L_CFG::kDaqModeDynamic | StreamingClass_A2L_CFG::kDaqModeXcp
                                | StreamingClass_A2L_CFG::kDaqModeIdentificationAbsolute);
    EXPECT_EQ(cfg.ccp_version, 0x100);
    EXPECT_EQ(cfg.can_id_send, 0x7E0);
    // The slave id 0x7E8 carries the mark of a 29-bit identifier, while the master id above has
    // none. The two directions are marked independently.
    EXPECT_EQ(quint32(cfg.can_id_recv), 0x800007E8u);
    EXPECT_EQ(cfg.baudrate, 500000);
    EXPECT_EQ(cfg.sample_point, 75);
    EXPECT_EQ(cfg.sample_rate, 1);
    EXPECT_EQ(cfg.btl_cycles, 16);
    EXPECT_EQ(cfg.sjw, 2);
    EXPECT_EQ(cfg.byte_order, 1);
    EXPECT_EQ(cfg.address_extension, 2);
    EXPECT_EQ(cfg.daq_flags, StreamingClass_A2L_CFG::kDaqFlagOverloadIndicationPid);
    EXPECT_EQ(cfg.consistency, 0x0A);
    EXPECT_EQ(cfg.assign_strategy, DAQ_ASS_STRAT_OPT_MSG_CNT);

    // Events: Id 0x03 reads 3, the STIM event is left out; sorted by channel.
    ASSERT_EQ(cfg.raster_events.size(), 2);
    // The channels may have gaps: the events sit at indexes 0 and 1 but have the channels 1 and 3,
    // so an index must not be used as a channel.
    EXPECT_EQ(cfg.raster_events[0]->short_name, "ev1");
    EXPECT_EQ(cfg.raster_events[0]->channel, 1);
    EXPECT_EQ(cfg.raster_events[1]->short_name, "ev10");
    EXPECT_EQ(cfg.raster_events[1]->channel, 3);
    EXPECT_EQ(cfg.raster_events[1]->period_rate, 10);
    EXPECT_EQ(cfg.raster_events[1]->period_unit, 6);

    ASSERT_EQ(cfg.daqs.size(), 2);
    for (const StreamingClass_A2L_DAQ* daq : cfg.daqs) {
        EXPECT_EQ(daq->max_odt, 64);
        EXPECT_EQ(daq->first_pid, 0x7F);
        EXPECT_EQ(daq->odt_size, 7);
        EXPECT_EQ(quint32(daq->can_id), 0x800007E8u);
        EXPECT_EQ(daq->period_unit, 6);
    }
    // The name is "DAQ - " followed by the event's short name.
    EXPECT_EQ(cfg.daqs[0]->name, "DAQ - ev1");
    EXPECT_EQ(cfg.daqs[0]->event_channel, 1);
    EXPECT_EQ(cfg.daqs[0]->period_rate, 1);
    EXPECT_EQ(cfg.daqs[1]->name, "DAQ - ev10");
    EXPECT_EQ(cfg.daqs[1]->event_channel, 3);
    EXPECT_EQ(cfg.daqs[1]->period_rate, 10);

    // No byte order in the file but the protocol layer's MSB_FIRST: big-endian values.
    const StreamingClass_A2L_MEASUREMENT* speed = measurementNamed(module, "n_engine");
    ASSERT_NE(speed, nullptr);
    // This value is distinct from A2L_MSB_FIRST and so records that the order was taken from the
    // protocol layer and not from the measurement.
    EXPECT_EQ(speed->byte_order, A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST);
    const uint8_t payload[] = {0x12, 0x34};
    // The first byte is the most significant: 0x12 * 256 + 0x34 = 0x1234. This ties the stored
    // byte order to the way the value is decoded later.
    EXPECT_EQ(extractMeasurementU64(payload, 2, 0, speed).value, 0x1234u);
}

// The file's lists fix no event (EVENT_FIXED): in the order of their numbers, each runs on the event at its place
// among the DAQ events in the order of their channels, said in the warning; the last has none and is left out.
TEST(A2lImportFixtures, XcpOnCanStaticListsRunOnTheEventAtTheirPlace)
{
    StreamingClass_A2L_Module module;
    const ImportRun run = runImport(importFixture("xcp_can_static.a2l"), A2L_TARGET_CAN, module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    const StreamingClass_A2L_CFG& cfg = module.a2l_cfg;
    // Only this one flag is tested here; the other mode flags are left open.
    EXPECT_EQ(cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic, 0);
    // Two events serve two lists, so the list with the highest number, 3, goes without one.
    ASSERT_EQ(cfg.daqs.size(), 2);
    // DAQ_LIST 0 on the event of the lowest channel.
    const StreamingClass_A2L_DAQ* first = cfg.daqs[0];
    EXPECT_EQ(first->event_channel, 1);
    EXPECT_EQ(first->max_odt, 2);
    EXPECT_EQ(first->name, "DAQ - ev1");
    EXPECT_EQ(first->period_rate, 1);
    EXPECT_EQ(quint32(first->can_id), 0x800007E8u);
    // DAQ_LIST 0x0001 on the next one.
    const StreamingClass_A2L_DAQ* second = cfg.daqs[1];
    EXPECT_EQ(second->event_channel, 3);
    // The number of ODTs stays that of the file's own list, while name and period come from the
    // event assigned to it.
    EXPECT_EQ(second->max_odt, 5);
    EXPECT_EQ(second->first_pid, 0x80);
    EXPECT_EQ(second->name, "DAQ - ev10");
    EXPECT_EQ(second->period_rate, 10);
    EXPECT_EQ(quint32(second->can_id), 0x800007E8u);
    for (const StreamingClass_A2L_DAQ* daq : cfg.daqs)
        EXPECT_EQ(daq->odt_size, 7);
    // The number in brackets is the line inside the fixture, so inserting a line above the lists
    // there changes the expected text.
    EXPECT_TRUE(run.warning.contains("DAQ_LIST 0 (line 34) fixes no event (EVENT_FIXED): it runs on the event \"ev1\" "
                                     "(channel 1), the one at its place"))
        << run.warning.toStdString();
    EXPECT_TRUE(run.warning.contains("DAQ_LIST 3 (line 33) fixes no event (EVENT_FIXED) and no event is left at its "
                                     "place: left out"))
        << run.warning.toStdString();

    // The measurement's own byte order wins; the others get the protocol layer's.
    EXPECT_EQ(measurementNamed(module, "n_engine")->byte_order, A2L_MSB_FIRST);
    EXPECT_EQ(measurementNamed(module, "t_oil")->byte_order, A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST);
}

// Runs the same checks for both Ethernet transports; the cases differ in transport, address and
// protocol version.
TEST(A2lImportFixtures, XcpOnEthernet)
{
    struct Case {
        const char* file;
        quint8 transport;
        quint16 port;
        const char* address;
        const char* version;
    };
    const Case cases[] = {
        {"xcp_udp.a2l", ACTIVE_A2L_IF_XCP_O_UDP, 5555, "192.168.1.20", "1.4"},
        {"xcp_tcp.a2l", ACTIVE_A2L_IF_XCP_O_TCP, 5555, "10.0.0.7", "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(importFixture(c.file), A2L_TARGET_ETHERNET, module);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        EXPECT_TRUE(run.warning.isEmpty()); // the missing byte orders count only on CAN
        const StreamingClass_A2L_CFG& cfg = module.a2l_cfg;
        EXPECT_EQ(cfg.transport, c.transport);
        EXPECT_TRUE(cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeXcp);
        EXPECT_EQ(cfg.port, c.port);
        EXPECT_EQ(cfg.ip_address, c.address);
        EXPECT_EQ(cfg.protocol_version, c.version);
        ASSERT_EQ(cfg.daqs.size(), 2);
        // On Ethernet there is no CAN identifier, so the field stays 0.
        EXPECT_EQ(cfg.daqs[0]->can_id, 0);
        // Protocol layer MSB_LAST: little-endian values.
        const StreamingClass_A2L_MEASUREMENT* oil = measurementNamed(module, "t_oil");
        EXPECT_EQ(oil->byte_order, A2L_LITTLE_ENDIAN);
        const uint8_t payload[] = {0x12, 0x34};
        // The first byte is the least significant here: 0x34 * 256 + 0x12 = 0x3412. The same
        // payload read through "n_engine" on the next line gives 0x1234, so the byte order applies
        // per measurement and not per file.
        EXPECT_EQ(extractMeasurementU64(payload, 2, 0, oil).value, 0x3412u);
        EXPECT_EQ(extractMeasurementU64(payload, 2, 0, measurementNamed(module, "n_engine")).value, 0x1234u);
    }
}

// Loads each transport on the interface kind that does not fit. The import must refuse the file
// with a text that points to the right kind and must not leave half of its contents in the module.
TEST(A2lImportFixtures, WrongInterfaceKindFailsWithItsTextAndLeavesAnEmptyModule)
{
    struct Case {
        const char* file;
        int kind;
        const char* error;
    };
    // The texts are compared character for character, spaces and line breaks included, so a change
    // of wording has to be made here too.
    const Case cases[] = {
        {"ccp.a2l", A2L_TARGET_ETHERNET,
         "This file does support only CAN CCP.\nPlease try to load it under a CAN interface!"},
        {"xcp_can_dynamic.a2l", A2L_TARGET_ETHERNET,
         "This file does not contain a valid Ethernet configuration but it supports CAN.\nPlease try to load it "
         "under the CAN Iterfaces!"},
        {"xcp_udp.a2l", A2L_TARGET_CAN,
         "This file does not contain a valid CAN configuration but it supports UDP. \n Please try to load it under "
         "the Ethernet Interfaces!"},
        {"xcp_tcp.a2l", A2L_TARGET_CAN,
         "This file does not contain a valid CAN configuration but it supports TCP.\nPlease try to load it under the "
         "Ethernet Interfaces!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StreamingClass_A2L_Module module;
        const ImportRun run = runImport(importFixture(c.file), c.kind, module);
        // A refused file still reports that the import has finished; a window waiting for that
        // report would otherwise stay open.
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(run.success);
        EXPECT_EQ(run.error, c.error);
        expectEmpty(module);
    }
}

TEST(A2lImportFixtures, ProgressWindowRunsTheImportInItsThread)
{
    LoadA2lAsync window;
    // Connected before load(), so the signal cannot be missed even if the import ends quickly.
    QSignalSpy finished(&window, &LoadA2lAsync::loadFinished);
    // A value the window does not produce in this test, which tells a slot that did not run from
    // one that saw an empty text.
    QString errorSeenBySlot = QStringLiteral("unset");
    QObject::connect(&window, &LoadA2lAsync::loadFinished, [&](bool) { errorSeenBySlot = window.error_text(); });

    window.load(importFixture("ccp.a2l"), A2L_TARGET_ETHERNET);
    // Checked before the event loop runs again, so load() itself has to show the window and set
    // the status text.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.status_text(), "Loading A2L File\nccp.a2l");
    // Runs the event loop while the import works in its thread. After 60 seconds it gives up and
    // returns false, so a hanging import fails the test instead of blocking it.
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(finished.first().first().toBool());
    // The texts are stored before the page's slot runs.
    EXPECT_EQ(errorSeenBySlot, "This file does support only CAN CCP.\nPlease try to load it under a CAN interface!");
    EXPECT_FALSE(window.isVisible());

    // A second import on the same window starts with empty texts and succeeds.
    finished.clear();
    window.load(importFixture("ccp.a2l"), A2L_TARGET_CAN);
    // No event has been handled since load() returned, so the old error must be cleared by load()
    // itself and not when the new result arrives.
    EXPECT_TRUE(window.error_text().isEmpty());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.first().first().toBool());
    // The window owns the module that its import fills, and the failed run before has not spoiled
    // it.
    EXPECT_EQ(window.module().measurements.size(), 3);
    EXPECT_EQ(window.module().a2l_file_name, "ccp.a2l - CCP_ECU");
}

// Destroys the window while its worker may still be writing into the window's module. The
// destructor therefore has to wait for the job before the members go away.
TEST(A2lImportFixtures, WindowDestroyedDuringAnImportWaitsForTheJob)
{
    // A file large enough that the job is still running when the window goes.
    QByteArray body = identMethod();
    // Each UWORD starts two bytes after the one before: m0 at 0x1000, m1 at 0x1002, up to m2999 at
    // 0x276e. The number is converted to bare hex digits, which is why the text ends in "0x".
    for (int i = 0; i < 3000; ++i)
        body += QByteArray("/begin MEASUREMENT m") + QByteArray::number(i) + " \"x\" UWORD ident 1 0 0 1 ECU_ADDRESS 0x"
                + QByteArray::number(0x1000 + 2 * i, 16) + " MATRIX_DIM 4 4 4 /end MEASUREMENT\n";
    const QString path = writeModule("big.a2l", body + xcpOnCan());
    // How far the job has come when the window goes depends on thread timing, so three rounds
    // raise the chance of meeting it at different points.
    for (int round = 0; round < 3; ++round) {
        auto window = std::make_unique<LoadA2lAsync>();
        window->load(path, A2L_TARGET_CAN);
        // Follows load() directly, without running the event loop, so no finished signal is waited
        // for.
        window.reset(); // must neither crash nor write into the freed module (checked under the sanitizers)
    }
    // There is no value to check: the test passes by getting here without a crash, a hang or a
    // sanitizer report.
    SUCCEED();
}
