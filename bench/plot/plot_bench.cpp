// machine-host plot, timed in its parts and whole: the response measurement
// of an effect at 48 kHz with 1 Hz resolution at the low end (1 s of impulse
// response, a 65536-point transform), the drawing to PNG and SVG, and a
// generator's spectrum for comparison.
#include <plot_draw.h>
#include <plot_measure.h>
#include <testkit.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace velk::host;

// Each call returns a fresh request, so every timed measurement starts from the same settings. One
// second at 48000 Hz covers 48000 samples.
PlotRequest response48k()
{
    PlotRequest r;
    r.kind = PlotKind::Response;
    r.kind_given = true;
    r.rate = 48000;
    r.seconds = 1.0;
    return r;
}

void measureResponse(benchmark::State& state, const std::string& machine)
{
    // The machine is loaded once, outside the loop; only measurePlot is timed. Its x.size() goes
    // to DoNotOptimize so the result is not discarded.
    auto module = velk::testkit::loadMachine(machine);
    for (auto _ : state)
        benchmark::DoNotOptimize(measurePlot(module, response48k()).x.size());
}

void wholePlot(benchmark::State& state, const std::string& machine, const char* suffix)
{
    auto module = velk::testkit::loadMachine(machine);
    // The suffix gives "/tmp/plot_bench.png" or "/tmp/plot_bench.svg". It is the only difference
    // between the two wholePlot cases.
    const std::string path = std::string("/tmp/plot_bench") + suffix;
    for (auto _ : state)
        drawPlot(measurePlot(module, response48k()), path);
    // The file is rewritten on every iteration, and the last copy is deleted after the run.
    std::remove(path.c_str());
}

void drawOnly(benchmark::State& state)
{
    // The data is measured once before the loop, so this case times drawing alone.
    const PlotData data = measurePlot(velk::testkit::loadMachine("reverb"), response48k());
    for (auto _ : state)
        drawPlot(data, "/tmp/plot_bench_draw.png");
    std::remove("/tmp/plot_bench_draw.png");
}

void spectrum(benchmark::State& state)
{
    auto module = velk::testkit::loadMachine("fm_synth");
    // seconds is left unset here, so the spectrum uses PlotRequest's default length.
    PlotRequest r;
    r.kind = PlotKind::Spectrum;
    r.kind_given = true;
    r.rate = 48000;
    for (auto _ : state)
        benchmark::DoNotOptimize(measurePlot(module, r).x.size());
}

void fft65536(benchmark::State& state)
{
    std::vector<double> re(65536, 0.0), im(65536, 0.0);
    for (auto _ : state) {
        // Puts 1.0 back at index 1 before each transform. The other entries keep whatever the
        // previous call left.
        re[1] = 1.0;
        fft(re, im);
        benchmark::DoNotOptimize(re[0]);
    }
}

// BENCHMARK_CAPTURE adds the given argument to each case and names it, for example
// measureResponse/parametric_eq.
BENCHMARK_CAPTURE(measureResponse, parametric_eq, std::string("parametric_eq"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(measureResponse, reverb, std::string("reverb"))->Unit(benchmark::kMillisecond);
BENCHMARK(drawOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholePlot, reverb_png, std::string("reverb"), ".png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholePlot, reverb_svg, std::string("reverb"), ".svg")->Unit(benchmark::kMillisecond);
BENCHMARK(spectrum)->Unit(benchmark::kMillisecond);
BENCHMARK(fft65536)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which parses the benchmark flags and runs every case registered above.
BENCHMARK_MAIN();
