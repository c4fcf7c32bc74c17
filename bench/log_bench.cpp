// The log box's share of a seeding run: the seed script's 4,582 statement
// texts added to the shown memo one by one, as the window's statement
// handler adds them, then the clear and the closing line. No database: the
// run's own time is the script's, this is what the log adds to it.
#include "Application.h"
#include "Memo.h"
#include "SqlScriptParser.h"
#include "StringList.h"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// Each statement as the handler adds it: its lines, each followed by CR LF.
std::vector<std::string> StatementTexts()
{
    TStringList lines;
    lines.LoadFromFile(SEED_SCRIPT_FILE);
    TSqlScriptParser parser;
    TScriptMap map;
    char term = ';';
    parser.Parse(lines, term, map, true);
    std::vector<std::string> texts;
    for (const TStatementDesc& desc : map) {
        std::string text;
        for (int32_t at = desc.StartPos.LineIndex; at <= desc.EndPos.LineIndex; ++at) {
            const std::string& line = lines[at];
            const size_t from = at == desc.StartPos.LineIndex ? desc.StartPos.Col - 1u : 0u;
            const size_t to = at == desc.EndPos.LineIndex ? desc.EndPos.Col : line.size();
            text += line.substr(from, to - from) + "\r\n";
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// state.range(0): the paint interval in milliseconds; -1 paints only when
// the message loop runs, as the log did before it painted during a run.
// state.range(1): the time between two statements in microseconds, spent
// waiting outside the log as a run waits for the server (0.6 ms a
// statement on the test server); the time counted is the processor time
// the log takes, which a loaded machine does not inflate.
void LogASeedRun(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto cpuNow = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    static const std::vector<std::string> texts = StatementTexts();
    QWidget window;
    window.resize(513, 522);
    TMemo memo(nullptr);
    memo.Widget()->setParent(&window);
    memo.Widget()->setGeometry(16, 96, 441, 393);
    window.show();
    QCoreApplication::processEvents();
    const auto interval = state.range(0) < 0 ? std::chrono::milliseconds(std::chrono::hours(1))
                                             : std::chrono::milliseconds(state.range(0));
    const auto spacing = std::chrono::microseconds(state.range(1));
    memo.Lines().SetPaintInterval(interval);
    for (auto _ : state) {
        std::chrono::nanoseconds inLog{};
        auto start = cpuNow();
        memo.Lines().Clear();
        for (const std::string& text : texts) {
            memo.Lines().Add(text);
            inLog += cpuNow() - start;
            const auto added = Clock::now();
            while (Clock::now() - added < spacing) {
            }
            start = cpuNow();
        }
        memo.Lines().Clear();
        memo.Lines().Add("Processo concluido...");
        inLog += cpuNow() - start;
        state.SetIterationTime(std::chrono::duration<double>(inLog).count());
    }
    state.counters["statements"] = static_cast<double>(texts.size());
}

} // namespace

BENCHMARK(LogASeedRun)
    ->ArgNames({"paint_ms", "spacing_us"})
    ->Args({100, 600})
    ->Args({200, 600})
    ->Args({-1, 600})
    ->Args({100, 0})
    ->Args({0, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
