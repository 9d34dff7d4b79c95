// The sample world's people, monsters, items and scenery: "World.txt" beside the maps, read by
// devserver's game world.
#include "formats/world_list.h"
#include "world_assets.h"

namespace assetgen {

namespace {

using formats::WorldEntry;
using formats::WorldKind;

WorldEntry Entry(WorldKind kind, const char* map, int x, int y, const char* name) {
  WorldEntry e;
  e.kind = kind;
  e.map = map;
  e.x = x;
  e.y = y;
  e.name = name;
  return e;
}

WorldEntry Person(WorldKind kind, const char* map, int x, int y, const char* name, bool woman,
                  int outfit, int radius, const char* says) {
  WorldEntry e = Entry(kind, map, x, y, name);
  e.woman = woman;
  e.outfit = outfit;
  e.radius = radius;
  e.says = says;
  return e;
}

WorldEntry Monster(const char* map, int x, int y, const char* name, int count, int radius,
                   bool wolf) {
  WorldEntry e = Entry(WorldKind::kMonster, map, x, y, name);
  e.count = count;
  e.radius = radius;
  e.sprite = wolf ? 2 : 1;
  e.hp = 60;
  e.damage_min = wolf ? 6 : 2;
  e.damage_max = wolf ? 12 : 5;
  e.aggressive = wolf;
  e.drop = wolf ? "가죽" : "약초";
  e.respawn = 20;
  return e;
}

WorldEntry Item(const char* map, int x, int y, const char* name, int respawn) {
  WorldEntry e = Entry(WorldKind::kItem, map, x, y, name);
  e.respawn = respawn;
  return e;
}

WorldEntry Scenery(WorldKind kind, const char* map, int x, int y, const char* name, int sprite) {
  WorldEntry e = Entry(kind, map, x, y, name);
  e.sprite = sprite;
  return e;
}

}  // namespace

std::vector<formats::WorldEntry> SampleWorldList() {
  const char* south = "South.map";
  const char* north = "North.map";
  std::vector<WorldEntry> list;
  auto add = [&](WorldEntry e, const char* section = "") {
    e.section = section;
    list.push_back(std::move(e));
  };

  WorldEntry merchant = Person(WorldKind::kMerchant, south, 95, 101, "상인 김씨", false, 3, 0,
                               "어서 오세요. 무엇을 찾으십니까? 물건을 파시려면 확인을 누르세요.");
  // What a new character's 500전 buys: food, potions, a first weapon and clothes to wear.
  merchant.goods = {{"사과", 5, 99, 0},    {"빵", 8, 99, 0},      {"회복약", 30, 99, 0},
                    {"단검", 120, 99, 0},  {"장검", 300, 99, 0},  {"도복", 60, 99, 0},
                    {"철모", 150, 99, 0},  {"갑옷", 400, 99, 0}};
  add(merchant, "South: the village square, its shop, its storage and its people");
  add(Person(WorldKind::kKeeper, south, 105, 101, "창고지기", true, 2, 0,
             "맡길 물건을 끌어다 놓으세요."));
  const char* villagers[] = {"마을사람", "농부", "아이", "대장장이", "할머니", "나무꾼"};
  const int spots[][2] = {{96, 106}, {104, 109}, {100, 110}, {108, 103}, {93, 104}, {102, 98}};
  for (int i = 0; i < 6; ++i) {
    WorldEntry v = Person(WorldKind::kVillager, south, spots[i][0], spots[i][1], villagers[i],
                          i % 2 == 1, i + 4, 8, "좋은 하루 되세요.\n마을에 새로 오셨군요.");
    v.news = "북쪽 숲에 늑대가 늘었답니다.\n사냥꾼의 오두막에 가 보세요.";
    add(v);
  }

  add(Monster(south, 56, 143, "슬라임", 4, 8, false),
      "South: slimes by the forest camp (they fight back when hit), wolves deeper in (they attack)");
  add(Monster(south, 40, 165, "늑대", 3, 8, true));

  add(Item(south, 100, 99, "안내판", 0), "South: things lying about, back a while after they were taken");
  list.back().kind = WorldKind::kSign;
  add(Item(south, 99, 107, "사과", 30));
  add(Item(south, 102, 108, "빵", 30));
  add(Item(south, 104, 106, "금화", 60));
  add(Item(south, 140, 80, "사과", 30));
  add(Item(south, 60, 140, "약초", 45));
  add(Item(south, 52, 147, "독초", 45));
  add(Item(south, 58, 150, "나무", 45));
  add(Item(south, 126, 136, "물", 45));
  add(Item(south, 91, 98, "철광석", 30), "South: a dagger's materials by the anvil, to try a craft with");
  add(Item(south, 90, 98, "철광석", 30));
  add(Item(south, 91, 99, "나무", 30));

  add(Scenery(WorldKind::kScenery, south, 97, 108, "화로", 2), "South: a brazier, the camp fire, a gate");
  add(Scenery(WorldKind::kScenery, south, 59, 141, "모닥불", 2));
  add(Scenery(WorldKind::kGate, south, 146, 72, "나무문", 1));

  add(Monster(north, 100, 150, "늑대", 4, 16, true), "North: the forest, its wolves and slimes");
  add(Monster(north, 80, 130, "슬라임", 3, 8, false));
  WorldEntry hunter = Person(WorldKind::kVillager, north, 102, 140, "사냥꾼", false, 9, 6,
                             "가죽과 인삼을 팝니다. 늑대를 조심하세요.");
  hunter.portrait = "z2";
  hunter.goods = {{"가죽", 40, 5, 5}, {"인삼", 90, 5, 5}, {"꿀", 25, 5, 5}};
  add(hunter, "North: the hunter's lodge; he keeps a shop");
  add(Item(north, 100, 138, "인삼", 60));
  add(Item(north, 98, 145, "가죽", 45));
  add(Item(north, 104, 144, "꿀", 45));
  add(Scenery(WorldKind::kScenery, north, 97, 143, "화로", 2));
  add(Scenery(WorldKind::kGate, north, 106, 146, "나무문", 1));
  return list;
}

}  // namespace assetgen
