// The main of the zirk benchmark programs (see benchmain.h). Built with
// ZIRK_BENCH_WIDGETS for the programs that open windows and widgets.
#include "tests/support/benchmain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#ifdef ZIRK_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QGuiApplication>
using BenchApplication = QGuiApplication;
#endif

namespace {

std::vector<std::function<void()>>& releases()
{
    static std::vector<std::function<void()>> r;
    return r;
}

double startMilliseconds = 0;

} // namespace

void atBenchmarksEnd(std::function<void()> release)
{
    releases().push_back(std::move(release));
}

double applicationStartMilliseconds()
{
    return startMilliseconds;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QElapsedTimer clock;
    clock.start();
    BenchApplication app(argc, argv);
    startMilliseconds = clock.nsecsElapsed() / 1e6;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The last kept first, as statics go.
    while (!releases().empty()) {
        releases().back()();
        releases().pop_back();
    }
    return 0;
}
