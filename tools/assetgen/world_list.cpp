// The sample world's list, "World.txt" beside the maps, read by devserver's game world: the
// installation's maps, places, item and magic names and figure sets, then its people,
// monsters, items and scenery.
#include "formats/world_list.h"

#include "figure_assets.h"
#include "item_assets.h"
#include "world_assets.h"

namespace assetgen {

namespace {

using formats::WorldEntry;
using formats::WorldKind;

// Fills the fields that the helpers below build on; whatever a kind does not need keeps its
// WorldEntry default.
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

// One flag picks the whole temperament: a wolf gets sprite 2, damage 6 to 12, aggression and
// leather as its drop; the other kind gets sprite 1, damage 2 to 5, no aggression and herbs. Both
// share hp 60 and respawn 20.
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

// The mini map's names of the maps' landmarks, by the names the map builder gives them.
struct PlaceText {
  // Must equal a landmark name in world_maps.cpp letter for letter. MakeBasics passes over a
  // landmark without a row here and gives no message, so a renamed one would drop out of the list.
  const char* landmark;
  const char* name;
};
constexpr PlaceText kPlaces[] = {
    {"village square", "마을 광장"},
    {"farm gate", "농장 문"},
    {"forest camp", "숲속 야영지"},
    {"lake shore", "호숫가"},
    {"lake north shore", "호수 북쪽 물가"},
    {"lodge yard", "사냥꾼 오두막"},
    {"north road end", "북쪽 길 끝"},
    {"south road end", "남쪽 길 끝"},
    {"west road end", "서쪽 길 끝"},
    {"east road end", "동쪽 길 끝"},
    {"farmhouse", "농가"},
    {"north-west house", "북서쪽 집"},
    {"north-east house", "북동쪽 집"},
    {"south-west house", "남서쪽 집"},
    {"south-east house", "남동쪽 집"},
    {"west house", "서쪽 집"},
    {"east house", "동쪽 집"},
    {"west lodge", "서쪽 오두막"},
    {"east lodge", "동쪽 오두막"},
};

// ".\South.map" as the list names it: "South.map".
std::string InFolder(const std::string& win_name) {
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test; a name without the prefix comes back unchanged.
  return win_name.rfind(".\\", 0) == 0 ? win_name.substr(2) : win_name;
}

// The groups go in as maps, places, item pictures, magics and figures. SampleWorldList appends to
// a copy of this list, so these entries stay at its head.
std::vector<WorldEntry> MakeBasics() {
  std::vector<WorldEntry> list;
  // Overwrites section on each call, so an entry added without a heading gets an empty one and a
  // group's heading sits on its first entry.
  auto add = [&](WorldEntry e, const char* section = "") {
    e.section = section;
    list.push_back(std::move(e));
  };
  const std::vector<MapSet> sets = MapSets();
  for (const MapSet& set : sets) {
    WorldEntry m;
    m.kind = WorldKind::kMap;
    m.map = InFolder(set.map);
    m.tiles = InFolder(set.tiles);
    m.objects = InFolder(set.objects);
    m.roofs = InFolder(set.roofs);
    m.x = set.start_x;
    m.y = set.start_y;
    // The argument is worked out before add pushes, so list.empty() is true for the first map and
    // false from then on.
    add(m, list.empty() ? "Maps, their libraries and start cells: new characters start on the first"
                        : "");
  }
  // The list already holds the maps here, so a flag marks the group's first entry instead of
  // list.empty(). It is cleared after a match, not after the first landmark, which may have no row
  // in kPlaces.
  bool first = true;
  for (const MapSet& set : sets)
    for (const Landmark& l : set.landmarks)
      for (const PlaceText& t : kPlaces)
        if (l.name == t.landmark) {
          add(Entry(WorldKind::kPlace, InFolder(set.map).c_str(), l.x, l.y, t.name),
              first ? "The named places the mini map marks" : "");
          first = false;
        }
  const auto items = ItemNames();
  first = true;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) continue;  // the empty pouch: no item bears its picture by name
    WorldEntry p;
    p.kind = WorldKind::kPicture;
    // The number is the index in ItemNames with the skipped names counted: if names 0 and 1 were
    // empty, the first entry would be number 2. Counting just the entries written would shift the
    // pictures.
    p.number = static_cast<int>(i);
    p.name = items[i];
    add(p, first ? "The pictures of item.qln by number: the items they show" : "");
    first = false;
  }
  const auto magics = MagicNames();
  first = true;
  for (size_t i = 0; i < magics.size(); ++i) {
    if (magics[i].empty()) continue;  // the empty frame
    WorldEntry m;
    m.kind = WorldKind::kMagic;
    m.number = static_cast<int>(i);
    m.name = magics[i];
    add(m, first ? "The icons of newmagic.qln by number: the magics they show" : "");
    first = false;
  }
  WorldEntry figures;
  figures.kind = WorldKind::kFigures;
  figures.people = Figures().person_set;
  figures.monsters = Figures().monster_set;
  add(figures, "The animation sets (N.qld) of people and of monsters");
  return list;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<formats::WorldEntry>& SampleWorldBasics() {
  // Working the maps and pictures out takes a while; what they are called does not change.
  static const std::vector<WorldEntry> basics = MakeBasics();
  return basics;
}

std::vector<formats::WorldEntry> SampleWorldList() {
  const char* south = "South.map";
  const char* north = "North.map";
  std::vector<WorldEntry> list = SampleWorldBasics();
  auto add = [&](WorldEntry e, const char* section = "") {
    e.section = section;
    list.push_back(std::move(e));
  };

  WorldEntry merchant = Person(WorldKind::kMerchant, south, 95, 101, "상인 김씨", false, 3, 0,
                               "어서 오세요. 무엇을 찾으십니까? 물건을 파시려면 확인을 누르세요.");
  // What a new character's 500전 buys: food, potions, a first weapon and clothes to wear.
  merchant.goods = {{"사과", 5, 99, 0},   {"빵", 8, 99, 0},     {"회복약", 30, 99, 0},
                    {"단검", 120, 99, 0}, {"장검", 300, 99, 0}, {"도복", 60, 99, 0},
                    {"철모", 150, 99, 0}, {"갑옷", 400, 99, 0}};
  add(merchant, "South: the village square, its shop, its storage and its people");
  add(Person(WorldKind::kKeeper, south, 105, 101, "창고지기", true, 2, 0,
             "맡길 물건을 끌어다 놓으세요."));
  const char* villagers[] = {"마을사람", "농부", "아이", "대장장이", "할머니", "나무꾼"};
  const int spots[][2] = {{96, 106}, {104, 109}, {100, 110}, {108, 103}, {93, 104}, {102, 98}};
  // The bound 6 matches both arrays, so a new villager needs a name, a spot and a higher bound.
  // Outfits run from 4 to 9, apart from the merchant's 3 and the keeper's 2.
  for (int i = 0; i < 6; ++i) {
    WorldEntry v = Person(WorldKind::kVillager, south, spots[i][0], spots[i][1], villagers[i],
                          i % 2 == 1, i + 4, 8, "좋은 하루 되세요.\n마을에 새로 오셨군요.");
    v.news = "북쪽 숲에 늑대가 늘었답니다.\n사냥꾼의 오두막에 가 보세요.";
    add(v);
  }

  // Positions are cells of the maps that BuildMap makes; (56, 143) is the forest camp's landmark.
  // They are repeated here by hand, so a change to the map's layout has to be carried over.
  add(Monster(south, 56, 143, "슬라임", 4, 8, false),
      "South: slimes by the forest camp (they fight back when hit), wolves deeper in (they "
      "attack)");
  add(Monster(south, 40, 165, "늑대", 3, 8, true));

  add(Item(south, 100, 99, "안내판", 0),
      "South: things lying about, back a while after they were taken");
  // Changes the kind of the entry just added, so it has to follow the sign's add directly; another
  // add in between would turn that entry into the sign.
  list.back().kind = WorldKind::kSign;
  add(Item(south, 99, 107, "사과", 30));
  add(Item(south, 102, 108, "빵", 30));
  add(Item(south, 104, 106, "금화", 60));
  add(Item(south, 140, 80, "사과", 30));
  add(Item(south, 60, 140, "약초", 45));
  add(Item(south, 52, 147, "독초", 45));
  add(Item(south, 58, 150, "나무", 45));
  add(Item(south, 126, 136, "물", 45));
  add(Item(south, 91, 98, "철광석", 30),
      "South: a dagger's materials by the anvil, to try a craft with");
  add(Item(south, 90, 98, "철광석", 30));
  add(Item(south, 91, 99, "나무", 30));

  add(Scenery(WorldKind::kScenery, south, 97, 108, "화로", 2),
      "South: a brazier, the camp fire, a gate");
  add(Scenery(WorldKind::kScenery, south, 59, 141, "모닥불", 2));
  add(Scenery(WorldKind::kGate, south, 146, 72, "나무문", 1));

  add(Monster(north, 100, 150, "늑대", 4, 16, true), "North: the forest, its wolves and slimes");
  add(Monster(north, 80, 130, "슬라임", 3, 8, false));
  WorldEntry hunter = Person(WorldKind::kVillager, north, 102, 140, "사냥꾼", false, 9, 6,
                             "가죽과 인삼을 팝니다. 늑대를 조심하세요.");
  // add takes a copy, so portrait and goods have to be set before it is called.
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
