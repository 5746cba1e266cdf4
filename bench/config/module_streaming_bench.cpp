// Writing and reading a large A2L module: 10,000 measurements in 100 DAQ lists (10 ODTs of 10 elements
// each), 100 computation methods, 10 verbal tables. Prints module bytes per second.
#include "streaming_frame.h"
#include "streamingclass_a2l_module.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kDaqLists = 100;
constexpr int kOdtsPerList = 10;
constexpr int kElementsPerOdt = 10;

// Expects an empty module. The parts are built apart and handed over at the end; they refer to
// each other by name, so the name patterns must stay in step.
void buildModule(StreamingClass_A2L_Module& module)
{
    module.a2l_file_name = QStringLiteral("bench_ecu.a2l");
    module.set_enabled(1);
    StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
    cfg.set_transport(ACTIVE_A2L_IF_XCP_O_UDP);
    cfg.daq_mode = StreamingClass_A2L_CFG::kDaqModeXcp | StreamingClass_A2L_CFG::kDaqModeDynamic;

    QList<StreamingClass_A2L_COMPU_METHOD*> methods;
    for (int i = 0; i < 100; ++i) {
        auto* m = new StreamingClass_A2L_COMPU_METHOD;
        m->name = QStringLiteral("CM_%1").arg(i);
        m->long_identifier = QStringLiteral("computation method %1").arg(i);
        // Every tenth method is verbal and names a table: method 30 refers to VT_3. The names VT_0
        // to VT_9 are those of the tables built below.
        m->conversion_type = i % 10 == 0 ? A2L_CONV_TAB_VERB : A2L_CONV_LINEAR;
        m->unit = QStringLiteral("km/h");
        m->coeffs_linear[0] = 0.1;
        m->compu_tab_ref = i % 10 == 0 ? QStringLiteral("VT_%1").arg(i / 10) : QString();
        methods << m;
    }
    QList<StreamingClass_A2L_COMPU_VTAB*> vtabs;
    for (int i = 0; i < 10; ++i) {
        auto* t = new StreamingClass_A2L_COMPU_VTAB;
        t->name = QStringLiteral("VT_%1").arg(i);
        for (int r = 0; r < 8; ++r) {
            auto* row = new StreamingClass_A2L_COMPU_VTAB_PAIR;
            row->value = r;
            row->text = QStringLiteral("state %1").arg(r);
            t->pairs << row;
        }
        t->number_value_pairs = 8;
        vtabs << t;
    }

    QList<StreamingClass_A2L_MEASUREMENT*> measurements;
    QList<StreamingClass_A2L_DAQ*> daqs;
    // Advances by 4 with each element, so the ranges are contiguous: list 2, ODT 3, element 4 is
    // number 234 and lies at 0x70000000 + 936 = 0x700003A8.
    quint32 address = 0x70000000;
    for (int d = 0; d < kDaqLists; ++d) {
        auto* daq = new StreamingClass_A2L_DAQ;
        daq->name = QStringLiteral("DAQ - event %1").arg(d);
        daq->max_odt = 64;
        // Ten elements of 4 bytes fill an ODT exactly.
        daq->odt_size = 40;
        // Distinct for each list while kDaqLists is at most 256; beyond that the cast would make
        // event channels repeat.
        daq->event_channel = quint8(d);
        for (int o = 0; o < kOdtsPerList; ++o) {
            auto* odt = new StreamingClass_A2L_ODT;
            for (int e = 0; e < kElementsPerOdt; ++e) {
                auto* m = new StreamingClass_A2L_MEASUREMENT;
                m->name = QStringLiteral("Module.Signal_%1_%2_%3").arg(d).arg(o).arg(e);
                // measurements.size() is this measurement's running number only until it is
                // appended below; number 234 gets the conversion CM_34.
                m->long_identifier = QStringLiteral("Measured value number %1").arg(measurements.size());
                m->data_type = A2L_ULONG;
                m->conversion = QStringLiteral("CM_%1").arg(measurements.size() % 100);
                m->upper_limit = 1000;
                m->ecu_address = address;
                m->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelRecording;
                measurements << m;
                auto* el = new StreamingClass_A2L_ODT_ELEMENT;
                // The last address, 0x70009C3C, is still below 2^31, so the signed value stays
                // positive.
                el->address = qint32(address);
                el->size = 4;
                // The element refers to its measurement by name; its address and size repeat the
                // measurement's, an A2L_ULONG of 4 bytes.
                el->names << m->name;
                odt->elements << el;
                address += 4;
            }
            daq->odts << odt;
        }
        daqs << daq;
    }
    cfg.set_daqs(daqs);
    module.set_measurements(measurements);
    module.set_compu_methods(methods);
    module.set_compu_vtabs(vtabs);
    // Comes after set_daqs, as it works on the lists the configuration holds by then.
    cfg.number_daqs_and_odts();
}

void BM_WriteModule(benchmark::State& state)
{
    StreamingClass_A2L_Module module;
    buildModule(module);
    qint64 size = 0;
    for (auto _ : state) {
        QByteArray bytes = recordframe::toBytes(module);
        // Every pass writes the same module, so the last size stands for all of them in the byte
        // rate.
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["module_bytes"] = double(size);
}
BENCHMARK(BM_WriteModule)->Unit(benchmark::kMillisecond);

void BM_ReadModule(benchmark::State& state)
{
    StreamingClass_A2L_Module source;
    buildModule(source);
    QByteArray bytes = recordframe::toBytes(source);
    for (auto _ : state) {
        // A new buffer starts at position 0, so each iteration reads the module from its
        // beginning; the stream is prepared before the first read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        recordframe::prepareStream(stream);
        // Constructed and destroyed within the timed body, so both count towards the read.
        StreamingClass_A2L_Module module;
        stream >> module;
        // A read that stops early would look fast, so any count other than 100 * 10 * 10 = 10,000
        // marks the run as failed.
        if (module.measurements.size() != kDaqLists * kOdtsPerList * kElementsPerOdt)
            state.SkipWithError("module read back incomplete");
        benchmark::DoNotOptimize(module.measurements.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadModule)->Unit(benchmark::kMillisecond);

void BM_CopyModule(benchmark::State& state)
{
    StreamingClass_A2L_Module source;
    buildModule(source);
    for (auto _ : state) {
        StreamingClass_A2L_Module copy(source);
        benchmark::DoNotOptimize(copy.measurements.size());
    }
}
BENCHMARK(BM_CopyModule)->Unit(benchmark::kMillisecond);

void BM_RemoveUnassignedMeasurements(benchmark::State& state)
{
    StreamingClass_A2L_Module source;
    buildModule(source);
    for (auto _ : state) {
        state.PauseTiming();
        // The removal works on the module in place, so each iteration gets its own untimed copy
        // and source stays complete. The copy's destruction at the end of the body is timed.
        StreamingClass_A2L_Module module(source);
        state.ResumeTiming();
        module.remove_unassigned_measurements();
        benchmark::DoNotOptimize(module.measurements.size());
    }
}
BENCHMARK(BM_RemoveUnassignedMeasurements)->Unit(benchmark::kMillisecond);

// The module is built once, outside the timing; each iteration repeats the check on it.
void BM_AddressCheck(benchmark::State& state)
{
    StreamingClass_A2L_Module module;
    buildModule(module);
    for (auto _ : state)
        benchmark::DoNotOptimize(module.is_ECU_ADDRESS_parameters_valid(nullptr));
}
BENCHMARK(BM_AddressCheck)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
