// Reading the splash outline and applying it to a real window (run under an X server).

#include "launcher/ShapedImage.h"
#include "launcher/device_picture.h"
#include "platform/application.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

void ReadAndApplyOutline(benchmark::State &state) {
    QFile f(QStringLiteral(":/launcher/splash_outline.bin"));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no outline");
        return;
    }
    const QByteArray bytes = f.readAll();
    const std::span stream(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
    QWidget form;
    form.resize(395, 303);
    auto *image = new TShapedImage(&form);
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming(); // start from a rectangular window, or Qt skips an equal mask
        form.clearMask();
        QApplication::processEvents();
        state.ResumeTiming();
        image->readMask2(stream);
        QApplication::processEvents(); // the shape reaches the X server
    }
    state.counters["rectangles"] = static_cast<double>(image->maskHolder()->region->size());
}
BENCHMARK(ReadAndApplyOutline)->Unit(benchmark::kMicrosecond);

// What a scaled screen adds to the start: the splash and its outline in device pixels, made from
// the 2x drawing (the argument is the scale in hundredths).
void DevicePictureOfTheSplash(benchmark::State &state) {
    const QImage twice(QStringLiteral(":/launcher/splash@2x.png"));
    QFile f(QStringLiteral(":/launcher/splash_outline@2x.bin"));
    if (twice.isNull() || !f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no 2x splash");
        return;
    }
    const QByteArray bytes = f.readAll();
    const auto outline =
        ltkw::region::read(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())));
    const qreal ratio = static_cast<qreal>(state.range(0)) / 100;
    std::size_t rectangles = 0;
    for (auto _ : state) {
        const DevicePicture shown = devicePicture(twice, *outline.rects, ratio);
        rectangles = shown.outline.size();
        benchmark::DoNotOptimize(shown.image.constBits());
    }
    state.counters["rectangles"] = static_cast<double>(rectangles);
}
BENCHMARK(DevicePictureOfTheSplash)
    ->Arg(125)
    ->Arg(150)
    ->Arg(175)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    ltkw::Application app(argc, argv, QStringLiteral("Letterkwast"),
                          QStringLiteral("nl.letterkwast.Letterkwast"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
