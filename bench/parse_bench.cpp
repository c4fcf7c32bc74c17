// Parsing a seed-shaped script: the whole split and classification.
#include "SeedShapedScript.h"
#include "SqlScriptParser.h"
#include "StringList.h"

#include <benchmark/benchmark.h>

static void ParseSeedShapedScript(benchmark::State& state)
{
    TStringList lines;
    lines.Assign(SeedShapedScript());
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
BENCHMARK(ParseSeedShapedScript)->Unit(benchmark::kMillisecond);

// The built-in seed script itself, loaded as the window loads it.
static void ParseBuiltInSeedScript(benchmark::State& state)
{
    TStringList lines;
    try {
        lines.LoadFromFile(SEED_SCRIPT_FILE);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const int64_t bytes = static_cast<int64_t>(lines.Text().size());
    TSqlScriptParser parser;
    TScriptMap map;
    for (auto _ : state) {
        char term = ';';
        parser.Parse(lines, term, map, true);
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["lines"] = lines.Count();
    state.counters["statements"] = static_cast<double>(map.size());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(ParseBuiltInSeedScript)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
