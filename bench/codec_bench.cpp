// The block codec against zlib level 1 and LZ4 on the same 32 KiB blocks of a mixed corpus
// (text, 16-bit pictures with flat areas, machine code), in one run: throughput both ways and
// the compression ratios, printed as ratios at the end.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "codec/lzrw1kh.h"

namespace {

// Each corpus block has exactly this many bytes, so the benchmarks pass it as the input length
// when compressing and use it as the output room when decompressing.
constexpr int kBlock = 32768;

// Builds up to twelve blocks: four of text, four of pictures and at most four from the executable.
// The first eight are the same in every run; the last ones change with the build.
std::vector<std::vector<uint8_t>> Corpus() {
  std::vector<std::vector<uint8_t>> blocks;
  // A constant seed fixes the sequence. The pictures draw from where the text stopped, so changing
  // the text also changes their noise.
  std::mt19937 rng(11);
  // Text: sentences from a small vocabulary.
  static const char* words[] = {"the",  "village", "guard",    "walks", "north", "to",
                                "a",    "river",   "merchant", "sells", "bread", "and",
                                "iron", "swords",  "at",       "dawn",  "while", "players",
                                "chat", "about",   "quests"};
  std::string text;
  // The text must reach 4 * 32768 = 131072 characters, because the fourth slice below ends exactly
  // there; any overshoot is dropped.
  while (text.size() < 4u * kBlock) {
    // The 21 must equal the number of entries in words: a larger value would read past the array.
    text += words[rng() % 21];
    text += rng() % 9 == 0 ? ".\r\n" : " ";
  }
  for (int i = 0; i < 4; ++i)
    blocks.emplace_back(text.begin() + i * kBlock, text.begin() + (i + 1) * kBlock);
  // Pictures: 16-bit pixels, flat areas, gradients and a little noise.
  for (int b = 0; b < 4; ++b) {
    std::vector<uint8_t> pic(kBlock);
    // A block holds 16384 pixels, seen as 128 rows of 128.
    for (int i = 0; i < kBlock / 2; ++i) {
      const int x = i % 128, y = i / 128;
      uint16_t p;
      // Tiles are 32 x 24 pixels, and b shifts which of them are zero. At x = 40, y = 0 the tile
      // sum is 1, so picture 0 fails this test and takes the flat value 0x2108, while picture 2
      // gets 1 + 2 = 3 and a zero.
      if ((x / 32 + y / 24 + b) % 3 == 0)
        p = 0;  // transparent area
      else if ((x / 32 + y / 24) % 3 == 1)
        p = static_cast<uint16_t>(0x2108 * (b + 1));
      else
        p = static_cast<uint16_t>(((x / 4) << 10) | ((y / 8) << 5) | (rng() % 3));
      // Low byte first: 0x2108 is stored as 08 21.
      pic[2 * i] = static_cast<uint8_t>(p);
      pic[2 * i + 1] = static_cast<uint8_t>(p >> 8);
    }
    blocks.push_back(pic);
  }
  // Machine code: this program's own file.
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::vector<uint8_t> exe((std::istreambuf_iterator<char>(self)), {});
  // Starts a quarter of the way into the file and takes whole blocks only. A short or unreadable
  // file gives fewer blocks, or none.
  for (size_t off = exe.size() / 4; blocks.size() < 12 && off + kBlock <= exe.size(); off += kBlock)
    blocks.emplace_back(exe.begin() + static_cast<long>(off),
                        exe.begin() + static_cast<long>(off + kBlock));
  return blocks;
}

// Built on the first call and then kept, so all the benchmarks work on the same bytes.
const std::vector<std::vector<uint8_t>>& Blocks() {
  static const auto b = Corpus();
  return b;
}

size_t TotalBytes() {
  size_t n = 0;
  for (const auto& b : Blocks()) n += b.size();
  return n;
}

// Speed counts uncompressed bytes in both directions, which keeps the codecs comparable; it
// becomes the bytes_per_second counter that RatioReporter reads. The compressed argument is the
// size of one pass over the corpus, not of all iterations.
void Report(benchmark::State& state, size_t compressed) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes()));
  state.counters["ratio"] = static_cast<double>(TotalBytes()) / static_cast<double>(compressed);
}

void BM_Lzrw_Compress(benchmark::State& state) {
  std::vector<uint8_t> out(kBlock + codec::kCompressSlack + 1);
  size_t total = 0;
  for (auto _ : state) {
    // Restarted on each pass, otherwise the ratio would shrink as iterations add up.
    total = 0;
    for (const auto& b : Blocks()) total += codec::Compression(b.data(), out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, total);
}
BENCHMARK(BM_Lzrw_Compress);

void BM_Zlib1_Compress(benchmark::State& state) {
  z_stream z{};
  deflateInit(&z, 1);
  std::vector<uint8_t> out(compressBound(kBlock));
  size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const auto& b : Blocks()) {
      deflateReset(&z);  // one stream, reused
      z.next_in = const_cast<Bytef*>(b.data());
      z.avail_in = kBlock;
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      // One call finishes the block because the buffer has the compressBound size.
      deflate(&z, Z_FINISH);
      total += out.size() - z.avail_out;
    }
  }
  deflateEnd(&z);
  Report(state, total);
}
BENCHMARK(BM_Zlib1_Compress);

void BM_Lz4_Compress(benchmark::State& state) {
  std::vector<char> out(LZ4_compressBound(kBlock));
  size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const auto& b : Blocks())
      total += LZ4_compress_default(reinterpret_cast<const char*>(b.data()), out.data(), kBlock,
                                    static_cast<int>(out.size()));
  }
  Report(state, total);
}
BENCHMARK(BM_Lz4_Compress);

// Compresses the corpus once before the timed loop, so only decoding is measured.
void BM_Lzrw_Decompress(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> comp;
  size_t total = 0;
  for (const auto& b : Blocks()) {
    comp.push_back(codec::CompressBlock(b));
    total += comp.back().size();
  }
  std::vector<uint8_t> out(kBlock);
  for (auto _ : state)
    for (const auto& c : comp)
      benchmark::DoNotOptimize(
          codec::Decompression(c.data(), out.data(), static_cast<int>(c.size())));
  Report(state, total);
}
BENCHMARK(BM_Lzrw_Decompress);

void BM_Zlib1_Decompress(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> comp;
  size_t total = 0;
  for (const auto& b : Blocks()) {
    std::vector<uint8_t> out(compressBound(kBlock));
    // Holds the buffer's capacity going in and the compressed length coming out.
    uLongf n = out.size();
    compress2(out.data(), &n, b.data(), kBlock, 1);
    out.resize(n);
    comp.push_back(out);
    total += n;
  }
  z_stream z{};
  inflateInit(&z);
  std::vector<uint8_t> out(kBlock);
  for (auto _ : state) {
    for (const auto& c : comp) {
      inflateReset(&z);
      z.next_in = const_cast<Bytef*>(c.data());
      z.avail_in = static_cast<uInt>(c.size());
      z.next_out = out.data();
      z.avail_out = kBlock;
      inflate(&z, Z_FINISH);
    }
  }
  inflateEnd(&z);
  Report(state, total);
}
BENCHMARK(BM_Zlib1_Decompress);

void BM_Lz4_Decompress(benchmark::State& state) {
  std::vector<std::vector<char>> comp;
  size_t total = 0;
  for (const auto& b : Blocks()) {
    std::vector<char> out(LZ4_compressBound(kBlock));
    // The compressor runs before resize trims the buffer, so it still sees the full capacity.
    out.resize(static_cast<size_t>(LZ4_compress_default(reinterpret_cast<const char*>(b.data()),
                                                        out.data(), kBlock,
                                                        static_cast<int>(out.size()))));
    total += out.size();
    comp.push_back(out);
  }
  std::vector<char> out(kBlock);
  for (auto _ : state)
    for (const auto& c : comp)
      benchmark::DoNotOptimize(
          LZ4_decompress_safe(c.data(), out.data(), static_cast<int>(c.size()), kBlock));
  Report(state, total);
}
BENCHMARK(BM_Lz4_Decompress);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The names must match the registered benchmarks exactly; a pair with a side that did not run,
  // such as under a filter, prints nothing. The first speed is divided by the second, so 300 MB/s
  // against 100 MB/s prints 3.00.
  bench::RatioReporter reporter({{"BM_Lzrw_Compress", "BM_Zlib1_Compress"},
                                 {"BM_Lzrw_Compress", "BM_Lz4_Compress"},
                                 {"BM_Lzrw_Decompress", "BM_Zlib1_Decompress"},
                                 {"BM_Lzrw_Decompress", "BM_Lz4_Decompress"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
