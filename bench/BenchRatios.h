#pragma once
// A console reporter that also prints, after the run, each benchmark's time as a ratio of a
// baseline measured in the same run: the machine is shared, so only ratios are meaningful.
// Register pairs with AddRatio("name of measured", "name of baseline").
//
// Each benchmark is repeated (5 times unless --benchmark_repetitions says otherwise) with the
// repetitions of all benchmarks in random order (--benchmark_enable_random_interleaving), so
// that a measured benchmark and its baseline see the same moments of a noisy machine; a ratio
// is of the medians of the repetitions, of wall-clock time and of CPU time (the steadier on a
// shared machine). A pair with a failed or skipped side prints no ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
            TTimes& times = times_[run.run_name.str()];
            // In seconds, whatever unit the benchmark reports in.
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            const double seconds = run.GetAdjustedRealTime() / unit;
            const double cpuSeconds = run.GetAdjustedCPUTime() / unit;
            if (run.error_occurred) {
                times.Failed = true;
            } else if (run.run_type == Run::RT_Iteration) {
                times.Wall.Repetitions.push_back(seconds);
                times.Cpu.Repetitions.push_back(cpuSeconds);
            } else if (run.aggregate_name == "median") {
                // All there is under report_aggregates_only.
                times.Wall.MedianAggregate = seconds;
                times.Cpu.MedianAggregate = cpuSeconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (median time of measured / median time of baseline, same run; "
                    "wall clock, then CPU time):\n");
        for (const auto& [measured, baseline] : pairs_) {
            const double m = Median(measured, &TTimes::Wall);
            const double b = Median(baseline, &TTimes::Wall);
            const double mCpu = Median(measured, &TTimes::Cpu);
            const double bCpu = Median(baseline, &TTimes::Cpu);
            if (m > 0 && b > 0) {
                std::printf("  %-40s / %-32s = %.2fx (CPU %.2fx)\n", measured.c_str(),
                            baseline.c_str(), m / b, bCpu > 0 ? mCpu / bCpu : 0.0);
            } else {
                std::printf("  %-40s / %-32s : no ratio (%s failed, was skipped or did not run)\n",
                            measured.c_str(), baseline.c_str(),
                            m > 0 ? baseline.c_str() : measured.c_str());
            }
        }
    }

private:
    struct TSeconds {
        std::vector<double> Repetitions;
        double MedianAggregate = 0;
    };
    struct TTimes {
        TSeconds Wall;
        TSeconds Cpu;
        bool Failed = false;
    };

    // The median of a benchmark's repetitions, of wall or CPU time; 0 when it failed, was
    // skipped or did not run.
    double Median(const std::string& name, TSeconds TTimes::*clock) const {
        const auto it = times_.find(name);
        if (it == times_.end() || it->second.Failed) {
            return 0;
        }
        const TSeconds& times = it->second.*clock;
        if (times.Repetitions.empty()) {
            return times.MedianAggregate;
        }
        std::vector<double> sorted = times.Repetitions;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, TTimes> times_;
};

// main() for a benchmark program whose ratios are registered by setup. Unless the command line
// says otherwise, every benchmark runs 5 times, the repetitions of all of them interleaved.
template <typename Setup> int RunWithRatios(int argc, char** argv, Setup setup) {
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](const char* flag) {
        return std::any_of(args.begin(), args.end(), [flag](const char* arg) {
            return std::strncmp(arg, flag, std::strlen(flag)) == 0;
        });
    };
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions")) {
        args.push_back(repetitions);
    }
    if (!given("--benchmark_enable_random_interleaving")) {
        args.push_back(interleaving);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    TRatioReporter reporter;
    setup(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
