#pragma once

// The one main of the zirk benchmark programs (benchmain.cpp; link
// zirk_bench_main, or zirk_bench_main_widgets for windows and widgets). It
// makes the application object on the offscreen platform (unless
// QT_QPA_PLATFORM names another), with HOME in a temporary folder so that no
// benchmark reads or writes the user's configuration, then runs the
// benchmarks named on the command line. A benchmark program defines only
// its benchmarks, and uses:
//
//   atBenchmarksEnd(release)      release runs after the last benchmark, while
//                                 the application object and the style pool
//                                 still stand: for documents a program makes on
//                                 first use and keeps for all its benchmarks
//   keptUntilBenchmarksEnd(new T)  the object, deleted by atBenchmarksEnd
//   applicationStartMilliseconds() how long making the application object took
#include <functional>

void atBenchmarksEnd(std::function<void()> release);
double applicationStartMilliseconds();

template<typename T> T* keptUntilBenchmarksEnd(T* object)
{
    atBenchmarksEnd([object] { delete object; });
    return object;
}
