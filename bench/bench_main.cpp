// Runs the benchmarks, then prints each figure beside its baseline from the same run:
//   BM_X/...            against BM_X_Baseline.../... (same arguments), and
//   BM_X/N (several N)  against the smallest N, to show how cost grows with size.
// With --benchmark_repetitions each figure is the median of its repetitions, so one noisy
// repetition on a shared machine does not decide the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                samples_[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
            }
        }
    }

    void print_ratios() {
        for (auto& [name, samples] : samples_) {
            std::sort(samples.begin(), samples.end());
            size_t mid = samples.size() / 2;
            times_[name] =
                samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
        }
        print_ratio_lines();
    }

  private:
    void print_ratio_lines() const {
        std::printf("\n%-56s %10s\n", "figure / baseline (same run)", "ratio");
        for (const auto& [name, time] : times_) {
            auto [family, args] = split(name);
            size_t at = family.find("_Baseline");
            if (at != std::string::npos) {
                auto subject = times_.find(family.substr(0, at) + args);
                if (subject != times_.end()) {
                    std::printf("%-56s %9.2fx\n", (subject->first + " / " + name).c_str(),
                                subject->second / time);
                }
            }
        }
        std::map<std::string, std::pair<long, double>> smallest;
        for (const auto& [name, time] : times_) {
            auto [family, args] = split(name);
            if (args.empty() || family.find("_Baseline") != std::string::npos) {
                continue;
            }
            long n = std::stol(args.substr(1));
            auto it = smallest.find(family);
            if (it == smallest.end() || n < it->second.first) {
                smallest[family] = {n, time};
            }
        }
        for (const auto& [name, time] : times_) {
            auto [family, args] = split(name);
            auto it = smallest.find(family);
            if (it != smallest.end() && !args.empty() &&
                std::stol(args.substr(1)) != it->second.first) {
                std::printf(
                    "%-56s %9.2fx\n",
                    (name + " / " + family + "/" + std::to_string(it->second.first)).c_str(),
                    time / it->second.second);
            }
        }
    }

    static std::pair<std::string, std::string> split(const std::string& name) {
        size_t slash = name.find('/');
        if (slash == std::string::npos) {
            return {name, ""};
        }
        std::string args = name.substr(slash);
        // Only a plain number counts as a size argument.
        if (args.find_first_not_of("/0123456789") != std::string::npos) {
            return {name, ""};
        }
        return {name.substr(0, slash), args};
    }
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
