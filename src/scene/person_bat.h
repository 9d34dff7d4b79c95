// TPersonBat: the duel overlay. While two players fight a duel the server keeps their names,
// health and won bouts in a status bar at the top of the view (message 53), and sends
// announcements (54 in the middle of the view, 58 and 95 in the top-left corner) that are
// shown in a framed box one after another, 300 ticks each, and go into the chat history.
//
// Pictures of ".\ect\persw.Qln": 0, 1 left frame pieces; 2, 3 right frame pieces; 4 centre
// emblem; 5 health bar colours (row r of its first column colours row r of a bar); 6 bout not
// won; 7 bout won; 8 announcement box; 9 the box's end piece. A missing picture is not drawn.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "graphics/glyph_font.h"
#include "graphics/image.h"
#include "graphics/image_lib.h"

namespace net {
struct SDuelPanel;
struct SDuelMessage;
struct SDuelResult;
}  // namespace net
namespace platform {
class Files;
}

namespace scene {

class TPersonBat {
 public:
  static constexpr int kBarWidth = 140;
  static constexpr int kBarHeight = 8;
  static constexpr int32_t kShowTicks = 300;
  static constexpr uint16_t kWhite = 0x7FFF;
  static constexpr uint16_t kResultColour = (31 << 10) | (24 << 5) | 24;
  static constexpr uint16_t kNameShadow = (1 << 10) | (1 << 5) | 1;

  enum class TPosition { kMiddle, kTopLeft };
  struct TAnnouncement {
    int Kind = 1;  // lines shown: 1, 2 or 3
    TPosition Position = TPosition::kMiddle;
    uint16_t Colour = kWhite;
    std::array<std::string, 3> Lines;
  };

  // Loads ".\ect\persw.Qln" (a missing library leaves the overlay without pictures); the
  // texts in the glyph font (none: no text is drawn).
  explicit TPersonBat(const platform::Files& files, graphics::TA2FontClass* font = nullptr);

  // The duel messages, decoded: 53 the status, 54 and 58 a text announcement (a "," splits it
  // into two lines), 95 a three-line result.
  void HandleMessage(const net::SDuelPanel& m);
  void HandleMessage(const net::SDuelMessage& m);
  void HandleMessage(const net::SDuelResult& m);
  // A map change (or the server closing the duel lists) hides the status bar.
  void HideDuel() { DuelShown = false; }

  // Each frame while DuelShown: the status bar.
  void DrawDuel(graphics::TA2Image& target) const;
  // Each frame while Announcing: takes the next announcement when the current one has been
  // shown for 300 ticks, then draws the current one.
  void DrawAnnouncements(graphics::TA2Image& target, int32_t now);

  // Each announcement taken goes here line by line, in its colour (the chat history).
  std::function<void(const std::string& text, uint16_t colour)> OnChatLine;

  graphics::TA2ImageLib Pictures;
  bool DuelShown = false;
  int BoutCount = 0;
  std::string LeftName, RightName;
  int LeftWins = 0, RightWins = 0;
  int LeftHealth = 100, RightHealth = 100;
  graphics::TA2Image LeftBar{kBarWidth, kBarHeight}, RightBar{kBarWidth, kBarHeight};
  bool Announcing = false;
  std::deque<TAnnouncement> Queue;
  TAnnouncement Current;
  bool HasCurrent = false;
  int32_t LastShown = 0;
  int BoxX = 0, BoxY = 0;

 private:
  void Name(graphics::TA2Image& target, int x, const std::string& name) const;
  graphics::TA2FontClass* font_;
  void FillBar(graphics::TA2Image& bar, bool from_right, int percent) const;
  void QueueText(const std::string& text, TPosition position);
  void Take(int32_t now);
};

}  // namespace scene
