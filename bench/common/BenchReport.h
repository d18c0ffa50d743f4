#pragma once

#include "core/schedule/RowArena.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <malloc.h>

namespace qarlin::bench {

// A console reporter that also remembers each benchmark's real time per iteration, so a program
// can print the ratios between benchmarks measured in the same run.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    // With repetitions the median stands for the benchmark, so one noisy repetition does not
    // decide a ratio; without them the single run does.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() * multiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_seconds[run.run_name.str()] = seconds;
                m_fromMedian[run.run_name.str()] = true;
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !m_fromMedian[run.run_name.str()]) {
                m_seconds[run.run_name.str()] = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the named benchmark, 0 when it did not run.
    double seconds(const std::string& name) const {
        const auto found = m_seconds.find(name);
        return found == m_seconds.end() ? 0.0 : found->second;
    }

    void printRatio(const char* label, const std::string& numerator, const std::string& denominator,
                    double goal) const {
        const double top = seconds(numerator);
        const double bottom = seconds(denominator);
        if (top <= 0 || bottom <= 0) {
            std::printf("%s: not measured\n", label);
            return;
        }
        const double ratio = top / bottom;
        std::printf("%s: %.3f (goal <= %.2f) %s\n", label, ratio, goal, ratio <= goal ? "met" : "MISSED");
    }

private:
    static double multiplier(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        default:
            return 1.0;
        }
    }

    std::map<std::string, double> m_seconds;
    std::map<std::string, bool> m_fromMedian;
};

// Bytes currently allocated from the heap (glibc) and mapped for listing rows, for
// memory-per-item figures.
inline std::size_t heapInUse() {
    return mallinfo2().uordblks + RowArena::chunkBytesInUse();
}

} // namespace qarlin::bench
