/*
 * Times the core library's heavier work on input built in memory, with Google Benchmark running
 * the loops. gameLog supplies the synthetic log for reading, examining and encoding, and small
 * wrappers choose UTF-8 or Windows-1252. A registered argument arrives through state.range(0).
 * Input is built before the timed loop, and results go through DoNotOptimize so that the compiler
 * cannot drop the work.
 */
#include "core/logdecoder.h"
#include "core/logencoder.h"
#include "core/logencoding.h"
#include "core/logexaminer.h"
#include "core/logfile.h"
#include "core/printlayout.h"
#include "core/regionstream.h"
#include "core/utf8.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Appends whole lines until the size is reached, so the log can run past bytes by less than one
// line; the extra 100 reserved bytes cover that without a reallocation.
std::string gameLog(std::size_t bytes, bool windows1252) {
    std::string log;
    log.reserve(bytes + 100);
    for (int i = 0; log.size() < bytes; ++i) {
        log += "Oefening " + std::to_string(i) + ": woord ";
        // The lone byte EF needs continuation bytes in UTF-8, but an n follows, so the
        // Windows-1252 log stops being valid UTF-8 in its first line, at offset 20.
        log += windows1252 ? "ru\xefne" : "ru\xc3\xafne";
        log += " - goed\r\n";
    }
    return log;
}

// The memo's path: the log read from a file once in 1 MiB slices, examined and decoded into
// UTF-16, 64 lines to a paragraph, as UTF-8 first (a Windows-1252 log is read a second time, from
// where its first non-UTF-8 byte stopped the first pass).
void ReadAndDecode(benchmark::State &state, bool windows1252) {
    const std::string log = gameLog(static_cast<std::size_t>(state.range(0)), windows1252);
    const int fd = ::memfd_create("log", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size())) {
        state.SkipWithError("cannot write the log");
        return;
    }
    for (auto _ : state) {
        // A duplicate for each LogFile keeps fd itself open for the next iteration. Duplicates
        // share one file offset, which the write above left at the end of the log.
        ltkw::LogFile file(::dup(fd), "bench.log");
        file.readAs({}, [](const ltkw::LogFacts &assumed) {
            auto decoder = std::make_shared<ltkw::LogDecoder>(assumed.encoding, 64);
            return [decoder](std::string_view slice) {
                benchmark::DoNotOptimize(decoder->decode(slice).data());
            };
        });
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void ReadUtf8(benchmark::State &state) { ReadAndDecode(state, false); }
BENCHMARK(ReadUtf8)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

void ReadWindows1252(benchmark::State &state) { ReadAndDecode(state, true); }
BENCHMARK(ReadWindows1252)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void ExamineLog(benchmark::State &state) {
    const std::string log = gameLog(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(ltkw::examineLog(log));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(ExamineLog)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

// The memo's text, 64 lines to a paragraph, encoded for a save as one piece.
void Encode(benchmark::State &state, bool windows1252) {
    const ltkw::LogEncoding encoding =
        windows1252 ? ltkw::LogEncoding::Windows1252 : ltkw::LogEncoding::Utf8;
    const std::string log = gameLog(static_cast<std::size_t>(state.range(0)), windows1252);
    ltkw::LogDecoder decoder(encoding, 64);
    const std::u16string units(decoder.decode(log));
    const ltkw::LogEncoder encoder(encoding, {});
    for (auto _ : state) {
        std::size_t written = 0;
        // The first callback hands over the text by calling piece, here once with everything; the
        // second receives the encoded bytes and only counts them, so no file writing is timed.
        encoder.encode([&](const auto &piece) { piece(units); },
                       [&](std::string_view piece) { written += piece.size(); });
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void EncodeWindows1252(benchmark::State &state) { Encode(state, true); }
BENCHMARK(EncodeWindows1252)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void EncodeUtf8(benchmark::State &state) { Encode(state, false); }
BENCHMARK(EncodeUtf8)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

void ReadSplashOutline(benchmark::State &state) {
    // An ellipse-and-figure outline of the splash's size and complexity.
    const auto rects = ltkw::region::fromPixels(400, 300, [](int x, int y) {
        // Dropping pixels whose x + y divides by 9 cuts the figure's rows into short runs: row 41
        // loses x = 31, 40 and so on to 103, leaving nine. The gaps shift by one pixel per row, so
        // the runs of neighbouring rows do not line up.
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

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
