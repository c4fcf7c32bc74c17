// Parsing a whole seed script: the split and the classification of every
// statement, as the component's first run does it.
#include "SeedShapedScript.h"
#include "SqlScriptParser.h"
#include "StringList.h"

#include <benchmark/benchmark.h>

namespace {

void ParseLines(benchmark::State& state, const TStringList& lines)
{
    const int64_t bytes = static_cast<int64_t>(lines.Text().size());
    TSqlScriptParser parser;
    TScriptMap map;
    for (auto _ : state) {
        char term = ';';
        parser.Parse(lines, term, map, true);
        benchmark::DoNotOptimize(map.data());
    }
    if (map.size() != 4582) state.SkipWithError(("statements: " + std::to_string(map.size())).c_str());
    state.counters["lines"] = lines.Count();
    state.counters["statements"] = static_cast<double>(map.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}

// A script generated in the seed script's shape.
void ParseSeedShapedScript(benchmark::State& state)
{
    TStringList lines;
    lines.Assign(SeedShapedScript());
    ParseLines(state, lines);
}

// The built-in seed script itself.
void ParseBuiltInSeedScript(benchmark::State& state)
{
    TStringList lines;
    try {
        lines.LoadFromFile(SEED_SCRIPT_FILE);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    ParseLines(state, lines);
}

} // namespace

BENCHMARK(ParseSeedShapedScript)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseBuiltInSeedScript)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
