#pragma once
// The main of a benchmark that runs the program's windows in its own
// process: the program's application object on the offscreen platform (unless
// another is asked for), then the benchmarks.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/Applicazione.h"

inline int EseguiBenchmarkQt(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Piattaforma::Applicazione app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
