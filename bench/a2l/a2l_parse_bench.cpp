// The whole parse of the generated benchmark files: the root reads the file into the keyword tree, as the parser
// front does after loading it. Two shapes: the default file (about 30 MB: 100,000 measurements with IF_DATA,
// 50,000 characteristics) and the export of a description tool (about 44 MB: 100,000 measurements with a
// comment and escaped quotes on the header line, DISPLAY_IDENTIFIER, SYMBOL_LINK, MAX_REFRESH, MATRIX_DIM and a
// vendor IF_DATA block each, CR LF line ends).
//
//   BM_Parse          wall time of the parse (and of freeing the tree) per iteration, MB/s of file
//   BM_ParseToolFile  the same for the description tool's export
//   BM_ParsePeak  the peak resident memory that the parse adds, measured once in a child process: the child
//                 returns freed memory to the system, resets its high-water mark, parses, and reports the mark
//                 minus what it held before
#include "a2l_blocks.h"
#include "a2l_file_generator.h"
#include "a2l_lexer.h"
#include "child_peak.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

int parseErrors(const QByteArray& text)
{
    auto* lexer = new A2lLexer(text);
    auto* errors = new QStringList;
    lexer->resetLine();
    A2LFILE root(nullptr, lexer, errors, QStringLiteral("bench.a2l"));
    return errors->size() / 2;
}

// Parses text once per iteration; reports its size and the reports of the parse (none for either generated
// file: the interface data every class reads, the vendor blocks are passed over).
void parseEach(benchmark::State& state, const QByteArray& text)
{
    int errors = 0;
    for (auto _ : state)
        errors = parseErrors(text);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.counters["MB"] = double(text.size()) / 1e6;
    state.counters["errors"] = errors;
}

void BM_Parse(benchmark::State& state)
{
    parseEach(state, defaultA2lFile());
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParseToolFile(benchmark::State& state)
{
    parseEach(state, toolWrittenA2lFile());
}
BENCHMARK(BM_ParseToolFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParsePeak(benchmark::State& state)
{
    const QByteArray& text = defaultA2lFile();
    long peakKb = -1;
    for (auto _ : state)
        peakKb = childPeakKb([&] {
            parseErrors(text);
            return true;
        });
    state.counters["file_MB"] = double(text.size()) / 1e6;
    state.counters["parse_peak_MB"] = double(peakKb) * 1024 / 1e6;
    state.counters["peak_per_file"] = double(peakKb) * 1024 / double(text.size());
}
BENCHMARK(BM_ParsePeak)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
