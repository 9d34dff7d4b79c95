// A devserver serves the installation it is given: a client entering a world whose World.txt
// differs from the sample's starts where that list says, sees the item names of its picture
// table and the places it names on the mini map.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client_fixture.h"
#include "common/share.h"
#include "platform/input.h"
#include "platform/text.h"
#include "scene/char_list.h"
#include "windows/bottom_bar.h"
#include "windows/mini_map.h"

namespace game::test {
namespace {

using platform::K;

// `text` with `from` replaced by `to`, which must be there.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(WorldTest, AnInstallationOfItsOwnIsServedAsItsWorldListSays) {
  // The sample's files with a World.txt of its own: new characters start by the lake, picture
  // 29 shows 홍옥 (one lies by the lake) instead of 사과, and the village square's named place
  // has become one by the lake.
  const fs::path served = tmp / "served";
  fs::create_directories(served);
  for (const auto& entry : fs::directory_iterator(SampleInstallation()))
    if (entry.path().filename() != "World.txt")
      ::test::ShareEntry(entry.path(), served / entry.path().filename());
  std::ifstream in(SampleInstallation() / "World.txt", std::ios::binary);
  std::string list((std::istreambuf_iterator<char>(in)), {});
  list = Replaced(list, "roofs=Southrof.Obj x=100 y=104", "roofs=Southrof.Obj x=128 y=138");
  list = Replaced(list, "picture number=29 name=\"사과\"", "picture number=29 name=\"홍옥\"");
  list = Replaced(list, "place map=South.map x=100 y=104 name=\"마을 광장\"",
                  "place map=South.map x=131 y=141 name=\"물레방아\"");
  list += "item map=South.map x=126 y=139 name=\"홍옥\"\n";
  std::ofstream(served / "World.txt", std::ios::binary) << list;
  StartServers({}, served);

  auto a = Player("islander", "islander");
  const scene::TCharClass* me = a->Main().Scene().FindCharacter(a->Session().PlayerId);
  ASSERT_NE(me, nullptr);
  EXPECT_LE(std::max(std::abs(me->CellX - 128), std::abs(me->CellY - 138)), 1)
      << "starts at " << me->CellX << "," << me->CellY;
  int x = -1, y = -1, map = -1;
  ASSERT_TRUE(servers->world->Where(static_cast<uint32_t>(a->Session().PlayerId), &map, &x, &y));
  EXPECT_TRUE(me->CellX == x && me->CellY == y) << "the server has it at " << x << "," << y;

  // The item lying by the lake carries the name picture 29 has in this list, and that picture.
  const scene::TItemClass* apple = nullptr;
  for (const auto& it : a->Main().Scene().Items())
    if (it->Active && it->Name == K("홍옥")) apple = it.get();
  ASSERT_NE(apple, nullptr) << "홍옥 in view of the start";
  EXPECT_EQ(apple->Picture, 29);

  // Alt+M: the mini map marks the list's places, not the sample's.
  RunFor(260);
  a->Main().Bottom().FocusChat();
  a->input.FeedKey(true, platform::vk::kLMenu);
  a->Key('M');
  a->input.FeedKey(false, platform::vk::kLMenu);
  windows::TFrmMiniMap& mm = a->Main().MiniMap();
  ASSERT_TRUE(RunUntil([&] { return mm.Visible() && mm.Mark(0).Visible; }));
  bool mill = false, square = false, shore = false;
  for (int i = 0; i < windows::TFrmMiniMap::kMarks && mm.Mark(i).Visible; ++i) {
    mill |= mm.Mark(i).Hint == K("물레방아");
    square |= mm.Mark(i).Hint == K("마을 광장");
    shore |= mm.Mark(i).Hint == K("호숫가");
  }
  EXPECT_TRUE(mill) << "the list's own place";
  EXPECT_TRUE(shore) << "a place the list kept";
  EXPECT_FALSE(square) << "a place the list no longer names";
}

}  // namespace
}  // namespace game::test
