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

// The memo's path: the log in 1 MiB slices into UTF-16, 64 lines to a paragraph.
void decodeSlices(benchmark::State &state, bool windows1252) {
    const std::string log = gameLog(static_cast<std::size_t>(state.range(0)), windows1252);
    const auto encoding = ltkw::detectEncoding(log);
    std::u16string buffer((1 << 20) + 8, u'\0');
    for (auto _ : state) {
        ltkw::LineGrouping grouping{64, 0};
        for (std::size_t from = 0; from < log.size();) {
            const std::size_t to = ltkw::sliceEnd(log, from, 1 << 20);
            benchmark::DoNotOptimize(ltkw::decodeSlice(
                std::string_view(log).substr(from, to - from), encoding, grouping, buffer.data()));
            from = to;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void DecodeUtf8(benchmark::State &state) { decodeSlices(state, false); }
BENCHMARK(DecodeUtf8)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

void DecodeWindows1252(benchmark::State &state) { decodeSlices(state, true); }
BENCHMARK(DecodeWindows1252)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void DetectEncoding(benchmark::State &state) {
    const std::string log = gameLog(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(ltkw::detectEncoding(log));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(DetectEncoding)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

void EncodeWindows1252(benchmark::State &state) {
    const std::string log = gameLog(static_cast<std::size_t>(state.range(0)), true);
    std::u16string units(log.size(), u'\0');
    ltkw::LineGrouping grouping{64, 0};
    units.resize(ltkw::decodeSlice(log, ltkw::LogEncoding::Windows1252, grouping, units.data()));
    std::string out;
    for (auto _ : state) {
        out.clear();
        ltkw::appendEncoded(units, ltkw::LogEncoding::Windows1252, true, out);
        benchmark::DoNotOptimize(out.data());
    }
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
