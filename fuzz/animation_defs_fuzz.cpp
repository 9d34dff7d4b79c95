// Arbitrary bytes as an animation definition file: every record read has a known action, a
// direction 0..7 and at most 26 frames, and playing it never leaves its frames.
#include <cstdint>
#include <span>

#include "data/animater.h"
#include "graphics/animation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Whole records only: other sizes are refused with a message before any parsing.
  const size_t whole = size - size % 255;
  if (whole == 0) return 0;
  const auto set = data::ReadAnimationSet(std::span<const uint8_t>(data, whole), "0.qld");
  for (const auto& r : set) {
    if (r.Direction < 0 || r.Direction > 7) __builtin_trap();
    if (r.FrameCount < 0 || r.FrameCount > graphics::kMaxAnimationFrames) __builtin_trap();
    if (r.Action < 1 || r.Action > 61) __builtin_trap();
    graphics::TAnimationPlayer p;
    p.Start(&r, r.FrameCount, 0);
    for (int32_t tick = 0; tick < 40; ++tick) {
      p.Advance(tick * 7);
      if (p.Frame() < 0 || p.Frame() >= graphics::kMaxAnimationFrames) __builtin_trap();
      volatile int32_t x = p.OffsetX() + p.OffsetY() + p.Image();
      (void)x;
    }
  }
  return 0;
}
