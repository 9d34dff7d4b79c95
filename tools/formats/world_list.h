// The world list ("World.txt" beside the maps): what the game server must know of the
// installation it serves (its maps and their start cells, the places the mini map names, the
// names of the item pictures and magic icons, the figures' animation sets) and the people,
// monsters, items lying about and scenery it places on the maps. UTF-8 text a server operator
// edits by hand:
//
//   # comment
//   KIND field=value field=value ...
//
// KIND is map, place, picture, magic, figures, villager, monster, merchant, keeper, item, sign,
// scenery or gate; values are plain words or texts in double quotes (\" a quote, \\ a
// backslash, \n a line break). The fields, their ranges and which kind takes which are
// described in docs/devserver.md ("The world list"); devserver's reader
// (tools/devserver/world_list.h) checks them.
#pragma once

#include <string>
#include <vector>

namespace formats {

// Its name in the installation, in the folder of the maps.
inline constexpr const char* kWorldListFile = "World.txt";

enum class WorldKind {
  kVillager,
  kMonster,
  kMerchant,
  kKeeper,
  kItem,
  kSign,
  kScenery,
  kGate,
  // What the installation is: a map, a named place, an item picture's name, a magic icon's
  // name, the figures' animation sets.
  kMap,
  kPlace,
  kPicture,
  kMagic,
  kFigures,
};

// "villager", "monster", ..., "map", "place", "picture", "magic", "figures"
const char* WorldKindName(WorldKind kind);

// One line of a shop's goods: "NAME PRICE [COUNT [EXTRA]]".
struct WorldGood {
  std::string name;  // UTF-8: no blank, ',' or ':'
  int price = 0;
  int count = 99;  // shown in the goods list
  int extra = 0;   // a trade window shop shows "count/count+extra"
  bool operator==(const WorldGood&) const = default;
};

// One entry. A field left at its default here is not written.
struct WorldEntry {
  WorldKind kind = WorldKind::kVillager;
  // The map file as the installation names it: "South.map" (a map line's own file, written
  // "file=").
  std::string map;
  int x = 0, y = 0;  // a map line: where new characters start (the first map) or arrive
  std::string name;  // UTF-8
  // Maps: the tile, object and roof libraries it is drawn with ("Southtil.til").
  std::string tiles, objects, roofs;
  // Pictures and magics: the picture of "item.qln" or the icon of "newmagic.qln" `name` names.
  int number = 0;
  // Figures: the animation sets ("N.qld") of people (composed figures) and of monsters.
  int people = 0, monsters = 1;
  int count = 1;   // how many this line places
  int radius = 0;  // placed within this many cells of (x, y); people and monsters wander there
  // People (villager, merchant, keeper).
  bool woman = false;  // body=woman
  int outfit = 0;
  std::string says;  // what they say when double-clicked (UTF-8)
  // Villagers.
  std::string news;      // told by the "news" button
  std::string portrait;  // a shop in the trade window: its portrait library ("z2")
  int portrait_image = 0;
  // Merchants and villagers with a shop.
  std::vector<WorldGood> goods;
  // Monsters and scenery: the sprite library number.
  int sprite = 0;
  // Monsters.
  int hp = 60;
  int damage_min = 0, damage_max = 0;  // per bite; 0-0 never fights
  bool aggressive = false;             // attacks players next to it unprovoked
  std::string drop;                    // sometimes left behind at its death (UTF-8)
  // Monsters: seconds from death to coming back; items: from being taken. 0: never.
  int respawn = 0;
  // Items and signs: picture number, -1 to take it from the item's name.
  int picture = -1;
  // Signs: the help page opened (empty: the first page).
  std::string help;
  // Scenery and gates: frames of the animation.
  int frames = 6;

  std::string section;  // written as a comment line (after a blank line) before the entry
  int line = 0;         // the reader's line number

  bool operator==(const WorldEntry&) const = default;
};

// The file's text: a header comment, then every entry on its line.
std::string WriteWorldList(const std::vector<WorldEntry>& entries);

// A text as a quoted value of the list ("..." with \", \\ and \n).
std::string QuoteWorldText(const std::string& utf8);

}  // namespace formats
