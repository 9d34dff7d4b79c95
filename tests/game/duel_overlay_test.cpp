// The duel overlay in the whole client: its messages through the dispatcher, the bar and the
// announcements on the frame, and the map entry hiding the bar.
//
// MORVANE_DUEL_PNG=path writes the frame with the bar and an announcement there, to look at.
#include <cstdlib>

#include "assetgen/sample_entry.h"
#include "client_fixture.h"
#include "game/dispatcher.h"
#include "graphics/image_lib.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "scene/person_bat.h"

namespace game::test {
namespace {

using platform::K;

struct DuelTest : OfflineTest {
  template <class T>
  void Send(const T& m) {
    c->Main().Dispatch(net::WriteMessage(m));
  }
  void EnterSouth() { Send(assetgen::SampleMapEntry(1000001, "hero")); }
  scene::TPersonBat& Bat() { return c->Main().PersonBat(); }
  static net::SDuelPanel Panel() {
    net::SDuelPanel p;
    p.bouts = 3;
    p.left_name = "hero";
    p.left_wins = 1;
    p.left_health = 80;
    p.right_name = K("도전자");
    p.right_wins = 2;
    p.right_health = 35;
    return p;
  }
  // Columns of row y, from x on for 140, that show the bar's colour of that row.
  int BarColumns(int x, int y, uint16_t colour) {
    int n = 0;
    for (int i = 0; i < 140; ++i) n += c->Main().Frame().Pixel(x + i, y) == colour;
    return n;
  }
};

TEST_F(DuelTest, MessagesShorterThanTheirLayoutAreRefusedAndLogged) {
  EnterSouth();
  net::SDuelMessage middle;
  middle.text = "a,b";
  net::SDuelMessage corner = middle;
  corner.code = 58;
  net::SDuelResult result;
  result.first = "w";
  result.second = "x";
  result.third = "y";
  struct Case {
    std::vector<uint8_t> record;
    size_t full;  // the layout's length
  };
  const Case cases[] = {{net::WriteMessage(Panel()), 128},
                        {net::WriteMessage(middle), 7},
                        {net::WriteMessage(corner), 7},
                        {net::WriteMessage(result), 84}};
  for (const Case& k : cases) {
    const uint8_t code = k.record[2];
    ASSERT_GE(k.record.size(), k.full) << int(code);
    std::vector<uint8_t> cut(k.record.begin(), k.record.begin() + static_cast<long>(k.full) - 1);
    cut[0] = static_cast<uint8_t>(cut.size() - 2);
    cut[1] = 0;
    c->Main().Dispatch(cut);
    EXPECT_FALSE(Bat().DuelShown) << int(code);
    EXPECT_TRUE(Bat().Queue.empty()) << int(code);
    ASSERT_FALSE(c->Main().Dispatcher().Problems().empty());
    const std::string& last = c->Main().Dispatcher().Problems().back();
    EXPECT_NE(last.find("message " + std::to_string(code)), std::string::npos) << last;
    EXPECT_NE(last.find("shorter"), std::string::npos) << last;
  }
  EXPECT_EQ(c->Main().Dispatcher().Problems().size(), 4u);
  // At their full length every one is applied.
  for (const Case& k : cases) c->Main().Dispatch(k.record);
  EXPECT_TRUE(Bat().DuelShown);
  ASSERT_EQ(Bat().Queue.size(), 3u);
  EXPECT_EQ(Bat().Queue[0].Position, scene::TPersonBat::TPosition::kMiddle);
  EXPECT_EQ(Bat().Queue[1].Position, scene::TPersonBat::TPosition::kTopLeft);
  EXPECT_EQ(Bat().Queue[2].Kind, 3);
}

TEST_F(DuelTest, TheFrameShowsTheBarAndTheAnnouncementUntilTheMapChanges) {
  graphics::TA2ImageLib persw;
  ASSERT_EQ(persw.LoadFromFile(c->files, ".\\ect\\persw.Qln"),
            graphics::TA2ImageLib::Load::kComplete);
  const uint16_t row3 = persw.Images(5)->Pixel(0, 3);
  EnterSouth();
  std::vector<std::pair<std::string, uint16_t>> chat;
  Bat().OnChatLine = [&](const std::string& t, uint16_t colour) { chat.emplace_back(t, colour); };
  Send(Panel());
  net::SDuelMessage m;
  m.text = K("제 1 회전,시작!");
  Send(m);
  loop.Advance(60);

  // 80 % of the left bar from its left edge, 35 % of the right one from its right edge.
  EXPECT_EQ(BarColumns(71, 27, row3), 112);
  EXPECT_EQ(BarColumns(250, 27, row3), 49);
  EXPECT_EQ(c->Main().Frame().Pixel(250 + 139, 27), row3);
  // The box in the middle of the view, over the world.
  const graphics::TA2Image* box = persw.Images(8);
  EXPECT_EQ(c->Main().Frame().Pixel(104 + 30, 145 + 20), box->Pixel(30, 20));
  ASSERT_EQ(chat.size(), 2u) << "two lines into the chat history";
  EXPECT_EQ(chat[0].first, K("제 1 회전"));
  EXPECT_EQ(chat[1].first, K("시작!"));
  if (const char* path = std::getenv("MORVANE_DUEL_PNG")) {
    EXPECT_TRUE(c->display.WritePng(path));
  }

  // Another map entry hides the bar; the announcement runs its time.
  EnterSouth();
  loop.Advance(60);
  EXPECT_FALSE(Bat().DuelShown);
  EXPECT_LT(BarColumns(71, 27, row3), 112);
  EXPECT_LT(BarColumns(250, 27, row3), 49);
  EXPECT_TRUE(Bat().Announcing);
  loop.Advance(3100);
  EXPECT_FALSE(Bat().Announcing);
  EXPECT_NE(c->Main().Frame().Pixel(104 + 30, 145 + 20), box->Pixel(30, 20));
}

}  // namespace
}  // namespace game::test
