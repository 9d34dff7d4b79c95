// Composes a number of typical frames (default 20) and exits; bench/run runs it under callgrind
// for two counts, so that the difference gives the instructions of one frame without the set-up.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "graphics_frame.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(0, std::atoi(argv[1])) : 20;
  bench::FrameScene scene;
  unsigned check = 0;
  for (int i = 0; i < frames; ++i) {
    scene.Compose();
    check = check * 31 + scene.frame.Bits()[(i * 7919) % (640 * 480)];
  }
  std::printf("%d frames composed, check %u\n", frames, check);
  return 0;
}
