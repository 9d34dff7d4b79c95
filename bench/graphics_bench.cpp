// The drawing modes measured against memcpy in the same run: a whole typical frame (reported
// as memcpys of one 640 x 480 x 2-byte frame), a transparent copy with zeros at random, and each
// mode over a full frame's area, with the vector loops and with the plain ones.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "bench_util.h"
#include "graphics/colour_tables.h"
#include "graphics/image.h"
#include "graphics/xdib.h"
#include "graphics_frame.h"

namespace {

using graphics::TA2Image;

using bench::MemcpySeconds;
using bench::ReportMemcpys;

constexpr size_t kFrameBytes = 640 * 480 * 2;

// Arg: 1 = vector loops, 0 = plain loops.
void BM_Frame(benchmark::State& state) {
  bench::FrameScene scene;
  scene.frame.PlainLoops = state.range(0) == 0;
  MemcpySeconds(kFrameBytes);
  for (auto _ : state) {
    scene.Compose();
    benchmark::DoNotOptimize(scene.frame.Bits());
    benchmark::ClobberMemory();
  }
  ReportMemcpys(state, "memcpys_per_frame", kFrameBytes);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One layer of the frame alone (vector loops), to show where the frame's time goes.
void BM_FrameLayer(benchmark::State& state) {
  const unsigned part = static_cast<unsigned>(state.range(0));
  bench::FrameScene scene;
  MemcpySeconds(kFrameBytes);
  for (auto _ : state) {
    scene.Compose(part);
    benchmark::DoNotOptimize(scene.frame.Bits());
    benchmark::ClobberMemory();
  }
  using S = bench::FrameScene;
  state.SetLabel(part == S::kTileLayer        ? "460 tiles"
                 : part == S::kShadowed       ? "100 sprites with shadow"
                 : part == S::kDyedLayer      ? "30 dyed"
                 : part == S::kLightenedLayer ? "20 lightened"
                 : part == S::kGlowLayer      ? "10 blend-table glows"
                                              : "200 glyph masks");
  ReportMemcpys(state, "memcpys_per_frame", kFrameBytes);
}
BENCHMARK(BM_FrameLayer)
    ->Arg(bench::FrameScene::kTileLayer)
    ->Arg(bench::FrameScene::kShadowed)
    ->Arg(bench::FrameScene::kDyedLayer)
    ->Arg(bench::FrameScene::kLightenedLayer)
    ->Arg(bench::FrameScene::kGlowLayer)
    ->Arg(bench::FrameScene::kText);

TA2Image RandomZeros(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  TA2Image image(width, height);
  for (int i = 0; i < image.Width() * image.Height(); ++i)
    image.Bits()[i] = rng() % 2 ? static_cast<uint16_t>(rng() & 0x7FFF) : 0;
  return image;
}

// A transparent copy whose zero pixels lie at random (half of them), as memcpys of its area.
// Args: width, height, vector.
void BM_TransparentCopy(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const TA2Image source = RandomZeros(w, h, 1);
  TA2Image target(w, h);
  target.PlainLoops = state.range(2) == 0;
  MemcpySeconds(static_cast<size_t>(w) * h * 2);
  for (auto _ : state) {
    target.Draw(&source, 0, 0, true);
    benchmark::DoNotOptimize(target.Bits());
    benchmark::ClobberMemory();
  }
  ReportMemcpys(state, "memcpys", static_cast<size_t>(w) * h * 2);
}
BENCHMARK(BM_TransparentCopy)
    ->Args({640, 480, 1})
    ->Args({640, 480, 0})
    ->Args({64, 96, 1})
    ->Args({64, 96, 0});

// Each mode over a full frame's area, with the kind of source it meets in the game.
enum Mode { kOpaque, kShadow, kDyed, kLighten, kBlend, kEffect, kMask, kShimmer, kMesh };

void BM_Mode(benchmark::State& state) {
  const Mode m = static_cast<Mode>(state.range(0));
  std::mt19937 rng(7);
  TA2Image source(640, 480);
  for (int i = 0; i < 640 * 480; ++i) {
    const uint32_t r = rng();
    uint16_t p = r % 4 == 0 ? 0 : static_cast<uint16_t>((r >> 8) & 0x7FFF);
    if (m == kShadow && r % 4 == 1) p = graphics::kShadowMarker;
    if (m == kDyed && r % 4 == 1) p = graphics::Pack(0, (r >> 3) % 32, 0);
    source.Bits()[i] = p;
  }
  graphics::TXDib effect;
  effect.Assign(640, 480, std::vector<uint16_t>(source.Bits(), source.Bits() + 640 * 480));
  TA2Image target = RandomZeros(640, 480, 2);
  target.PlainLoops = state.range(1) == 0;
  const graphics::ColourTables& t = graphics::Tables();
  MemcpySeconds(kFrameBytes);
  for (auto _ : state) {
    switch (m) {
      case kOpaque:
        target.Draw(&source, 0, 0, false);
        break;
      case kShadow:
        target.DrawWithShadow(&source, 0, 0, t.shadow, graphics::kShadowMarker);
        break;
      case kDyed:
        target.DrawDyed(&source, 0, 0, 2, graphics::Pack(28, 6, 4));
        break;
      case kLighten:
        target.DrawLighten(&source, 0, 0, 50);
        break;
      case kBlend:
        target.DrawBlendTable(&effect, 0, 0, t.t0);
        break;
      case kEffect:
        target.DrawEffectImage(&effect, 0, 0, true);
        break;
      case kMask:
        target.DrawMask(&source, 0, 0, 0x7FFF);
        break;
      case kShimmer:
        target.DrawShimmer(&source, 0, 0, 0x0421, 3);
        break;
      case kMesh:
        target.DrawMesh(&source, 0, 0, false, 1);
        break;
    }
    benchmark::DoNotOptimize(target.Bits());
    benchmark::ClobberMemory();
  }
  static const char* names[] = {"opaque",        "shadow", "dyed",    "lighten", "blend_table",
                                "effect_darken", "mask",   "shimmer", "mesh1"};
  state.SetLabel(std::string(names[m]) + (state.range(1) ? "" : " (plain loops)"));
  ReportMemcpys(state, "memcpys", kFrameBytes);
}
BENCHMARK(BM_Mode)->ArgsProduct(
    {{kOpaque, kShadow, kDyed, kLighten, kBlend, kEffect, kMask, kShimmer, kMesh}, {1, 0}});

}  // namespace

BENCHMARK_MAIN();
