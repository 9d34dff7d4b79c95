// Helpers of the end-to-end tests that play with the pointer on the real windows.
#pragma once

#include "assetgen/item_assets.h"
#include "client_fixture.h"
#include "windows/attrib_window.h"
#include "windows/bottom_bar.h"
#include "windows/chat_manager.h"

namespace game::test {

using Point = std::pair<int, int>;

// Players on the world with the player's own pointer: drags, double clicks on figures, what
// they carry, things of the world by kind, characters outfitted before they are chosen.
struct PlayTest : WorldTest {
  static Point ItemSlot(int k) {
    return {460 + 11 + 32 * (k % 5) + 16, 144 + 3 + 32 * (k / 5) + 16};
  }
  static Point Doll() { return {460 + 10 + 28, 31 + 40}; }
  static void Drag(Client& c, Point from, Point to) {
    // Clicks of the same code go out at most every 250 ms.
    c.input.FeedMouseMove(from.first, from.second);
    c.input.FeedMouseButton(true, platform::MouseButton::kLeft, from.first, from.second, 1);
    for (int i = 1; i <= 8; ++i) c.input.FeedMouseMove(from.first + i, from.second);
    c.input.FeedMouseMove(to.first, to.second);
    c.input.FeedMouseMove(to.first + 1, to.second);
    c.input.FeedMouseButton(false, platform::MouseButton::kLeft, to.first + 1, to.second, 1);
  }
  // The middle of a control of a window, on the screen.
  static Point At(ui::TWindow& w, toolkit::TControl& c) {
    const auto [x, y] = c.OriginInForm();
    return {w.Form().Left + x + c.Width / 2, w.Form().Top + y + c.Height / 2};
  }
  // A click there, the pointer having come to rest on it.
  static void Press(Client& c, Point p, platform::MouseButton b = platform::MouseButton::kLeft) {
    c.input.FeedMouseMove(p.first, p.second);
    c.input.FeedMouseMove(p.first + 1, p.second);
    c.input.FeedMouseButton(true, b, p.first + 1, p.second, 1);
    c.input.FeedMouseButton(false, b, p.first + 1, p.second, 1);
  }
  // Whether a chat line holds the text.
  static bool HasLine(Client& c, const std::string& cp949) {
    for (const auto& l : c.Main().Chat().Lines())
      if (l.text.find(cp949) != std::string::npos) return true;
    return false;
  }
  // Types a line into the chat line and sends it, a quarter of a second after the last message
  // (the connection sends one of a kind at most that often).
  void Say(Client& c, const std::string& utf8) {
    RunFor(260);
    c.Main().Bottom().FocusChat();
    c.Type(utf8);
    c.Key(platform::vk::kReturn);
  }
  // Someone or something of the world by its name (UTF-8), as the server lists it.
  const devserver::GameWorld::Thing* Named(const char* utf8) {
    ListThings();
    for (const auto& t : things_)
      if (t.name == platform::K(utf8)) return &t;
    return nullptr;
  }
  int32_t IdOf(const char* utf8) {
    const auto* t = Named(utf8);
    return t ? static_cast<int32_t>(t->id) : 0;
  }
  // A double click; on a figure (id) once the game view knows the pointer is over it.
  void DoubleClick(Client& c, Point p, int32_t id = 0) {
    c.input.FeedMouseMove(p.first, p.second);
    // The pointer rests on the figure (a hand is never quite still): the view picks what is
    // under it at each move.
    int wiggle = 0;
    if (id) {
      EXPECT_TRUE(RunUntil([&] {
        c.input.FeedMouseMove(p.first + (++wiggle & 1), p.second);
        return static_cast<int32_t>(c.Main().Scene().HoverChar) == id;
      }));
    }
    c.input.FeedMouseButton(true, platform::MouseButton::kLeft, p.first, p.second, 1);
    c.input.FeedMouseButton(false, platform::MouseButton::kLeft, p.first, p.second, 1);
    c.input.FeedMouseButton(true, platform::MouseButton::kLeft, p.first, p.second, 2);
    c.input.FeedMouseButton(false, platform::MouseButton::kLeft, p.first, p.second, 2);
  }
  // A point of the game view on the figure itself (an inked pixel of its picture), once it has
  // one; else the middle of its cell.
  Point FigurePoint(Client& c, int32_t id) {
    const scene::TCharClass* who = nullptr;
    EXPECT_TRUE(RunUntil([&] {
      who = c.Main().Scene().FindCharacter(id);
      return who && who->CurrentImage();
    }));
    if (!who || !who->CurrentImage()) return c.ScreenOf(who ? who->CellX : 0, who ? who->CellY : 0);
    const graphics::TA2Image& img = *who->CurrentImage();
    const scene::TBackScreen& b = c.Main().BackScreen();
    for (int dy = 0; dy < img.Height() / 2; ++dy)
      for (int y : {img.Height() / 2 - dy, img.Height() / 2 + dy})
        for (int x = img.Width() / 3; x < img.Width() * 2 / 3; ++x)
          if (img.Pixel(x, y) != 0)
            return {who->ImageLeft() + x - b.CameraX + b.ViewWidth / 2,
                    who->ImageTop() + y - b.CameraY + b.ViewHeight / 2};
    return c.ScreenOf(who->CellX, who->CellY);
  }
  // The inventory slot whose hint begins with the name (-1: none).
  static int Holding(Client& c, const std::string& name) {
    for (int k = 0; k < windows::TFrmAttrib::kItems; ++k)
      if (c.Main().Attrib().ItemSlot(k).Hint.rfind(name, 0) == 0) return k;
    return -1;
  }
  // The figure of someone of the world (merchant, keeper...) by its name, as the server lists it.
  const devserver::GameWorld::Thing* Someone(const std::string& kind) const {
    for (const auto& t : things_)
      if (t.kind == kind) return &t;
    return nullptr;
  }
  void ListThings() { things_ = servers->world->Things(); }
  // A thing to carry, with the picture the installation has for it.
  static devserver::CarriedItem Thing(int slot, const char* utf8, uint32_t count) {
    const std::string name = platform::K(utf8);
    const auto names = assetgen::ItemNames();
    uint16_t picture = 0;
    for (size_t i = 0; i < names.size(); ++i)
      if (platform::K(names[i].c_str()) == name) picture = static_cast<uint16_t>(i);
    return {slot, name, count, picture, 0};
  }
  // Gives the character made by Player() these things and this place before it is chosen.
  std::function<void()> Outfit(const std::string& name, int x, int y,
                               std::vector<devserver::CarriedItem> items) {
    return [this, name, x, y, items] {
      auto r = servers->characters->Load(name, name);
      ASSERT_TRUE(r);
      r->map = ".\\South.map";
      r->x = x;
      r->y = y;
      for (const auto& i : items) r->items.push_back(i);
      ASSERT_TRUE(servers->characters->Save(*r));
    };
  }
  // An existing character logs on again and enters the world.
  std::unique_ptr<Client> Rejoin(const std::string& name) {
    auto c = MakeClient(name + "-again");
    EXPECT_TRUE(RunUntil([&] { return c->Session().ConnectPhase == 1; }));
    c->Main().LogOn().Account().SetText(name);
    c->Main().LogOn().Password().SetText("secret");
    c->Main().LogOn().LogOnRequest();
    EXPECT_TRUE(RunUntil([&] { return c->Main().SelChar().List().ItemCount() == 1; }));
    RunFor(300);
    c->Main().SelChar().Select();
    EXPECT_TRUE(RunUntil([&] { return c->Main().MapEntered(); }));
    EXPECT_TRUE(RunUntil(
        [&] { return c->Main().Scene().FindCharacter(c->Session().PlayerId) != nullptr; }));
    return c;
  }
  std::vector<devserver::GameWorld::Thing> things_;
};

}  // namespace game::test
