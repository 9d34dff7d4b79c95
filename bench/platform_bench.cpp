// Handing a frame to the display against one memcpy of the same frame, and an idle round of
// the event loop with the game's timers armed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_util.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/event_loop.h"

namespace {

constexpr int kW = 640, kH = 480;

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint16_t> a(kW * kH, 0x1234), b(kW * kH);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 2);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_MemcpyFrame);

void BM_HeadlessPresent(benchmark::State& state) {
  std::vector<uint16_t> a(kW * kH, 0x1234);
  platform::HeadlessDisplay d(kW, kH);
  d.Initialize(false);
  for (auto _ : state) {
    d.Present(a.data(), kW);
    benchmark::DoNotOptimize(d.LastFrame().data());
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
  static const double memcpy_rate = bench::MemcpyBytesPerSecond(kW * kH * 2);
  // Bytes over memcpy's rate are the seconds memcpy would need, and kIsRate divides them by the
  // time taken: 1.0 is as fast as memcpy, 0.5 takes twice as long.
  state.counters["vs_memcpy"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH * 2 / memcpy_rate,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessPresent);

void BM_TimerRound(benchmark::State& state) {
  // This clock moves only through Advance, so a round measures the loop's own work and no real
  // waiting. The loop is declared before the timers and so outlives them.
  platform::ManualClock clock;
  platform::EventLoop loop(clock);
  std::vector<std::unique_ptr<platform::Timer>> timers;
  int fired = 0;
  for (int i = 0; i < 30; ++i) {
    // Intervals of 10, 20, up to 300 ms. With 10 ms a round, the first timer is due every round
    // and the last every 30th, on average about four timers a round.
    timers.push_back(std::make_unique<platform::Timer>(loop, 10 + i * 10));
    timers.back()->OnTimer = [&] { ++fired; };
    timers.back()->SetEnabled(true);
  }
  for (auto _ : state) loop.Advance(10);
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_TimerRound);

}  // namespace

BENCHMARK_MAIN();
