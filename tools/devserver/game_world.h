// The game server's world: the sample installation's maps, the players on them, villagers and
// monsters that wander, items on the ground, scenery that opens and closes, and music, weather
// and sounds by area. It knows nothing of connections: each player has a Viewer that receives
// the server records meant for it, and the game server turns client messages into calls here.
//
// Everything runs on the server's one thread; Tick() moves the world on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "devserver/character_store.h"
#include "devserver/log.h"
#include "devserver/server_map.h"
#include "net/client_messages.h"
#include "net/feature.h"
#include "platform/files.h"

namespace devserver {

class Viewer {
 public:
  virtual ~Viewer() = default;
  // One server record (length, code, body) for this player.
  virtual void Deliver(std::vector<uint8_t> record) = 0;
};

class GameWorld {
 public:
  struct Options {
    uint32_t seed = 1;
    // Villagers and monsters move and monsters fight (tests of exact traffic switch them off:
    // then nobody but the players moves, and monsters neither bite nor follow anyone).
    bool wanderers = true;
    // Monsters bite players who hit them, and aggressive ones (wolves) those who stand next to
    // them; only while wanderers is on.
    bool fights = true;
    // Where group leaders and group magics are kept (null: in memory only, for tests).
    CharacterStore* store = nullptr;
  };

  // A character is in a player's view while it is at most this many cells away in each axis
  // (the view shows 20 x 20 cells around the player).
  static constexpr int kViewX = 12;
  static constexpr int kViewY = 13;
  // Identifiers: players, other characters and items from their own ranges; scenery objects
  // follow the numbering the client draws (ten apart, ending in 5 after 10000).
  static constexpr uint32_t kFirstPlayerId = 1000001;
  static constexpr uint32_t kFirstNpcId = 500001;
  static constexpr uint32_t kFirstItemId = 300001;
  static constexpr uint32_t kFirstSceneryId = 10005;

  GameWorld(const Log& log, const platform::Files& files, Options options);
  ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // Reads the maps and places the world's people, monsters, items and scenery.
  bool Load(std::string* error);
  // Home villages a new character may choose (from "ect\Village.txt" when present).
  const std::vector<std::string>& Villages() const { return villages_; }

  // A player enters: it is placed where it left the world (or at its map's start when that is
  // no longer possible), sent the map entry, itself, everything in view, its inventory and the
  // area's music and weather. Returns its identifier.
  uint32_t Enter(Viewer* viewer, const CharacterRecord& record, int64_t now_ms);
  // The player leaves; others in view see it go. Returns what must be stored (a dead player is
  // stored alive at its map's start).
  CharacterRecord Leave(uint32_t id);
  // Position and items now (for saving while it plays).
  CharacterRecord Snapshot(uint32_t id) const;

  // One message of a playing client (code and body), already past the connection's own checks
  // (walk check values, challenge answers): carried out, or refused with the reason ("" when
  // taken). Any bytes at all are safe here.
  std::string Handle(uint32_t id, std::span<const uint8_t> message, int64_t now_ms);

  enum class Refusal {
    kNone,
    kNotPlaying,    // no such player
    kBadDirection,  // not 0..7
    kWrongCell,     // the step does not start where the player stands
    kBlocked,       // off the map, water, a wall
    kOccupied,      // someone or something stands there
    kTooFast,       // a fifth step within 900 ms
    kCannotAct,     // dead
  };
  static const char* RefusalText(Refusal r);

  // A walk from (x, y) one step in `direction`. A refused step puts the player back where the
  // server has it (message 15 to the player alone).
  Refusal Walk(uint32_t id, int direction, int x, int y, int64_t now_ms);
  Refusal Turn(uint32_t id, int direction);
  // A hit towards a character or a cell.
  void Hit(uint32_t id, const net::CHit& hit, int64_t now_ms);
  // What the player typed: speech, a whisper ("@쪽지 name text") or a "/" command.
  void Say(uint32_t id, const std::string& text, int64_t now_ms);
  // A command (message 41: help links, F1's "open").
  void Command(uint32_t id, const std::string& text);
  // F2, F3 or F4 (message 19, key 113..115): "" when taken, else why it was refused.
  std::string FunctionKey(uint32_t id, int key, int64_t now_ms);
  // Print Screen (message 50): answered with the capture text at most once a second; "" when
  // answered or ignored again, else why it was ignored (once per player, for the log).
  std::string CaptureKey(uint32_t id, int64_t now_ms);
  // Clicks and double clicks on the game view.
  void Pointer(uint32_t id, const net::CPointer& click, int64_t now_ms);
  // Items dragged between the ground, the inventory and storage.
  void Drag(uint32_t id, const net::CDragDrop& drag, int64_t now_ms);
  // A button of a conversation (message 43 with the button's command text).
  void TalkCommand(uint32_t id, const std::string& text);
  // A window's confirm or cancel (storage, shops, the message box's questions, the duel
  // lists): "" when taken, else why it was ignored.
  std::string WindowAnswer(uint32_t id, const net::CWindowAnswer& answer);

  // Moves villagers and monsters, lets monsters fight, heals players and brings the dead back,
  // sounds by area, weather changes.
  void Tick(int64_t now_ms);

  size_t Players() const;
  // Where a player stands (for tests and logs); false when it does not play.
  bool Where(uint32_t id, int* map, int* x, int* y) const;
  // A map's index by its file name (".\South.map"), -1 when unknown.
  int MapIndex(const std::string& file) const;
  struct MapInfo {
    std::string file, tiles, objects, roofs;
    int start_x = 0, start_y = 0;
  };
  const MapInfo& Map(int index) const;
  const ServerMap& Cells(int index) const;
  // Every other character, item and scenery object, for tests: (id, map, x, y, kind name).
  struct Thing {
    uint32_t id;
    int map, x, y;
    // "villager", "monster", "merchant", "keeper", "elder", "guide", "herald", "arena master",
    // "item", "sign", "tool", "scenery", "gate", "player"
    std::string kind;
    std::string name;
  };
  std::vector<Thing> Things() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> villages_;
};

}  // namespace devserver
