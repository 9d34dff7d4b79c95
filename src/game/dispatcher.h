// TDispatcher: what each server message of the game phase does. One table from message code to
// one small handler: the record is decoded once with the protocol's layouts, and the handler
// calls the operations of the objects that own the state (the scene list, the back screen, the
// map, the music, the sounds, the windows). No window reads a message's bytes; the messages the
// bottom bar and the attribute window take are entries of the same table.
//
// Every message acts as it arrives, also between the character list and the first map entry,
// except those about the scene (figures, items, scenery, effects, weather), which have nowhere
// to go before it. Such a message, one shorter than its layout, or one about an identifier the
// scene does not hold changes nothing; the first of each kind (per code) is logged, never a
// crash.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace game {

class TFrmM;

class TDispatcher {
 public:
  explicit TDispatcher(TFrmM& main);

  void HandleServerMessage(std::span<const uint8_t> record);

  // Whether a code has a handler.
  bool Handles(uint8_t code) const { return static_cast<bool>(table_[code].apply); }

  // Where the first problem of each kind goes (the program prints it on standard error).
  std::function<void(const std::string& line)> OnLog;
  // Everything logged so far, for tests.
  const std::vector<std::string>& Problems() const { return problems_; }

  bool HitsAllowed = true;

 private:
  enum class Trouble { kBeforeMap, kShort, kUnknownId };
  enum class Outcome { kDone, kShort, kUnknownId };
  struct Entry {
    const char* name = nullptr;
    size_t minimum = 0;
    // Decodes the record and applies it.
    std::function<Outcome(std::span<const uint8_t>)> apply;
    // Needs the scene: dropped (and logged) before the first map entry.
    bool scene = false;
  };
  // The handler of the codes of T: it gets the decoded record and returns false when the
  // message names an identifier the scene does not hold.
  template <class T, class Fn>
  void On(Fn fn);
  void Log(uint8_t code, Trouble trouble);

  TFrmM& main_;
  std::array<Entry, 256> table_{};
  std::set<std::pair<uint8_t, int>> logged_;
  std::vector<std::string> problems_;
  uint8_t previous_code_ = 0;
};

}  // namespace game
