#include "core/logtext.h"
#include "core/printlayout.h"
#include "core/regionstream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

std::string gameLog(std::size_t bytes, bool windows1252) {
    std::string log;
    log.reserve(bytes + 100);
    for (int i = 0; log.size() < bytes; ++i) {
        log += "Oefening " + std::to_string(i) + ": woord ";
        log += windows1252 ? "ru\xefne" : "ru\xc3\xafne";
        log += " - goed\r\n";
    }
    return log;
}

void DecodeUtf8(benchmark::State &state) {
    const std::string log = gameLog(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(ltkw::decodeLog(log));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(DecodeUtf8)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

void DecodeWindows1252(benchmark::State &state) {
    const std::string log = gameLog(static_cast<std::size_t>(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ltkw::decodeLog(log));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(DecodeWindows1252)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void EncodeWindows1252(benchmark::State &state) {
    const auto decoded = ltkw::decodeLog(gameLog(static_cast<std::size_t>(state.range(0)), true));
    for (auto _ : state)
        benchmark::DoNotOptimize(ltkw::encodeLog(decoded.text, decoded.encoding));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(EncodeWindows1252)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void ReadSplashOutline(benchmark::State &state) {
    // An ellipse-and-figure outline of the splash's size and complexity.
    const auto rects = ltkw::region::fromPixels(400, 300, [](int x, int y) {
        const double dx = (x - 244) / 134.0, dy = (y - 162) / 100.0;
        return dx * dx + dy * dy <= 1.0 || (x > 30 && x < 110 && y > 40 && y < 266 && (x + y) % 9);
    });
    const auto stream = ltkw::region::write(rects);
    for (auto _ : state)
        benchmark::DoNotOptimize(ltkw::region::read(stream));
    state.counters["rectangles"] = static_cast<double>(rects.size());
}
BENCHMARK(ReadSplashOutline)->Unit(benchmark::kMicrosecond);

void Paginate(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ltkw::print::paginate(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(Paginate)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
