/*
 * Shows a duel's panel, with names, health bars and bout marks, and a queue of announcements over
 * the game view. Server messages only store values, repaint the bars and fill the queue.
 * DrawAnnouncements moves the queue on as it draws, so announcements advance only while it is
 * being called, and each is copied to the chat when its turn comes. Without a font the pictures
 * are still drawn and the text is left out.
 */
#include "scene/person_bat.h"

#include <algorithm>

#include "graphics/colour_tables.h"
#include "graphics/glyph_font.h"
#include "net/server_messages.h"
#include "platform/files.h"

namespace scene {

namespace {
// Where the middle announcements stand: over the middle of the game view.
constexpr int kMiddleX = 104;
constexpr int kMiddleY = 145;
}  // namespace

TPersonBat::TPersonBat(const platform::Files& files, graphics::TA2FontClass* font) : font_(font) {
  // Must come before the bars are filled, which take their colours from picture 5.
  Pictures.LoadFromFile(files, ".\\ect\\persw.Qln");
  FillBar(LeftBar, false, LeftHealth);
  FillBar(RightBar, true, RightHealth);
}

// Percentages below 0 count as 0, and those above 100 fill the whole bar. The bar is cleared
// first, so a falling value leaves no old pixels. With from_right the filled part keeps to the
// right end, so the two fighters' bars shrink in opposite directions.
void TPersonBat::FillBar(graphics::TA2Image& bar, bool from_right, int percent) const {
  bar.Clear(0);
  const int filled = std::min(std::max(percent, 0) * kBarWidth / 100, kBarWidth);
  const graphics::TA2Image* colours = Pictures.Images(5);
  for (int r = 0; r < kBarHeight; ++r) {
    // Pixel() gives 0 (nothing drawn) for rows the colour picture does not have.
    const uint16_t colour = colours ? colours->Pixel(0, r) : 0;
    uint16_t* row = bar.Row(r);
    if (from_right)
      std::fill(row + kBarWidth - filled, row + kBarWidth, colour);
    else
      std::fill(row, row + filled, colour);
  }
}

void TPersonBat::HandleMessage(const net::SDuelPanel& m) {
  BoutCount = m.bouts;
  LeftName = m.left_name;
  LeftWins = m.left_wins;
  LeftHealth = m.left_health;
  RightName = m.right_name;
  RightWins = m.right_wins;
  RightHealth = m.right_health;
  // The bars are painted here, when the values change, and DrawDuel merely copies them.
  FillBar(LeftBar, false, LeftHealth);
  FillBar(RightBar, true, RightHealth);
  DuelShown = true;
}

void TPersonBat::QueueText(const std::string& text, TPosition position) {
  TAnnouncement a;
  a.Position = position;
  a.Colour = kWhite;
  // Only the first comma splits: "a,b,c" becomes "a" and "b,c". Without a comma, substr up to npos
  // takes the whole text.
  const size_t comma = text.find(',');
  // A trailing comma leaves no second part: one line.
  if (comma == std::string::npos || comma + 1 == text.size()) {
    a.Kind = 1;
    a.Lines[0] = text.substr(0, comma);
  } else {
    a.Kind = 2;
    a.Lines[0] = text.substr(0, comma);
    a.Lines[1] = text.substr(comma + 1);
  }
  Queue.push_back(std::move(a));
  Announcing = true;
}

void TPersonBat::HandleMessage(const net::SDuelMessage& m) {
  QueueText(m.text, m.code == 58 ? TPosition::kTopLeft : TPosition::kMiddle);
}

void TPersonBat::HandleMessage(const net::SDuelResult& m) {
  TAnnouncement a;
  a.Kind = 3;
  a.Position = TPosition::kTopLeft;
  a.Colour = kResultColour;
  // Stored in the order of display: second on top, third below it, first at the lower right. The
  // chat gets second, then "third - first".
  a.Lines = {m.second, m.third, m.first};
  Queue.push_back(std::move(a));
  Announcing = true;
}

// The queue must not be empty; the caller checks. The chat lines are sent here and not while
// drawing, so each announcement reaches the chat once although it is drawn many times.
void TPersonBat::Take(int32_t now) {
  Current = std::move(Queue.front());
  Queue.pop_front();
  HasCurrent = true;
  LastShown = now;
  if (!OnChatLine) return;
  switch (Current.Kind) {
    case 1:
      OnChatLine(Current.Lines[0], Current.Colour);
      break;
    case 2:
      OnChatLine(Current.Lines[0], Current.Colour);
      OnChatLine(Current.Lines[1], Current.Colour);
      break;
    default:
      OnChatLine(Current.Lines[0], Current.Colour);
      OnChatLine(Current.Lines[1] + " - " + Current.Lines[2], Current.Colour);
      break;
  }
}

// A fighter's name in white, with a dark shadow one pixel down and right so that it reads over
// any ground.
void TPersonBat::Name(graphics::TA2Image& target, int x, const std::string& name) const {
  if (!font_) return;
  font_->DrawText(target, x + 1, 7, name, kNameShadow);
  font_->DrawText(target, x, 6, name, kWhite);
}

void TPersonBat::DrawDuel(graphics::TA2Image& target) const {
  auto picture = [this](int i) { return Pictures.Images(i); };
  auto width = [&](int i) { return picture(i) ? picture(i)->Width() : 0; };
  target.Draw(picture(4), 218, 14, true);

  // Each bar goes down before the pictures around it, so that their edges cover it.
  target.Draw(&LeftBar, 71, 24, true);
  target.Draw(picture(0), 20, 10, true);
  // The left edge of picture 0 is at 20, so this one overlaps its right end by 6 pixels; the right
  // side does the same with 250 and 244.
  target.Draw(picture(1), width(0) + 14, 23, true);
  // Marks run outward from the middle, won bouts first. With three bouts and one win, picture 7
  // stands at 192 and picture 6 at 176 and 160.
  for (int i = 0; i < BoutCount; ++i)
    target.Draw(picture(i < LeftWins ? 7 : 6), 192 - 16 * i, 35, true);
  // Moved left by its own width so that the name ends at 212, whatever its length.
  Name(target, 212 - (font_ ? font_->TextWidth(LeftName) : 0), LeftName);

  target.Draw(&RightBar, 250, 24, true);
  target.Draw(picture(2), 250, 23, true);
  target.Draw(picture(3), width(2) + 244, 10, true);
  for (int i = 0; i < BoutCount; ++i)
    target.Draw(picture(i < RightWins ? 7 : 6), 256 + 16 * i, 35, true);
  Name(target, 250, RightName);
}

void TPersonBat::DrawAnnouncements(graphics::TA2Image& target, int32_t now) {
  // The first announcement is taken at once; later ones each after 300 ticks of the one before.
  if (!HasCurrent || now - LastShown > kShowTicks) {
    if (Queue.empty())
      Announcing = false;
    else
      Take(now);
  }
  if (!HasCurrent) return;

  if (Current.Position == TPosition::kMiddle)
    BoxX = kMiddleX, BoxY = kMiddleY;
  else
    BoxX = 0, BoxY = 0;
  const uint16_t* shadow = graphics::Tables().shadow;
  const graphics::TA2Image* box = Pictures.Images(8);
  if (box) {
    target.DrawWithShadow(box, BoxX, BoxY, shadow, graphics::kShadowMarker);
    // The second half of the box, overlapping the first by 2 pixels.
    target.DrawWithShadow(Pictures.Images(9), BoxX + box->Width() - 2, BoxY + 2, shadow,
                          graphics::kShadowMarker);
  }

  const uint16_t c = Current.Colour;
  if (!font_) return;
  graphics::TA2FontClass& font = *font_;
  switch (Current.Kind) {
    case 1:
      // Centred on 126 pixels from the box's left edge: a text 60 wide starts at 96.
      font.DrawText(target, BoxX + 126 - font.TextWidth(Current.Lines[0]) / 2, BoxY + 26,
                    Current.Lines[0], c);
      break;
    case 2:
      font.DrawText(target, BoxX + 10, BoxY + 18, Current.Lines[0], c);
      font.DrawText(target, BoxX + 10, BoxY + 36, Current.Lines[1], c);
      break;
    default:
      font.DrawText(target, BoxX + 10, BoxY + 10, Current.Lines[0], c);
      font.DrawText(target, BoxX + 10, BoxY + 28, Current.Lines[1], c);
      font.DrawText(target, BoxX + 150, BoxY + 46, Current.Lines[2], c);
      break;
  }
}

}  // namespace scene
