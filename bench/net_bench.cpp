// Framing a stream of typical messages, and cutting and decoding 1 MB of frames mixed with
// garbage, each reported in MB/s and as a ratio to a memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_util.h"
#include "net/client_messages.h"
#include "net/server_messages.h"
#include "net/transport.h"

namespace {

// Four kinds of message, four times each: 16 already encoded byte strings, so that the benchmarks
// do not time the encoding.
std::vector<std::vector<uint8_t>> TypicalMessages() {
  std::vector<std::vector<uint8_t>> out;
  net::SCharacterEnters enters;
  enters.name = "Wanderer";
  net::SStatusText chat;
  chat.text = "a line of chat that someone typed in the village square";
  net::CWalk walk;
  net::SMagicSlot slot;
  slot.name = "Fireball";
  for (int i = 0; i < 4; ++i) {
    out.push_back(net::WriteMessage(enters));
    out.push_back(net::WriteMessage(chat));
    out.push_back(net::WriteMessage(walk));
    out.push_back(net::WriteMessage(slot));
  }
  return out;
}

void BM_Frame(benchmark::State& state) {
  const auto messages = TypicalMessages();
  size_t bytes_per_round = 0;
  // Counts the messages before framing, so the rate is one of payload and not of bytes put on the
  // wire.
  for (const auto& m : messages) bytes_per_round += m.size();
  net::TPacketSender sender("bench", 1 << 20);
  for (auto _ : state) {
    sender.Clear();
    for (const auto& m : messages)
      sender.PutPacket(0, 0, 0, m.data(), static_cast<int32_t>(m.size()));
    benchmark::DoNotOptimize(sender.SendBuffer().Count());
  }
  const double bps = static_cast<double>(state.iterations() * bytes_per_round);
  state.SetBytesProcessed(static_cast<int64_t>(bps));
  // Static, so memcpy is measured once even when the library calls this function several times.
  // kIsRate divides by the elapsed time: 2 GB framed in one second against a memcpy of 10 GB/s
  // gives 0.2.
  static const double memcpy_rate = bench::MemcpyBytesPerSecond(bytes_per_round);
  state.counters["vs_memcpy"] = benchmark::Counter(bps / memcpy_rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame);

void BM_CutAndDecode(benchmark::State& state) {
  // 1 MB of frames, with garbage between some of them and a few broken frames.
  const auto messages = TypicalMessages();
  net::TPacketSender sender("bench", 1 << 21);
  std::vector<uint8_t> stream;
  std::mt19937 rng(7);
  while (stream.size() < (1u << 20)) {
    sender.Clear();
    const auto& m = messages[rng() % messages.size()];
    sender.PutPacket(0, 0, 0, m.data(), static_cast<int32_t>(m.size()));
    std::vector<uint8_t> f(sender.SendBuffer().Count());
    sender.SendBuffer().Peek(f.data(), static_cast<int32_t>(f.size()));
    if (rng() % 10 == 0) f.resize(f.size() / 2);  // broken
    stream.insert(stream.end(), f.begin(), f.end());
    if (rng() % 5 == 0)
      for (int i = 0; i < 7; ++i) stream.push_back(static_cast<uint8_t>('a' + rng() % 26));
  }
  net::TPacketReceiver receiver("bench", 1 << 16);
  size_t packets = 0;
  for (auto _ : state) {
    receiver.Clear();
    size_t pos = 0;
    while (pos < stream.size()) {
      const size_t n = std::min<size_t>(4096, stream.size() - pos);
      if (!receiver.PutData(stream.data() + pos, static_cast<int32_t>(n))) break;
      pos += n;
      int32_t before;
      do {  // a broken frame ends a Process call; the client's next tick goes on
        before = receiver.ReceiveBuffer().Count();
        receiver.Process(0);
      } while (receiver.ReceiveBuffer().Count() != before && receiver.ReceiveBuffer().Count() > 0);
      // The packets where they lie, as the connection hands them to the dispatcher.
      for (auto p = receiver.FrontPacket(); !p.empty(); p = receiver.FrontPacket()) {
        benchmark::DoNotOptimize(p.data());
        ++packets;
        receiver.PopPacket();
      }
    }
  }
  benchmark::DoNotOptimize(packets);
  const double bps = static_cast<double>(state.iterations() * stream.size());
  state.SetBytesProcessed(static_cast<int64_t>(bps));
  static const double memcpy_rate = bench::MemcpyBytesPerSecond(stream.size());
  state.counters["vs_memcpy"] = benchmark::Counter(bps / memcpy_rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CutAndDecode);

}  // namespace

BENCHMARK_MAIN();
