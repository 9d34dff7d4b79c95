// Every message the server sends, as layouts (offsets from the start of the record, whose
// first two bytes are the message length; the code is at 2). ReadMessage gives the typed
// fields; WriteMessage makes the record (our servers use it).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "net/layout.h"

namespace net {

// ---- Log-on phase ----

struct SShowWindow : ServerMessage {
  static constexpr const char* kName = "show window";
  static constexpr std::array<uint8_t, 1> kCodes{1};
  uint8_t code = 1;
  uint8_t window = 0;  // 1 log-on, 3 character selection
  uint8_t show = 0;
  static constexpr auto Fields() {
    return std::tuple{F("window", &SShowWindow::window, 3), F("show", &SShowWindow::show, 4)};
  }
};

struct SStatusText : ServerMessage {
  static constexpr const char* kName = "status text";
  static constexpr std::array<uint8_t, 1> kCodes{2};
  uint8_t code = 2;
  uint16_t where = 0;  // 1 log-on window, 3 character selection
  std::string text;
  static constexpr auto Fields() {
    return std::tuple{F("where", &SStatusText::where, 3), Word("text", &SStatusText::text, 5)};
  }
};

// ---- Scene ----

struct SEnterMap : ServerMessage {
  static constexpr const char* kName = "enter map";
  static constexpr std::array<uint8_t, 1> kCodes{9};
  uint8_t code = 9;
  std::string map;
  std::string character;
  uint32_t id = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  std::string objects;
  std::string tiles;
  std::string roofs;
  // Present only when the message length is 106.
  bool has_weather = false;
  uint8_t unused = 0;
  uint8_t rain = 0;
  static constexpr auto Fields() {
    return std::tuple{Name("map", &SEnterMap::map, 3),
                      Name("character", &SEnterMap::character, 22),
                      F("id", &SEnterMap::id, 41),
                      F("x", &SEnterMap::x, 45),
                      F("y", &SEnterMap::y, 47),
                      Name("objects", &SEnterMap::objects, 49),
                      Name("tiles", &SEnterMap::tiles, 68),
                      Name("roofs", &SEnterMap::roofs, 87),
                      F("unused", &SEnterMap::unused, 106),
                      F("rain", &SEnterMap::rain, 107)};
  }
  static void AfterRead(SEnterMap& m, const shell::ByteReader& r) {
    m.has_weather = r.U16At(0) == 106;
    if (!m.has_weather) m.unused = m.rain = 0;
  }
  static size_t WriteEnd(const SEnterMap& m, size_t end) { return m.has_weather ? end : 106; }
};

struct SCharacterEnters : ServerMessage {
  static constexpr const char* kName = "character enters";
  static constexpr std::array<uint8_t, 1> kCodes{10};
  uint8_t code = 10;
  uint32_t id = 0;
  uint16_t direction = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  FeatureRecord feature;
  std::string name;
  static constexpr auto Fields() {
    return std::tuple{F("id", &SCharacterEnters::id, 3),
                      F("direction", &SCharacterEnters::direction, 7),
                      F("x", &SCharacterEnters::x, 9),
                      F("y", &SCharacterEnters::y, 11),
                      F("feature", &SCharacterEnters::feature, 13),
                      Word("name", &SCharacterEnters::name, 64)};
  }
};

// ---- Player state ----

// Magic slot on page 0, 1, 2, 3, 4 (codes 7, 34, 61, 76, 86).
struct SMagicSlot : ServerMessage {
  static constexpr const char* kName = "magic slot";
  static constexpr std::array<uint8_t, 5> kCodes{7, 34, 61, 76, 86};
  uint8_t code = 7;
  uint8_t slot = 0;
  uint16_t image = 0;
  std::string name;
  uint16_t level = 0;  // hundredths; 0 = not shown
  static constexpr auto Fields() {
    return std::tuple{F("slot", &SMagicSlot::slot, 3), F("image", &SMagicSlot::image, 4),
                      Name("name", &SMagicSlot::name, 6), F("level", &SMagicSlot::level, 25)};
  }
};

// ---- Checks ----

struct SChallenge : ServerMessage {
  static constexpr const char* kName = "challenge";
  static constexpr std::array<uint8_t, 1> kCodes{56};
  uint8_t code = 56;
  uint32_t first = 0;
  uint32_t second = 0;
  std::array<uint8_t, 16> block{};
  static constexpr auto Fields() {
    return std::tuple{F("first", &SChallenge::first, 3), F("second", &SChallenge::second, 7),
                      F("block", &SChallenge::block, 11)};
  }
};

}  // namespace net
