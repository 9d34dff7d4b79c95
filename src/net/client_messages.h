// Every message the client sends, as layouts (offsets from the code byte). Build one, fill
// it, and WriteMessage gives the exact bytes and size that go to SendData; ReadMessage reads
// them back (our servers use it).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "net/layout.h"

namespace net {

// ---- Connection and log-on ----

struct CQuit : ClientMessage {
  static constexpr const char* kName = "quit";
  static constexpr std::array<uint8_t, 1> kCodes{1};
  static constexpr int kSize = 3;
  uint8_t code = 1;
  uint16_t zero = 0;
  static constexpr auto Fields() { return std::tuple{F("zero", &CQuit::zero, 1)}; }
};

struct CGameHello : ClientMessage {
  static constexpr const char* kName = "game hello";
  static constexpr std::array<uint8_t, 1> kCodes{2};
  static constexpr int kSize = 5;
  uint8_t code = 2;
  uint16_t first = 34;
  uint16_t second = 3;
  static constexpr auto Fields() {
    return std::tuple{F("first", &CGameHello::first, 1), F("second", &CGameHello::second, 3)};
  }
};

struct CLogOn : ClientMessage {
  static constexpr const char* kName = "log-on";
  static constexpr std::array<uint8_t, 1> kCodes{3};
  static constexpr int kSize = 58;
  uint8_t code = 3;
  std::string account;
  std::string password;
  static constexpr auto Fields() {
    return std::tuple{Name("account", &CLogOn::account, 1),
                      Name("password", &CLogOn::password, 20)};
  }
};

// ---- Movement and action ----

struct CWalk : ClientMessage {
  static constexpr const char* kName = "walk";
  static constexpr std::array<uint8_t, 1> kCodes{11};
  static constexpr int kSize = 11;
  uint8_t code = 11;
  uint16_t direction = 0;
  uint16_t x = 0;  // cell before the step
  uint16_t y = 0;
  uint32_t check = 0;  // filled by SendData
  static constexpr auto Fields() {
    return std::tuple{F("direction", &CWalk::direction, 1), F("x", &CWalk::x, 3),
                      F("y", &CWalk::y, 5), F("check", &CWalk::check, 7)};
  }
};

// ---- Pointer messages: one 13-byte record for click (20), double click (21) and right
// press on a filled slot (42) ----

struct CPointer : ClientMessage {
  static constexpr const char* kName = "pointer";
  static constexpr std::array<uint8_t, 3> kCodes{20, 21, 42};
  static constexpr int kSize = 13;
  uint8_t code = 20;
  uint8_t window = 0;
  uint8_t keys = 0;  // bit 0 Shift, bit 1 Alt, bit 2 Ctrl
  uint32_t id = 0;
  uint16_t slot = 0;  // or the direction on the game view
  uint16_t x = 0;
  uint16_t y = 0;
  static constexpr auto Fields() {
    return std::tuple{F("window", &CPointer::window, 1), F("keys", &CPointer::keys, 2),
                      F("id", &CPointer::id, 3),         F("slot", &CPointer::slot, 7),
                      F("x", &CPointer::x, 9),           F("y", &CPointer::y, 11)};
  }
};

// ---- Talk ----

struct CSay : ClientMessage {
  static constexpr const char* kName = "say";
  static constexpr std::array<uint8_t, 1> kCodes{12};
  uint8_t code = 12;
  std::string text;
  static constexpr auto Fields() { return std::tuple{Word("text", &CSay::text, 1)}; }
};

// ---- Window answers ----

// Built by TConnection::AnswerChallenge: block_check is the check value of the challenge's
// 16-byte block, own_check that of bytes 0..16 of this answer.
struct CChallengeAnswer : ClientMessage {
  static constexpr const char* kName = "challenge answer";
  static constexpr std::array<uint8_t, 1> kCodes{36};
  static constexpr int kSize = 21;
  uint8_t code = 36;
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t tick = 0;
  uint32_t block_check = 0;
  uint32_t own_check = 0;
  static constexpr auto Fields() {
    return std::tuple{F("first", &CChallengeAnswer::first, 1),
                      F("second", &CChallengeAnswer::second, 5),
                      F("tick", &CChallengeAnswer::tick, 9),
                      F("block_check", &CChallengeAnswer::block_check, 13),
                      F("own_check", &CChallengeAnswer::own_check, 17)};
  }
};

}  // namespace net
