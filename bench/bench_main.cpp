// Runs the benchmarks, then prints each figure beside its baseline from the same run:
//   BM_X/...            against BM_X_Floor, BM_X_Parse or BM_X_Baseline... (same
//                       arguments), and
//   BM_X/N (several N)  against the smallest N, to show how cost grows with size.
// Run options that the library adds to a name ("/real_time", "/iterations:10") are left out
// when names are matched.
// With --benchmark_repetitions each figure is the median of its repetitions, so one noisy
// repetition on a shared machine does not decide the ratio. The repetitions of all the
// benchmarks are run shuffled together unless --benchmark_enable_random_interleaving says
// otherwise: a figure and its baseline then meet the same spells of a busy machine, where run
// one after the other a minute apart they met different ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) {
                continue;
            }
            if (r.run_type == Run::RT_Iteration) {
                samples_[plain_name(r.benchmark_name())].push_back(r.GetAdjustedRealTime());
            } else if (r.aggregate_name == "median") {
                medians_[plain_name(r.run_name.str())] = r.GetAdjustedRealTime();
            }
        }
    }

    void print_ratios() {
        // With --benchmark_report_aggregates_only the repetitions never reach a reporter: the
        // library's own medians stand in for them.
        times_ = medians_;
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
            size_t at = baseline_mark(family);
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
            if (args.empty() || baseline_mark(family) != std::string::npos) {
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

    // Where a baseline's name marks it as one, or npos for a figure.
    static size_t baseline_mark(const std::string& family) {
        for (const char* mark : {"_Baseline", "_Floor", "_Parse"}) {
            size_t at = family.find(mark);
            if (at != std::string::npos) {
                return at;
            }
        }
        return std::string::npos;
    }

    // The name without the run options: "/real_time", "/process_time", "/manual_time" and
    // parts such as "/iterations:10" or "/repeats:5".
    static std::string plain_name(const std::string& name) {
        std::string out;
        size_t start = 0;
        while (start <= name.size()) {
            size_t slash = name.find('/', start);
            std::string part =
                name.substr(start, slash == std::string::npos ? slash : slash - start);
            bool option = part == "real_time" || part == "process_time" || part == "manual_time" ||
                          part.find(':') != std::string::npos;
            if (!option) {
                out += (out.empty() ? "" : "/") + part;
            }
            if (slash == std::string::npos) {
                break;
            }
            start = slash + 1;
        }
        return out;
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
    std::map<std::string, double> medians_;
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(), [](const char* arg) {
            return std::string_view(arg).starts_with("--benchmark_enable_random_interleaving");
        })) {
        args.insert(args.begin() + 1, interleave.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
