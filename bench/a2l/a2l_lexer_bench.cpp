// The A2L lexer over the generated benchmark file (about 30 MB: 100,000 measurements with IF_DATA, 50,000
// characteristics), in MB/s of file:
//
//   BM_Lexer          every token of the file, as the readers pull them
//   BM_LexerAndStore  the same, with every name, number and string copied into the parse's arena, as the
//                     keyword objects keep their parameters
#include "a2l_file_generator.h"
#include "a2l_lexer.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Lexer(benchmark::State& state)
{
    const QByteArray& text = defaultA2lFile();
    size_t tokens = 0;
    size_t bad = 0;
    for (auto _ : state) {
        A2lLexer lexer(text);
        lexer.resetLine();
        for (TokenKind t; (t = lexer.getNextToken()) != A2lToken::Eof;) {
            ++tokens;
            bad += t == A2lToken::BadInput;
        }
        benchmark::DoNotOptimize(lexer.getLine());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.counters["MB"] = double(text.size()) / 1e6;
    state.counters["tokens"] = double(tokens) / double(state.iterations());
    // The generated file is clean: no malformed token.
    state.counters["bad_tokens"] = double(bad) / double(state.iterations());
}
BENCHMARK(BM_Lexer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LexerAndStore(benchmark::State& state)
{
    const QByteArray& text = defaultA2lFile();
    size_t arena = 0;
    for (auto _ : state) {
        A2lLexer lexer(text);
        lexer.resetLine();
        for (TokenKind t; (t = lexer.getNextToken()) != A2lToken::Eof;)
            if (t != A2lToken::Comment && t != A2lToken::BlockBegin && t != A2lToken::BlockEnd)
                benchmark::DoNotOptimize(lexer.storeLexeme());
        arena = lexer.arena().reservedBytes();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.counters["arena_MB"] = double(arena) / 1e6;
}
BENCHMARK(BM_LexerAndStore)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
