/*
 * Builds the playing world from the installation's world list and applies players' messages to it.
 * Load must succeed before Enter, which turns a stored character into a Being and returns the id
 * that the later calls take; Leave takes that being out again and gives back the record to store.
 * In between, Handle picks the action by a message's first byte, and Tick moves on what happens
 * without a message. Nearly all state sits in one WorldState behind impl_, which the methods hand
 * to free functions of the world_* headers, so a call's effects often lie there. Its clock, w.now,
 * is set by the methods that receive a time.
 */
#include "game_world.h"

#include <algorithm>

#include "data/help.h"
#include "net/layout.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "platform/text.h"
#include "shell/text_helpers.h"
#include "world_areas.h"
#include "world_arts.h"
#include "world_chat.h"
#include "world_combat.h"
#include "world_crafts.h"
#include "world_dialogs.h"
#include "world_duels.h"
#include "world_equipment.h"
#include "world_items.h"
#include "world_list.h"
#include "world_magic.h"
#include "world_people.h"
#include "world_scenery.h"
#include "world_shops.h"
#include "world_speech.h"
#include "world_state.h"
#include "world_trade.h"
#include "world_view.h"

namespace devserver {

namespace {

constexpr int kStepWindowMs = 900;        // a fifth step within this much time of four is refused
constexpr size_t kLongestLine = 400;      // bytes of a chat line or command
constexpr uint32_t kStartingMoney = 500;  // a new character's purse, in 전
constexpr const char* kHelpIndex = ".\\ect\\help.idx";

// What a player wears (slot and name), to see whether a move changed it.
std::vector<std::pair<int, std::string>> Worn(const Being& p) {
  // Pointer and Drag take this list before and after an action and compare the two. A change means
  // the character's details must be sent again.
  std::vector<std::pair<int, std::string>> out;
  for (const CarriedItem& it : p.record.items)
    if (it.slot > kWornFirst && it.slot < kWornFirst + CharacterStore::kWornSlots)
      out.emplace_back(it.slot, it.name);
  // Sorting makes the comparison independent of the order of the record's items: reordering alone
  // does not count as a change of clothes.
  std::sort(out.begin(), out.end());
  return out;
}

// Only called for entries that stand for a being, since PlaceWorldList deals with places, items,
// signs, scenery and gates before it gets here. A being kind without a case of its own becomes a
// villager.
Role RoleOf(formats::WorldKind kind) {
  switch (kind) {
    case formats::WorldKind::kMonster:
      return Role::kMonster;
    case formats::WorldKind::kMerchant:
      return Role::kMerchant;
    case formats::WorldKind::kKeeper:
      return Role::kKeeper;
    default:
      return Role::kVillager;
  }
}

// "World.txt line N: ".
std::string At(const formats::WorldEntry& e) {
  return std::string(formats::kWorldListFile) + " line " + std::to_string(e.line) + ": ";
}

// True for the kinds LoadInstallation consumes. PlaceWorldList skips exactly these, so a new kind
// must be handled in one of the two passes.
bool Describes(const formats::WorldEntry& e) {
  using formats::WorldKind;
  return e.kind == WorldKind::kMap || e.kind == WorldKind::kPicture ||
         e.kind == WorldKind::kMagic || e.kind == WorldKind::kFigures;
}

// The installation's world list, read and checked. False with "World.txt...: reason" when it
// is missing, too large or has a mistake.
bool ReadWorldList(WorldState& w, std::vector<formats::WorldEntry>* entries, std::string* error) {
  const std::string list = formats::kWorldListFile;
  // The size is asked first so that a missing file (negative size) and an oversized one get their
  // own messages and nothing large is read into memory.
  const int64_t size = shell::FileSizeOf(w.files, list);
  if (size < 0) {
    *error = list + ": not in the installation (it names the maps the game server serves)";
    return false;
  }
  if (size > static_cast<int64_t>(kWorldListMaxBytes)) {
    *error = list + ": larger than 1 MiB";
    return false;
  }
  const auto bytes = w.files.ReadAll(list);
  if (!bytes) {
    *error = list + ": cannot be read";
    return false;
  }
  if (!ParseWorldList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                      entries, error)) {
    *error = list + (error->rfind("line ", 0) == 0 ? " " : ": ") + *error;
    return false;
  }
  return true;
}

// The maps the list names, the names of the item pictures and magic icons, the figures'
// animation sets. A map whose file is missing or damaged is left out (its file name goes into
// `left_out`), except the first, where new characters start: without it the world cannot be.
bool LoadInstallation(WorldState& w, const std::vector<formats::WorldEntry>& entries,
                      std::set<std::string>* left_out, std::string* error) {
  using formats::WorldKind;
  // Marks the first map entry of the list. As that one must load, w.maps[0] is always the starting
  // map, and Enter relies on this when it falls back to index 0.
  bool first = true;
  for (const formats::WorldEntry& e : entries) {
    if (e.kind == WorldKind::kMap) {
      MapState m;
      // The list is UTF-8 but file names are kept in CP949 with a leading ".\". PlaceWorldList
      // builds the same form to find a map again, and Snapshot stores it in the character's
      // record.
      auto file = [](const std::string& name) { return ".\\" + platform::Utf8ToCp949(name); };
      m.info = {file(e.map), file(e.tiles), file(e.objects), file(e.roofs), e.x, e.y};
      std::string why;
      const bool loaded = m.cells.Load(w.files, m.info.file, &why);
      if (!loaded && first) {
        *error = At(e) + why + " (the first map, where new characters start)";
        return false;
      }
      first = false;
      if (!loaded) {
        w.log.Line("world: " + why + ", the map is left out");
        // The key is the lower-cased name as the list writes it, without the ".\" prefix.
        // PlaceWorldList looks it up in the same form to tell a left-out map from an unknown one.
        left_out->insert(Lower(e.map));
        continue;
      }
      // Only the bounds are checked here. Whether someone can stand on the start cell is settled
      // on entry, where PlaceNear gets the last word on the position.
      if (!m.cells.IsInside(e.x, e.y)) {
        *error = At(e) + "x=" + std::to_string(e.x) + " y=" + std::to_string(e.y) + " is outside " +
                 e.map + " (" + std::to_string(m.cells.Width()) + " x " +
                 std::to_string(m.cells.Height()) + ")";
        return false;
      }
      w.maps.push_back(std::move(m));
    } else if (e.kind == WorldKind::kPicture || e.kind == WorldKind::kMagic) {
      auto& names = e.kind == WorldKind::kPicture ? w.item_names : w.magic_names;
      const size_t n = static_cast<size_t>(e.number);
      // The number is the index, and gaps stay as empty names. If the first entry has number 3,
      // the list grows to 4 and 0 to 2 are empty until other entries fill them.
      if (names.size() <= n) names.resize(n + 1);
      names[n] = platform::Utf8ToCp949(e.name);
    } else if (e.kind == WorldKind::kFigures) {
      // There is one pair of animation sets for the whole world, so a later figures entry replaces
      // an earlier one.
      w.person_set = e.people;
      w.monster_set = e.monsters;
    }
  }
  if (w.item_names.empty())
    w.log.Line(std::string("world: ") + formats::kWorldListFile +
               " names no item picture: every item is drawn with picture 0");
  return true;
}

// The help pages are the installation's own: the names in ".\ect\help.idx", read as the
// client's help window reads them.
void LoadHelpIndex(WorldState& w) {
  // A missing index is only logged and does not stop the world from loading.
  data::THelpClass help;
  if (!help.LoadIndex(w.files, kHelpIndex)) {
    w.log.Line(std::string("world: no ") + kHelpIndex + ": signs and F1 open no help page");
    return;
  }
  for (const data::THelpClass::Record& r : help.Records())
    if (!r.name.empty()) w.help_pages.push_back(r.name);
}

// Puts the world list's places and entries on the maps. Those of a map that was left out are
// skipped (said once per map); a cell off the map or a help page the index does not have is a
// mistake of the file: false with "World.txt line N: reason".
bool PlaceWorldList(WorldState& w, const std::vector<formats::WorldEntry>& entries,
                    const std::set<std::string>& left_out, std::string* error) {
  using formats::WorldKind;
  std::set<std::string> skipped;
  for (const formats::WorldEntry& e : entries) {
    // These entries put nothing on a map and were used up by LoadInstallation.
    if (Describes(e)) continue;
    int map = -1;
    for (size_t i = 0; i < w.maps.size(); ++i)
      if (Lower(w.maps[i].info.file) == Lower(".\\" + platform::Utf8ToCp949(e.map)))
        map = static_cast<int>(i);
    if (map < 0) {
      // The reader saw the map listed above, so its file was left out.
      if (!left_out.count(Lower(e.map))) {
        *error = At(e) + "map=" + e.map + ": no such map";
        return false;
      }
      // insert reports true only for the first entry of a map, which keeps the log to one line per
      // left-out map.
      if (skipped.insert(Lower(e.map)).second)
        w.log.Line("world: " + e.map + " was left out, so are its entries in " +
                   formats::kWorldListFile);
      continue;
    }
    const ServerMap& cells = w.maps[static_cast<size_t>(map)].cells;
    if (!cells.IsInside(e.x, e.y)) {
      *error = At(e) + "x=" + std::to_string(e.x) + " y=" + std::to_string(e.y) + " is outside " +
               e.map + " (" + std::to_string(cells.Width()) + " x " +
               std::to_string(cells.Height()) + ")";
      return false;
    }
    const std::string name = platform::Utf8ToCp949(e.name);
    if (e.kind == WorldKind::kPlace) {
      w.maps[static_cast<size_t>(map)].places.push_back({name, e.x, e.y});
      continue;
    }
    // A sign's page is matched without regard to case, but the index's own spelling is what gets
    // stored and later opened.
    std::string help = e.help;
    if (e.kind == WorldKind::kSign && !help.empty()) {
      auto page = std::find_if(w.help_pages.begin(), w.help_pages.end(),
                               [&](const std::string& p) { return Lower(p) == Lower(help); });
      if (page == w.help_pages.end()) {
        *error = At(e) + "help=" + e.help + ": no such help page in " + kHelpIndex;
        return false;
      }
      help = *page;
    }
    // Each copy draws its own position, so an entry with count=5 and a radius scatters five things
    // instead of stacking them on one cell.
    for (int n = 0; n < e.count; ++n) {
      // Items and scenery somewhere within the radius; people and monsters likewise, at home
      // at the entry's cell.
      int x = e.x, y = e.y;
      if (e.radius > 0) {
        // Clamping keeps a copy on the map near its edge. With x=3 and radius=5 a draw of -5 gives
        // -2, which becomes 0; on a map 100 wide the largest result is 99. Cells there are not
        // tested for being walkable at this point.
        x = std::clamp(x + w.Rand(-e.radius, e.radius), 0, cells.Width() - 1);
        y = std::clamp(y + w.Rand(-e.radius, e.radius), 0, cells.Height() - 1);
      }
      switch (e.kind) {
        case WorldKind::kItem:
        case WorldKind::kSign: {
          // A negative picture number means the entry names none, and the picture is looked up by
          // the item's name. That needs w.item_names, filled by LoadInstallation.
          const uint16_t picture =
              e.picture >= 0 ? static_cast<uint16_t>(e.picture) : w.Picture(name);
          const bool sign = e.kind == WorldKind::kSign;
          // The list gives respawn in seconds and the world counts milliseconds: 60 becomes 60000.
          // The value is widened to 64 bits before multiplying, so a long respawn cannot overflow
          // an int. Signs pass 0 instead.
          GroundItem& it = AddItem(w, map, x, y, name, picture, sign ? 6 : 0,
                                   sign ? 0 : int64_t{e.respawn} * 1000);
          it.sign = sign;
          it.help = help;
          break;
        }
        case WorldKind::kScenery:
        case WorldKind::kGate:
          AddScenery(w, map, x, y, name, static_cast<uint16_t>(e.sprite),
                     e.kind == WorldKind::kGate, e.frames);
          break;
        default: {
          const Role role = RoleOf(e.kind);
          Being& b = AddNpc(w, role, map, x, y, name,
                            role == Role::kMonster ? MonsterFeature(w, e.sprite)
                                                   : PersonFeature(w, e.woman ? 1 : 0, e.outfit),
                            e.radius);
          // Home is the entry's cell, not the scattered one the being was created on, so all
          // copies of an entry share one centre.
          b.home_x = e.x;
          b.home_y = e.y;
          b.says = platform::Utf8ToCp949(e.says);
          b.news = platform::Utf8ToCp949(e.news);
          b.goods = GoodsText(w, e.goods);
          b.wares = Wares(e.goods);
          b.portrait = e.portrait;
          b.portrait_image = static_cast<uint32_t>(e.portrait_image);
          // Only monsters take hit points, damage, drop and respawn from the entry; other beings
          // keep what AddNpc gave them.
          if (role == Role::kMonster) {
            b.hp = b.hp_max = e.hp;
            b.damage_min = e.damage_min;
            b.damage_max = e.damage_max;
            b.aggressive = e.aggressive;
            b.drop = platform::Utf8ToCp949(e.drop);
            b.respawn_ms = int64_t{e.respawn} * 1000;
          }
        }
      }
    }
  }
  return true;
}

// A double click on something in view: people offer what they have, the sign its help, an item
// within reach goes into the first free inventory slot, a gate within reach opens or shuts.
void Use(WorldState& w, Being& p, uint32_t id) {
  // The id is tried as a being first, then as a tool, a sign, an item on the ground and last as
  // scenery. The first match ends the call, apart from a being on another map or out of view,
  // which falls through to the later lookups.
  if (auto b = w.beings.find(id);
      b != w.beings.end() && b->second.map == p.map && InView(p.x, p.y, b->second.x, b->second.y)) {
    Being& other = b->second;
    // Persons with a dialog are served first, and their role's usual offer is skipped when the
    // dialog takes the click.
    if (UseDialogPerson(w, p, other)) return;
    if (other.role == Role::kElder) AskElder(w, p);
    if (other.role == Role::kMerchant) OpenShop(p, other);
    if (other.role == Role::kKeeper) AskStorage(w, p, other);
    if (other.role == Role::kVillager && !other.goods.empty())
      OpenTradeShop(p, other);
    else if (other.role == Role::kVillager)
      Talk(p, other, false);
    return;
  }
  // Tools and signs live in the same table as ordinary items, so they must be tested before the
  // pick-up below; otherwise a click would try to put them into the inventory.
  if (auto it = w.items.find(id);
      it != w.items.end() && it->second.tool && it->second.map == p.map) {
    UseTool(w, p, it->second);
    return;
  }
  if (auto it = w.items.find(id);
      it != w.items.end() && it->second.present && it->second.sign && it->second.map == p.map) {
    // A sign without a page of its own opens the first page of the index, and does nothing when no
    // pages were loaded.
    if (!it->second.help.empty())
      OpenHelp(p, it->second.help);
    else if (!w.help_pages.empty())
      OpenHelp(p, w.help_pages.front());
    return;
  }
  if (auto it = w.items.find(id); it != w.items.end() && it->second.present) {
    PickUp(w, p, it->second, -1);
    return;
  }
  if (auto s = w.scenery.find(id); s != w.scenery.end()) UseGate(w, p, s->second);
}

}  // namespace

// Adds nothing to WorldState. Deriving from it lets the header only forward-declare Impl, while
// the free functions still accept *impl_ as a WorldState.
struct GameWorld::Impl : WorldState {
  using WorldState::WorldState;
};

GameWorld::GameWorld(const Log& log, const platform::Files& files, Options options)
    : impl_(std::make_unique<Impl>(log, files, options)) {}
// Must be defined here and not in the header: unique_ptr needs the complete Impl to destroy it.
GameWorld::~GameWorld() = default;

// The order matters. Maps, item names and figure sets must exist before entries are placed, and
// the help pages before signs are checked against them. On false, `error` holds the reason and the
// world is only partly built, so it must not be entered.
bool GameWorld::Load(std::string* error) {
  Impl& w = *impl_;
  std::vector<formats::WorldEntry> entries;
  std::set<std::string> left_out;
  if (!ReadWorldList(w, &entries, error) || !LoadInstallation(w, entries, &left_out, error))
    return false;
  LoadHelpIndex(w);
  villages_.clear();
  if (auto text = w.files.ReadAll("ect\\Village.txt")) {
    std::string line;
    // Runs one step past the end and treats that as a line break, so a last line without one is
    // still kept. "A\r\nB" gives A at the '\r', an empty line at the '\n' that is dropped, and B
    // at the extra step. Names longer than 18 bytes are left out.
    for (size_t i = 0; i <= text->size(); ++i) {
      const char c = i < text->size() ? static_cast<char>((*text)[i]) : '\n';
      if (c == '\r' || c == '\n') {
        if (!line.empty() && line.size() <= 18) villages_.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
  }
  // Guarantees at least one village, whether the file is missing, empty or has only overlong
  // names.
  if (villages_.empty()) villages_.push_back(platform::K("남부마을"));
  if (!PlaceWorldList(w, entries, left_out, error)) return false;
  AddSampleAreas(w);
  LoadRecipes(w);
  AddCraftTools(w);
  LoadArts(w);
  LoadDialogs(w);
  return true;
}

// The viewer is kept as a bare pointer in the being until Leave erases it, so it must live at
// least that long. Load must have put at least one map into the world.
uint32_t GameWorld::Enter(Viewer* viewer, const CharacterRecord& record, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being p;
  p.id = w.next_player++;
  p.role = Role::kPlayer;
  p.name = record.name;
  p.viewer = viewer;
  p.record = record;
  // The third argument is the outfit, and here it is the byte length of the name. A character with
  // a 6-byte name passes 6 each time it enters.
  p.feature = PersonFeature(w, record.sex ? 1 : 0, static_cast<int>(record.name.size()));
  // A character whose map the world no longer has starts afresh on the first map.
  const bool known_map = MapIndex(record.map) >= 0;
  // MapIndex gives -1 for an unknown or empty map name, which max turns into 0, the starting map.
  // The stored x and y are then ignored, since they belong to another map.
  p.map = std::max(0, MapIndex(record.map));
  const MapState& m = w.maps[static_cast<size_t>(p.map)];
  p.x = known_map ? record.x : m.info.start_x;
  p.y = known_map ? record.y : m.info.start_y;
  // Directions run from 0 to 7; any other stored value becomes 4.
  p.dir = record.direction >= 0 && record.direction < 8 ? record.direction : 4;
  // The stored cell may be off the map or not walkable, in which case the map's start cell is
  // used. PlaceNear then adjusts whichever cell was chosen.
  if (!w.Walkable(p.map, p.x, p.y, 0)) {
    p.x = m.info.start_x;
    p.y = m.info.start_y;
  }
  w.PlaceNear(p.map, &p.x, &p.y);
  // From here on only b may be used, as p has been moved from. The purse below cannot be given
  // twice to a saved character, because Snapshot always writes a map name into the record.
  Being& b = w.beings[p.id] = std::move(p);
  // A new character (never in the world, nothing carried) starts with a purse.
  if (record.map.empty() && record.items.empty()) GiveMoney(w, b, kStartingMoney);
  Dress(w, b);
  Arrive(w, b);
  System(b, "모르반에 오신 것을 환영합니다. F1을 누르면 도움말이 열립니다.");
  Welcome(b);
  SendWorn(b);
  SendBindings(b);
  SendArts(w, b);
  SendCharacterValues(b);
  SendEnergy(b);
  return b.id;
}

// Returns the record to store, or an empty one when the id is no player's, which the caller should
// not take for a character.
CharacterRecord GameWorld::Leave(uint32_t id) {
  Impl& w = *impl_;
  Being* p = w.Player(id);
  if (!p) return {};
  // What lies in the skill window goes back into the inventory first.
  ReturnSkillSlots(*p);
  // Taken after the skill window is emptied, so those things are in the record, and before the
  // calls below: whatever they still change in this being is not part of what is returned.
  CharacterRecord out = Snapshot(id);
  CallOffDuel(w, *p);
  CallOffExchange(w, *p);
  Vanish(w, *p);
  // Comes last because the steps above work on *p, which this destroys.
  w.beings.erase(id);
  return out;
}

// Copies the record and overlays the live position, which the being keeps outside its record while
// it plays. The being itself stays unchanged.
CharacterRecord GameWorld::Snapshot(uint32_t id) const {
  auto it = impl_->beings.find(id);
  if (it == impl_->beings.end() || it->second.role != Role::kPlayer) return {};
  const Being& p = it->second;
  CharacterRecord r = p.record;
  // The map is stored by file name and not by index, since indexes shift when the world list
  // changes or a map is left out.
  r.map = impl_->maps[static_cast<size_t>(p.map)].info.file;
  r.x = p.x;
  r.y = p.y;
  r.direction = p.dir;
  // Death costs nothing: a dead player is kept where it would wake.
  if (p.dead_since >= 0) StartCell(*impl_, p, &r.x, &r.y);
  return r;
}

const char* GameWorld::RefusalText(Refusal r) {
  // There is no default case, so compilers that check enum switches can point out a new Refusal
  // without a text. The "?" below only covers values outside the enum.
  switch (r) {
    case Refusal::kNone:
      return "accepted";
    case Refusal::kNotPlaying:
      return "not in the world";
    case Refusal::kBadDirection:
      return "no such direction";
    case Refusal::kWrongCell:
      return "does not start where the character stands";
    case Refusal::kBlocked:
      return "the cell cannot be walked on";
    case Refusal::kOccupied:
      return "the cell is taken";
    case Refusal::kTooFast:
      return "more than four steps a second";
    case Refusal::kCannotAct:
      return "the character cannot act";
  }
  return "?";
}

// Returns an empty string when the message was accepted and otherwise the reason for refusing it.
// Some actions, such as Hit, Say and Pointer, report nothing back, so an empty result does not
// prove that anything happened.
std::string GameWorld::Handle(uint32_t id, std::span<const uint8_t> m, int64_t now_ms) {
  if (m.empty()) return "an empty message";
  const uint8_t code = m[0];
  switch (code) {
    case 11: {
      const auto walk = net::ReadMessage<net::CWalk>(m);
      const Refusal r = Walk(id, walk.direction, walk.x, walk.y, now_ms);
      if (r == Refusal::kNone) return {};
      return "walk " + std::to_string(walk.direction) + " from " + std::to_string(walk.x) + "," +
             std::to_string(walk.y) + ": " + RefusalText(r);
    }
    case 10: {
      const Refusal r = Turn(id, net::ReadMessage<net::CTurn>(m).direction);
      return r == Refusal::kNone ? std::string() : std::string("turn: ") + RefusalText(r);
    }
    case 13:
      Hit(id, net::ReadMessage<net::CHit>(m), now_ms);
      return {};
    case 12: {
      const auto say = net::ReadMessage<net::CSay>(m);
      // The limit is inclusive: 400 bytes pass and 401 are refused. It counts bytes, so a line of
      // two-byte Korean characters holds 200 of them.
      if (say.text.size() > kLongestLine) return "a chat line of more than 400 bytes";
      Say(id, say.text, now_ms);
      return {};
    }
    case 41: {
      const auto command = net::ReadMessage<net::CCommand>(m);
      if (command.text.size() > kLongestLine) return "a command of more than 400 bytes";
      Command(id, command.text);
      return {};
    }
    case 43: {
      const auto command = net::ReadMessage<net::CMerchantCommand>(m);
      if (command.text.size() > kLongestLine) return "a command of more than 400 bytes";
      TalkCommand(id, command.text);
      return {};
    }
    // These three codes share one layout. Pointer tells them apart again by the message's own code
    // field.
    case 20:
    case 21:
    case 42:
      Pointer(id, net::ReadMessage<net::CPointer>(m), now_ms);
      return {};
    case 22:
      Drag(id, net::ReadMessage<net::CDragDrop>(m), now_ms);
      return {};
    case 27: {
      Being* p = impl_->Player(id);
      if (!p) return RefusalText(Refusal::kNotPlaying);
      // The handler called here gets the world directly and not through a method that sets the
      // clock, so the clock is set first.
      impl_->now = now_ms;
      return QuantityAnswer(*impl_, *p, net::ReadMessage<net::CQuantityAnswer>(m), now_ms);
    }
    case 28:
      if (Being* p = impl_->Player(id)) CallOffExchange(*impl_, *p);
      return {};
    case 39: {
      const auto key = net::ReadMessage<net::CShortcutClear>(m);
      Being* p = impl_->Player(id);
      if (!p) return RefusalText(Refusal::kNotPlaying);
      return BindKey(*p, key.shortcut, key.empty) ? std::string()
                                                  : "a function key or use number out of range";
    }
    case 30:
      return WindowAnswer(id, net::ReadMessage<net::CWindowAnswer>(m));
    // These codes share the player check and the clock setting. Code 38 has no answer to judge and
    // reaches the empty return at the end; the others return their handler's reason.
    case 38:
    case 40:
    case 54:
    case 26: {
      Being* p = impl_->Player(id);
      if (!p) return RefusalText(Refusal::kNotPlaying);
      impl_->now = now_ms;
      if (code == 38) SendMapMarks(*impl_, *p);
      if (code == 40) return PasswordEntry(*impl_, *p, net::ReadMessage<net::CPasswordEntry>(m));
      if (code == 54) return EventEntryAnswer(*impl_, *p, net::ReadMessage<net::CEventEntry>(m));
      if (code == 26) return SearchAnswer(*impl_, *p, net::ReadMessage<net::CSearchAnswer>(m));
      return {};
    }
    case 44:
    case 45:
    case 46:
    case 53:
    case 55:
    case 35: {
      Being* p = impl_->Player(id);
      if (!p) return RefusalText(Refusal::kNotPlaying);
      impl_->now = now_ms;
      // Codes 44, 45 and 46 carry on to the empty return below, while 55, 53 and 35 return what
      // their handlers say.
      if (code == 44) SkillWindowRequest(*impl_, *p);
      if (code == 45) Make(*impl_, *p);
      if (code == 46) TakeMade(*impl_, *p);
      if (code == 55) return PutMaterials(*impl_, *p, net::ReadMessage<net::CManufacture>(m));
      if (code == 53) {
        const auto up = net::ReadMessage<net::CPointUp>(m);
        return PointUp(*impl_, *p, up.key, up.button);
      }
      if (code == 35)
        return CreateGroupMagic(*impl_, *p, net::ReadMessage<net::CMartialArtCreation>(m), m);
      return {};
    }
    case 19:
      return FunctionKey(id, net::ReadMessage<net::CFunctionKey>(m).key, now_ms);
    case 50:
      return CaptureKey(id, now_ms);
    default:
      // Tells a message the protocol knows but this server does not act on from a code that is in
      // no message table.
      return net::FindClientMessage(code) ? "not served by this local server"
                                          : "unknown message code";
  }
}

// Checks one step and, if nothing speaks against it, carries it out. x and y are the cell the
// client believes it starts from, not its target.
GameWorld::Refusal GameWorld::Walk(uint32_t id, int direction, int x, int y, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  if (!p) return Refusal::kNotPlaying;
  Refusal r = Refusal::kNone;
  // The target is worked out before the direction has been checked, so the range test here keeps a
  // bad direction from reading outside the step tables.
  const int nx = p->x + (direction >= 0 && direction < 8 ? kStepX[direction] : 0);
  const int ny = p->y + (direction >= 0 && direction < 8 ? kStepY[direction] : 0);
  while (!p->steps.empty() && now_ms - p->steps.front() >= kStepWindowMs) p->steps.pop_front();
  // The first check that fails decides the reason. The order also matters for the later tests: the
  // target cell is only looked at once the direction is valid and the start cell agrees.
  if (direction < 0 || direction > 7)
    r = Refusal::kBadDirection;
  else if (p->dead_since >= 0)
    r = Refusal::kCannotAct;
  else if (x != p->x || y != p->y)
    r = Refusal::kWrongCell;
  else if (p->steps.size() >= 4)
    r = Refusal::kTooFast;
  else if (!w.maps[static_cast<size_t>(p->map)].cells.CanMove(nx, ny))
    r = Refusal::kBlocked;
  else if (!w.CellFree(p->map, nx, ny, p->id))
    r = Refusal::kOccupied;
  if (r != Refusal::kNone) {
    // The client has already started the step: put it back where it stands here.
    Send(*p, Position<net::SCharacterPlaced>(*p));
    return r;
  }
  // Only accepted steps are remembered. With steps at 0, 200, 400 and 600 ms, a fifth at 800 is
  // refused because all four are still in the window; at 900 the first has expired and the step
  // passes.
  p->steps.push_back(now_ms);
  p->x = nx;
  p->y = ny;
  p->dir = direction;
  // The flag tells a step (true) from a mere turn on the spot (false).
  Moved(w, *p, true);
  return r;
}

// Unlike Walk, a refused turn sends nothing back to the client; only the reason is returned.
GameWorld::Refusal GameWorld::Turn(uint32_t id, int direction) {
  Impl& w = *impl_;
  Being* p = w.Player(id);
  if (!p) return Refusal::kNotPlaying;
  if (direction < 0 || direction > 7) return Refusal::kBadDirection;
  if (p->dead_since >= 0) return Refusal::kCannotAct;
  p->dir = direction;
  Moved(w, *p, false);
  return Refusal::kNone;
}

void GameWorld::Hit(uint32_t id, const net::CHit& hit, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  // MagicUsed follows only when PlayerHits returns true. An unknown id is ignored.
  if (p && PlayerHits(w, *p, hit, now_ms)) MagicUsed(*p);
}

void GameWorld::Say(uint32_t id, const std::string& text, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  // The line is compared whole, so the command must stand alone. It then leads to the same
  // AskElder as a double click on an elder and is not spoken aloud.
  if (p && text == platform::K(kGroupMagicCommand))
    AskElder(w, *p);
  else if (p)
    SayLine(w, *p, text);
}

std::string GameWorld::FunctionKey(uint32_t id, int key, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  // The namespace is needed: without it the name would find this member function, which takes an
  // id, instead of the free one.
  return p ? devserver::FunctionKey(w, *p, key) : RefusalText(Refusal::kNotPlaying);
}

std::string GameWorld::CaptureKey(uint32_t id, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  return p ? devserver::CaptureKey(w, *p) : RefusalText(Refusal::kNotPlaying);
}

// No time is passed in, so the command runs with the clock as the last Tick or timed message left
// it.
void GameWorld::Command(uint32_t id, const std::string& text) {
  Impl& w = *impl_;
  if (Being* p = w.Player(id)) RunCommand(w, *p, text);
}

void GameWorld::Pointer(uint32_t id, const net::CPointer& click, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  if (!p) return;
  // Clicks in these windows go to MagicPagePointer whatever their code, so they must be caught
  // before the code is looked at.
  if (click.window == 5 || click.window == 4 || click.window == 15 || click.window == 24 ||
      click.window == 28) {
    MagicPagePointer(w, *p, click);
    return;
  }
  if (click.code == 42 && (click.window == 1 || click.window == 7 || click.window == 19)) {
    ItemDetails(w, *p, click.window, click.slot);
    return;
  }
  // Taken before the item is used, since using it may change what is worn.
  const auto worn = Worn(*p);
  if (click.window == 1 && click.code == 21) UseItem(w, *p, click.slot);
  if (Worn(*p) != worn) SendCharacterDetails(*p);
  if (click.window == 6 && click.code == 20) ConfirmExchange(w, *p);
  // What remains is a click on something in the world, window 3 with an id. Of these only code 21,
  // the double click, does anything.
  if (click.window != 3 || click.id == 0) return;
  if (click.code == 21) Use(w, *p, click.id);
}

void GameWorld::Drag(uint32_t id, const net::CDragDrop& drag, int64_t now_ms) {
  Impl& w = *impl_;
  w.now = now_ms;
  Being* p = w.Player(id);
  if (!p) return;
  // One end in window 19 is enough to make it a skill window drag, whichever way the thing moves.
  // This path does not compare the worn items.
  if (drag.source_window == 19 || drag.destination_window == 19) {
    SkillDrag(w, *p, drag);
    return;
  }
  const auto worn = Worn(*p);
  DragThings(w, *p, drag, now_ms);
  if (Worn(*p) != worn) SendCharacterDetails(*p);
}

void GameWorld::TalkCommand(uint32_t id, const std::string& text) {
  Impl& w = *impl_;
  if (Being* p = w.Player(id)) TalkButton(w, *p, text);
}

std::string GameWorld::WindowAnswer(uint32_t id, const net::CWindowAnswer& answer) {
  // Only questions (window 9) and the duel lists (20 to 22) can return a reason for refusal. The
  // other windows are told to close or act, and one that is not named here is accepted silently.
  Being* p = impl_->Player(id);
  if (!p) return RefusalText(Refusal::kNotPlaying);
  if (answer.window == 9) return QuestionAnswer(*impl_, *p, answer);
  if (answer.window >= 20 && answer.window <= 22) return DuelListAnswer(*impl_, *p, answer);
  if (p && (answer.window == 7 || answer.window == 8)) p->storage_open = false;
  if (p && answer.window == 14) CloseCreation(*p);
  if (p && (answer.window == 18 || answer.window == 23 || answer.window == 26))
    ShopAnswer(*impl_, *p, answer);
  return {};
}

void GameWorld::Tick(int64_t now_ms) {
  Impl& w = *impl_;
  // Set before the steps below, as TickTrade gets no time of its own.
  w.now = now_ms;
  TickPeople(w, now_ms);
  TickPlayers(w, now_ms);
  TickMagic(w, now_ms);
  TickItems(w, now_ms);
  TickTrade(w);
  TickAreas(w, now_ms);
}

size_t GameWorld::Players() const {
  size_t n = 0;
  for (const auto& [id, b] : impl_->beings) n += b.role == Role::kPlayer;
  return n;
}

// Works for any being, not just players. On false the outputs are left untouched; on true all
// three are written, so none may be null.
bool GameWorld::Where(uint32_t id, int* map, int* x, int* y) const {
  auto it = impl_->beings.find(id);
  if (it == impl_->beings.end()) return false;
  *map = it->second.map;
  *x = it->second.x;
  *y = it->second.y;
  return true;
}

// The name must carry the ".\" prefix, as MapInfo::file does; only upper and lower case may
// differ. Callers have to check for -1 before using the result as an index.
int GameWorld::MapIndex(const std::string& file) const {
  for (size_t i = 0; i < impl_->maps.size(); ++i)
    if (Lower(impl_->maps[i].info.file) == Lower(file)) return static_cast<int>(i);
  return -1;
}

// The index is not checked: it must be from 0 to one less than the number of maps. A -1 from
// MapIndex would turn into a huge unsigned value.
const GameWorld::MapInfo& GameWorld::Map(int index) const {
  return impl_->maps[static_cast<size_t>(index)].info;
}
const ServerMap& GameWorld::Cells(int index) const {
  return impl_->maps[static_cast<size_t>(index)].cells;
}

std::vector<GameWorld::Thing> GameWorld::Things() const {
  std::vector<Thing> out;
  for (const auto& [id, b] : impl_->beings) {
    // "player" is the fallback, so a new role shows up as a player here until it gets a line of
    // its own.
    const char* kind = b.role == Role::kVillager      ? "villager"
                       : b.role == Role::kMonster     ? "monster"
                       : b.role == Role::kMerchant    ? "merchant"
                       : b.role == Role::kKeeper      ? "keeper"
                       : b.role == Role::kElder       ? "elder"
                       : b.role == Role::kGuide       ? "guide"
                       : b.role == Role::kHerald      ? "herald"
                       : b.role == Role::kArenaMaster ? "arena master"
                                                      : "player";
    out.push_back({id, b.map, b.x, b.y, kind, b.name});
  }
  // Items that are not present at the moment are left out, while beings and scenery are all
  // listed.
  for (const auto& [id, it] : impl_->items)
    if (it.present)
      out.push_back({id, it.map, it.x, it.y,
                     it.tool   ? "tool"
                     : it.sign ? "sign"
                               : "item",
                     it.name});
  for (const auto& [id, s] : impl_->scenery)
    out.push_back({id, s.map, s.x, s.y, s.gate ? "gate" : "scenery", s.name});
  return out;
}

}  // namespace devserver
