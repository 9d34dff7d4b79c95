/*
 * Turns world entries into the list's text, one line each, in the order given. WriteWorldList
 * starts a line with WorldKindName, adds fields according to the kind, and passes free text
 * through QuoteWorldText. Optional fields are left out when they equal the defaults of WorldEntry,
 * so a reader must assume the same defaults, and changing one alters what existing lists mean.
 */
#include "world_list.h"

namespace formats {

const char* WorldKindName(WorldKind kind) {
  // There is no default case, so a compiler can warn when a new kind lacks a name; a value outside
  // the enum falls through to "?".
  switch (kind) {
    case WorldKind::kVillager:
      return "villager";
    case WorldKind::kMonster:
      return "monster";
    case WorldKind::kMerchant:
      return "merchant";
    case WorldKind::kKeeper:
      return "keeper";
    case WorldKind::kItem:
      return "item";
    case WorldKind::kSign:
      return "sign";
    case WorldKind::kScenery:
      return "scenery";
    case WorldKind::kGate:
      return "gate";
    case WorldKind::kMap:
      return "map";
    case WorldKind::kPlace:
      return "place";
    case WorldKind::kPicture:
      return "picture";
    case WorldKind::kMagic:
      return "magic";
    case WorldKind::kFigures:
      return "figures";
  }
  return "?";
}

std::string QuoteWorldText(const std::string& utf8) {
  std::string out = "\"";
  // Working byte by byte is fine for UTF-8, since the bytes of multi-byte characters never equal
  // these ASCII ones. A carriage return is dropped, so CR LF comes out as a single \n.
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out + "\"";
}

std::string WriteWorldList(const std::vector<WorldEntry>& entries) {
  std::string out =
      "# The world list: the installation's maps, places, item and magic names and figures,\n"
      "# and who and what the game server places on the maps.\n"
      "# One entry a line: KIND field=value ... (texts in double quotes). Kinds: map, place,\n"
      "# picture, magic, figures, villager, monster, merchant, keeper, item, sign, scenery,\n"
      "# gate. The fields are described in docs/devserver.md (\"The world list\").\n";
  // Holds the defaults that optional fields are compared with, so they are not repeated here.
  const WorldEntry none;
  for (const WorldEntry& e : entries) {
    if (!e.section.empty()) out += "\n# " + e.section + "\n";
    std::string line = WorldKindName(e.kind);
    // Appends the value as it stands: text that may hold blanks or quotes has to go through
    // QuoteWorldText first.
    auto field = [&](const char* key, const std::string& value) {
      line += ' ';
      line += key;
      line += '=';
      line += value;
    };
    auto number = [&](const char* key, int value) { field(key, std::to_string(value)); };
    // Maps, pictures, magics and figures have their own short field sets. Their continue moves on
    // to the next entry, past the shared fields below; the other kinds, places included, go on to
    // those.
    switch (e.kind) {
      case WorldKind::kMap:
        field("file", e.map);
        field("tiles", e.tiles);
        field("objects", e.objects);
        field("roofs", e.roofs);
        number("x", e.x);
        number("y", e.y);
        out += line + "\n";
        continue;
      case WorldKind::kPicture:
      case WorldKind::kMagic:
        number("number", e.number);
        field("name", QuoteWorldText(e.name));
        out += line + "\n";
        continue;
      case WorldKind::kFigures:
        number("people", e.people);
        number("monsters", e.monsters);
        out += line + "\n";
        continue;
      default:
        break;
    }
    field("map", e.map);
    number("x", e.x);
    number("y", e.y);
    field("name", QuoteWorldText(e.name));
    if (e.count != none.count) number("count", e.count);
    if (e.radius != none.radius) number("radius", e.radius);
    if (e.woman) field("body", "woman");
    if (e.outfit != none.outfit) number("outfit", e.outfit);
    if (e.sprite != none.sprite) number("sprite", e.sprite);
    // A monster's hp is written even at the default of 60; other kinds show it only when it
    // differs.
    if (e.kind == WorldKind::kMonster || e.hp != none.hp) number("hp", e.hp);
    // One non-zero end is enough to write both: 0 and 5 give damage=0-5.
    if (e.damage_min || e.damage_max)
      field("damage", std::to_string(e.damage_min) + "-" + std::to_string(e.damage_max));
    if (e.aggressive) field("aggressive", "yes");
    if (!e.drop.empty()) field("drop", QuoteWorldText(e.drop));
    if (e.respawn != none.respawn) number("respawn", e.respawn);
    if (e.picture != none.picture) number("picture", e.picture);
    if (!e.help.empty()) field("help", e.help);
    if (e.frames != none.frames) number("frames", e.frames);
    // Library "z2" with image 3 gives z2:3; image 0 leaves the suffix off.
    if (!e.portrait.empty())
      field("portrait",
            e.portrait + (e.portrait_image ? ":" + std::to_string(e.portrait_image) : ""));
    if (!e.goods.empty()) {
      std::string goods;
      for (const WorldGood& g : e.goods) {
        if (!goods.empty()) goods += ", ";
        goods += g.name + " " + std::to_string(g.price);
        // The values are told apart by position, so an extra forces the count out even at its
        // default: price 100 with extra 5 gives "NAME 100 99 5", without it just "NAME 100".
        if (g.count != WorldGood{}.count || g.extra != 0) goods += " " + std::to_string(g.count);
        if (g.extra != 0) goods += " " + std::to_string(g.extra);
      }
      // The whole list is one quoted value, with goods separated by commas, which is why a good's
      // name may hold neither a blank nor a comma.
      field("goods", QuoteWorldText(goods));
    }
    if (!e.says.empty()) field("says", QuoteWorldText(e.says));
    if (!e.news.empty()) field("news", QuoteWorldText(e.news));
    out += line + "\n";
  }
  return out;
}

}  // namespace formats
