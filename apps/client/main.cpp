// Client: for now its test card, composed in memory and presented every 30 ms.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/translation.h"
#include "data/word_filter.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/text.h"
#include "shell/app_host.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

void Blit(std::vector<uint16_t>& frame, const platform::TextBitmap& text, int x0, int y0) {
  for (int y = 0; y < text.height; ++y) {
    for (int x = 0; x < text.width; ++x) {
      const uint16_t p = text.pixels[static_cast<size_t>(y) * text.width + x];
      const int fx = x0 + x, fy = y0 + y;
      if (p && fx >= 0 && fy >= 0 && fx < kWidth && fy < kHeight)
        frame[static_cast<size_t>(fy) * kWidth + fx] = p;
    }
  }
}

}  // namespace

int main() {
  // Before any window: the text translation table and, when installed, the word list.
  const platform::Files installation(".");
  data::TranslationTable().LoadFromFile(installation, "nclMorvane.acs");
  data::WordFilter().LoadFromFile(installation, ".\\ect\\badwords.txt");

  shell::AppHost host(kWidth, kHeight, "Morvane");
  platform::FontRenderer fonts;
  std::vector<uint16_t> frame(kWidth * kHeight);
  platform::Timer frame_timer(host.loop(), 30);
  int phase = 0;

  const auto title = fonts.Render(data::TranslateText(platform::K("Morvane 클라이언트 시험 화면")), "Arial", 20,
                                  Rgb(31, 31, 31));
  const auto line = fonts.Render(platform::K("가나다라마바사 ABC 0123456789"), "Arial", 9,
                                 Rgb(31, 31, 20));

  frame_timer.OnTimer = [&] {
    // A moving gradient, colour bars and the text.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        frame[y * kWidth + x] = Rgb((x * 31) / (kWidth - 1), ((y + phase) % kHeight) * 31 / kHeight,
                                    31 - (x * 31) / (kWidth - 1));
    static const uint16_t kBars[] = {Rgb(31, 31, 31), Rgb(31, 31, 0), Rgb(0, 31, 31),
                                     Rgb(0, 31, 0),   Rgb(31, 0, 31), Rgb(31, 0, 0),
                                     Rgb(0, 0, 31),   Rgb(0, 0, 0)};
    for (int y = 330; y < 420; ++y)
      for (int x = 0; x < kWidth; ++x) frame[y * kWidth + x] = kBars[x * 8 / kWidth];
    for (int y = 150; y < 230; ++y)
      for (int x = 120; x < 520; ++x) frame[y * kWidth + x] = Rgb(2, 3, 8);
    Blit(frame, title, (kWidth - title.width) / 2, 160);
    Blit(frame, line, (kWidth - line.width) / 2, 200);
    phase = (phase + 2) % kHeight;
    host.Present(frame.data(), kWidth);
  };
  host.OnDisplayReady = [&] { frame_timer.SetEnabled(true); };
  if (!host.Start()) {
    std::fprintf(stderr, "Client: no display\n");
    return 1;
  }
  return host.Run();
}
