// Measures how fast this machine copies a buffer with memcpy, in bytes a second, once per run,
// so every benchmark can report its speed as a ratio to a memcpy of the same bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace bench {

inline double MemcpyBytesPerSecond(size_t bytes) {
  std::vector<char> a(bytes, 1), b(bytes);
  using clock = std::chrono::steady_clock;
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    const auto start = clock::now();
    int reps = 0;
    do {
      std::memcpy(b.data(), a.data(), bytes);
      asm volatile("" : : "r"(b.data()) : "memory");
      ++reps;
    } while (clock::now() - start < std::chrono::milliseconds(40));
    const double secs = std::chrono::duration<double>(clock::now() - start).count();
    best = std::max(best, reps * static_cast<double>(bytes) / secs);
  }
  return best;
}

}  // namespace bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace bench {

// Seconds for one memcpy of `bytes`, measured once per size in this run.
inline double MemcpySeconds(size_t bytes) {
  static std::map<size_t, double> rate;
  auto it = rate.find(bytes);
  if (it == rate.end()) it = rate.emplace(bytes, MemcpyBytesPerSecond(bytes)).first;
  return static_cast<double>(bytes) / it->second;
}

// Reports the time per iteration as a multiple of one memcpy of `bytes`, as counter `name`.
inline void ReportMemcpys(benchmark::State& state, const char* name, size_t bytes) {
  state.counters[name] =
      benchmark::Counter(static_cast<double>(state.iterations()) * MemcpySeconds(bytes),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Prints the usual console table, then the ratios asked for between benchmarks of the same
// run (their bytes a second).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> ratios)
      : ratios_(std::move(ratios)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) rates_[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [a, b] : ratios_) {
      if (!rates_.count(a) || !rates_.count(b) || rates_[b] == 0) continue;
      std::printf("%-40s / %-40s = %.2f\n", a.c_str(), b.c_str(), rates_[a] / rates_[b]);
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> ratios_;
  std::map<std::string, double> rates_;
};

}  // namespace bench
