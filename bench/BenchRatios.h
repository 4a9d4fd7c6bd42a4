#pragma once
// A console reporter that also prints, after the run, each benchmark's time as a ratio of a
// baseline measured in the same run: the machine is shared, so only ratios are meaningful.
// Register pairs with AddRatio("name of measured", "name of baseline").

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void AddRatio(std::string measured, std::string baseline) {
        pairs_.emplace_back(std::move(measured), std::move(baseline));
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (time of measured / time of baseline, same run):\n");
        for (const auto& [measured, baseline] : pairs_) {
            const auto m = times_.find(measured);
            const auto b = times_.find(baseline);
            if (m != times_.end() && b != times_.end() && b->second > 0) {
                std::printf("  %-40s / %-32s = %.2fx\n", measured.c_str(), baseline.c_str(),
                            m->second / b->second);
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> times_;
};

// main() for a benchmark program whose ratios are registered by setup.
template <typename Setup> int RunWithRatios(int argc, char** argv, Setup setup) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    setup(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
