// Updater: for now its window with a picture composed in memory.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/font.h"
#include "platform/text.h"
#include "shell/app_host.h"

namespace {
constexpr int kWidth = 294;
constexpr int kHeight = 206;
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }
}  // namespace

int main() {
  shell::AppHost host(kWidth, kHeight, "Morvane Updater");
  platform::FontRenderer fonts;
  std::vector<uint16_t> frame(kWidth * kHeight);
  platform::Timer frame_timer(host.loop(), 30);
  const auto text = fonts.Render(platform::K("업데이트 준비 중"), "Arial", 9, Rgb(31, 31, 31));

  frame_timer.OnTimer = [&] {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        frame[y * kWidth + x] = Rgb(4 + y * 8 / kHeight, 6 + y * 10 / kHeight, 12 + y * 12 / kHeight);
    for (int y = 0; y < text.height; ++y)
      for (int x = 0; x < text.width && x + 12 < kWidth; ++x)
        if (uint16_t p = text.pixels[y * text.width + x]) frame[(20 + y) * kWidth + 12 + x] = p;
    host.Present(frame.data(), kWidth);
  };
  host.OnDisplayReady = [&] { frame_timer.SetEnabled(true); };
  if (!host.Start()) {
    std::fprintf(stderr, "Updater: no display\n");
    return 1;
  }
  return host.Run();
}
