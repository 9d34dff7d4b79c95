// TDispatcher: what each server message of the game phase does. A table from message code to
// one small handler: the handler decodes the record with the protocol's layouts and calls the
// operation of the object that owns the state (the scene list, the back screen, the map, the
// music, the sounds, or a window). Codes whose window is still to be built are routed to that
// window by name and change nothing yet.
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

  // The window a code goes to when its window is still to be built; nullptr for the codes
  // handled here and for unknown ones.
  const char* RouteOf(uint8_t code) const { return table_[code].window; }
  // Whether a code has a handler (here or routed).
  bool Handles(uint8_t code) const { return table_[code].apply || table_[code].window; }

  // Where the first problem of each kind goes (the program prints it on standard error).
  std::function<void(const std::string& line)> OnLog;
  // Everything logged so far, for tests.
  const std::vector<std::string>& Problems() const { return problems_; }
  // Messages routed to windows still to be built, by code, for tests.
  const std::vector<uint8_t>& Routed() const { return routed_; }

  bool HitsAllowed = true;

 private:
  enum class Trouble { kBeforeMap, kShort, kUnknownId };
  struct Entry {
    const char* name = nullptr;
    size_t minimum = 0;
    // False when the message names an identifier the scene does not hold.
    std::function<bool(std::span<const uint8_t>)> apply;
    const char* window = nullptr;
    // Needs the scene: dropped (and logged) before the first map entry.
    bool scene = false;
  };
  template <class T, class Fn>
  void On(Fn fn);
  void Route(std::initializer_list<uint8_t> codes, const char* window);
  // A window that reads the whole record itself (it checks the layout's length).
  void Raw(uint8_t code, const char* name, std::function<void(std::span<const uint8_t>)> fn);
  void Log(uint8_t code, Trouble trouble);

  TFrmM& main_;
  std::array<Entry, 256> table_{};
  std::set<std::pair<uint8_t, int>> logged_;
  std::vector<std::string> problems_;
  std::vector<uint8_t> routed_;
  uint8_t previous_code_ = 0;
};

}  // namespace game
