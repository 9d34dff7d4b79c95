// Every message the client sends, as layouts (offsets from the code byte). Build one, fill
// it, and WriteMessage gives the exact bytes and size that go to SendData; ReadMessage reads
// them back (our servers use it). A message with kSize always has that size, whatever its
// texts; a message ending in a word text is as long as its text (offset + 2 + count).
//
// Window identifiers used by the slot messages: 1 inventory, 2 equipment, 3 game view,
// 6 exchange, 7 storage, 8 storage list, 9 message box, 14 martial-art creation, 16 energy,
// 18, 23, 26 merchant lists, 19 manufacture materials, 20, 21, 22 duel lists; a magic page
// carries its page number.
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

// Bytes 39..57 stay zero.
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

struct CCreateCharacter : ClientMessage {
  static constexpr const char* kName = "create character";
  static constexpr std::array<uint8_t, 1> kCodes{6};
  static constexpr int kSize = 59;
  uint8_t code = 6;
  std::string name;
  uint8_t sex = 0;  // 0 male, 1 female
  std::string village;
  std::string spare;  // sent empty
  static constexpr auto Fields() {
    return std::tuple{Name("name", &CCreateCharacter::name, 1),
                      F("sex", &CCreateCharacter::sex, 20),
                      Name("village", &CCreateCharacter::village, 21),
                      Name("spare", &CCreateCharacter::spare, 40)};
  }
};

struct CDeleteCharacter : ClientMessage {
  static constexpr const char* kName = "delete character";
  static constexpr std::array<uint8_t, 1> kCodes{7};
  static constexpr int kSize = 20;
  uint8_t code = 7;
  std::string name;
  static constexpr auto Fields() { return std::tuple{Name("name", &CDeleteCharacter::name, 1)}; }
};

struct CSelectCharacter : ClientMessage {
  static constexpr const char* kName = "select character";
  static constexpr std::array<uint8_t, 1> kCodes{8};
  static constexpr int kSize = 20;
  uint8_t code = 8;
  std::string name;
  static constexpr auto Fields() { return std::tuple{Name("name", &CSelectCharacter::name, 1)}; }
};

// ---- Movement and action ----

struct CTurn : ClientMessage {
  static constexpr const char* kName = "turn";
  static constexpr std::array<uint8_t, 1> kCodes{10};
  static constexpr int kSize = 3;
  uint8_t code = 10;
  uint16_t direction = 0;
  static constexpr auto Fields() { return std::tuple{F("direction", &CTurn::direction, 1)}; }
};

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

struct CHit : ClientMessage {
  static constexpr const char* kName = "hit";
  static constexpr std::array<uint8_t, 1> kCodes{13};
  static constexpr int kSize = 11;
  uint8_t code = 13;
  uint16_t direction = 0;  // from the player to the target
  uint32_t target = 0;     // 0 when none
  uint16_t x = 0;          // the target's cell, else the cell under the mouse
  uint16_t y = 0;
  static constexpr auto Fields() {
    return std::tuple{F("direction", &CHit::direction, 1), F("target", &CHit::target, 3),
                      F("x", &CHit::x, 7), F("y", &CHit::y, 9)};
  }
};

struct CFunctionKey : ClientMessage {
  static constexpr const char* kName = "function key";
  static constexpr std::array<uint8_t, 1> kCodes{19};
  static constexpr int kSize = 3;
  uint8_t code = 19;
  uint16_t key = 0;  // 113, 114, 115 for F2, F3, F4
  static constexpr auto Fields() { return std::tuple{F("key", &CFunctionKey::key, 1)}; }
};

struct CScreenCaptureKey : ClientMessage {
  static constexpr const char* kName = "screen capture key";
  static constexpr std::array<uint8_t, 1> kCodes{50};
  static constexpr int kSize = 3;
  uint8_t code = 50;
  uint16_t zero = 0;
  static constexpr auto Fields() { return std::tuple{F("zero", &CScreenCaptureKey::zero, 1)}; }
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

// Something dragged from one window (or the game view) and dropped on another.
struct CDragDrop : ClientMessage {
  static constexpr const char* kName = "drag and drop";
  static constexpr std::array<uint8_t, 1> kCodes{22};
  static constexpr int kSize = 23;
  uint8_t code = 22;
  uint8_t source_window = 0;
  uint8_t destination_window = 0;
  uint32_t source_id = 0;
  uint32_t destination_id = 0;  // what is under the mouse on the game view, else 0
  int16_t source_x = 0;         // cell where the drag started, 0 for windows without cells
  int16_t source_y = 0;
  int16_t destination_x = 0;  // cell under the mouse on the game view, else 0
  int16_t destination_y = 0;
  int16_t source_slot = 0;
  int16_t destination_slot = 0;
  static constexpr auto Fields() {
    using M = CDragDrop;
    return std::tuple{F("source_window", &M::source_window, 1),
                      F("destination_window", &M::destination_window, 2),
                      F("source_id", &M::source_id, 3),
                      F("destination_id", &M::destination_id, 7),
                      F("source_x", &M::source_x, 11),
                      F("source_y", &M::source_y, 13),
                      F("destination_x", &M::destination_x, 15),
                      F("destination_y", &M::destination_y, 17),
                      F("source_slot", &M::source_slot, 19),
                      F("destination_slot", &M::destination_slot, 21)};
  }
};

// ---- Talk and commands ----

struct CSay : ClientMessage {
  static constexpr const char* kName = "say";
  static constexpr std::array<uint8_t, 1> kCodes{12};
  uint8_t code = 12;
  std::string text;
  static constexpr auto Fields() { return std::tuple{Word("text", &CSay::text, 1)}; }
};

struct CCommand : ClientMessage {
  static constexpr const char* kName = "command";
  static constexpr std::array<uint8_t, 1> kCodes{41};
  uint8_t code = 41;
  std::string text;
  static constexpr auto Fields() { return std::tuple{Word("text", &CCommand::text, 1)}; }
};

struct CMerchantCommand : ClientMessage {
  static constexpr const char* kName = "merchant command";
  static constexpr std::array<uint8_t, 1> kCodes{43};
  uint8_t code = 43;
  std::string text;
  static constexpr auto Fields() { return std::tuple{Word("text", &CMerchantCommand::text, 1)}; }
};

struct CSearchAnswer : ClientMessage {
  static constexpr const char* kName = "search answer";
  static constexpr std::array<uint8_t, 1> kCodes{26};
  uint8_t code = 26;
  uint32_t kind = 0;  // as received with the search window
  std::string spare;  // sent empty
  std::string text;
  static constexpr auto Fields() {
    return std::tuple{F("kind", &CSearchAnswer::kind, 1), Name("spare", &CSearchAnswer::spare, 5),
                      Word("text", &CSearchAnswer::text, 24)};
  }
};

struct CEventEntry : ClientMessage {
  static constexpr const char* kName = "event entry";
  static constexpr std::array<uint8_t, 1> kCodes{54};
  static constexpr int kSize = 124;
  uint8_t code = 54;
  uint8_t one = 1;
  std::string first;
  std::string second;
  static constexpr auto Fields() {
    return std::tuple{F("one", &CEventEntry::one, 1), Short("first", &CEventEntry::first, 2, 60),
                      Short("second", &CEventEntry::second, 63, 60)};
  }
};

// ---- Window answers ----

struct CWindowAnswer : ClientMessage {
  static constexpr const char* kName = "window answer";
  static constexpr std::array<uint8_t, 1> kCodes{30};
  static constexpr int kSize = 36;
  uint8_t code = 30;
  uint8_t window = 0;
  uint8_t key = 0;     // as received with the window
  uint8_t answer = 0;  // 1 confirm, 0 cancel
  uint8_t button = 0;  // or sub-command
  std::string line;    // the chosen line of a duel list, else empty
  static constexpr auto Fields() {
    return std::tuple{F("window", &CWindowAnswer::window, 1), F("key", &CWindowAnswer::key, 2),
                      F("answer", &CWindowAnswer::answer, 3),
                      F("button", &CWindowAnswer::button, 4),
                      Short("line", &CWindowAnswer::line, 5, 30)};
  }
};

struct CQuantityAnswer : ClientMessage {
  static constexpr const char* kName = "quantity answer";
  static constexpr std::array<uint8_t, 1> kCodes{27};
  static constexpr int kSize = 14;
  uint8_t code = 27;
  uint8_t confirm = 0;  // 1 confirm, 0 cancel or invalid
  int16_t first = 0;    // the two values received with the question
  int16_t second = 0;
  uint32_t id = 0;        // received with the question
  uint32_t quantity = 0;  // 0 on cancel
  static constexpr auto Fields() {
    return std::tuple{F("confirm", &CQuantityAnswer::confirm, 1),
                      F("first", &CQuantityAnswer::first, 2),
                      F("second", &CQuantityAnswer::second, 4), F("id", &CQuantityAnswer::id, 6),
                      F("quantity", &CQuantityAnswer::quantity, 10)};
  }
};

// Two bytes after the code, never filled.
struct CExchangeCancel : ClientMessage {
  static constexpr const char* kName = "exchange cancel";
  static constexpr std::array<uint8_t, 1> kCodes{28};
  static constexpr int kSize = 3;
  uint8_t code = 28;
  static constexpr auto Fields() { return std::tuple{}; }
};

struct CStatusAnswer : ClientMessage {
  static constexpr const char* kName = "status answer";
  static constexpr std::array<uint8_t, 1> kCodes{31};
  static constexpr int kSize = 6;
  uint8_t code = 31;
  uint8_t question = 0;  // 1 map files present, 2 millisecond clock
  uint32_t answer = 0;
  static constexpr auto Fields() {
    return std::tuple{F("question", &CStatusAnswer::question, 1),
                      F("answer", &CStatusAnswer::answer, 2)};
  }
};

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
    return std::tuple{
        F("first", &CChallengeAnswer::first, 1), F("second", &CChallengeAnswer::second, 5),
        F("tick", &CChallengeAnswer::tick, 9), F("block_check", &CChallengeAnswer::block_check, 13),
        F("own_check", &CChallengeAnswer::own_check, 17)};
  }
};

struct CPasswordEntry : ClientMessage {
  static constexpr const char* kName = "password entry";
  static constexpr std::array<uint8_t, 1> kCodes{40};
  static constexpr int kSize = 11;
  uint8_t code = 40;
  std::string password;  // at most 8 characters
  uint8_t kind = 0;      // as received with the request
  static constexpr auto Fields() {
    return std::tuple{Fixed("password", &CPasswordEntry::password, 1, 9),
                      F("kind", &CPasswordEntry::kind, 10)};
  }
};

// ---- Windows and skills ----

// Bytes 32..35 are not used.
struct CMartialArtCreation : ClientMessage {
  static constexpr const char* kName = "martial-art creation";
  static constexpr std::array<uint8_t, 1> kCodes{35};
  static constexpr int kSize = 58;
  uint8_t code = 35;
  uint8_t window = 14;
  std::string name;
  uint8_t kind = 0;
  uint16_t speed = 0;
  uint16_t body_damage = 0;
  uint16_t recovery = 0;
  uint16_t avoidance = 0;
  uint16_t head_damage = 0;
  uint16_t arm_damage = 0;
  uint16_t leg_damage = 0;
  uint16_t body_armour = 0;
  uint16_t head_armour = 0;
  uint16_t arm_armour = 0;
  uint16_t leg_armour = 0;
  uint16_t outer_power = 0;
  uint16_t inner_power = 0;
  uint16_t magic_power = 0;
  uint16_t life = 0;
  static constexpr auto Fields() {
    using M = CMartialArtCreation;
    return std::tuple{F("window", &M::window, 1),
                      Short("name", &M::name, 2, 20),
                      F("kind", &M::kind, 23),
                      F("speed", &M::speed, 24),
                      F("body_damage", &M::body_damage, 26),
                      F("recovery", &M::recovery, 28),
                      F("avoidance", &M::avoidance, 30),
                      F("head_damage", &M::head_damage, 36),
                      F("arm_damage", &M::arm_damage, 38),
                      F("leg_damage", &M::leg_damage, 40),
                      F("body_armour", &M::body_armour, 42),
                      F("head_armour", &M::head_armour, 44),
                      F("arm_armour", &M::arm_armour, 46),
                      F("leg_armour", &M::leg_armour, 48),
                      F("outer_power", &M::outer_power, 50),
                      F("inner_power", &M::inner_power, 52),
                      F("magic_power", &M::magic_power, 54),
                      F("life", &M::life, 56)};
  }
};

struct CMapRequest : ClientMessage {
  static constexpr const char* kName = "map request";
  static constexpr std::array<uint8_t, 1> kCodes{38};
  static constexpr int kSize = 3;
  uint8_t code = 38;
  uint16_t zero = 0;
  static constexpr auto Fields() { return std::tuple{F("zero", &CMapRequest::zero, 1)}; }
};

struct CShortcutClear : ClientMessage {
  static constexpr const char* kName = "shortcut clear";
  static constexpr std::array<uint8_t, 1> kCodes{39};
  static constexpr int kSize = 3;
  uint8_t code = 39;
  uint8_t shortcut = 0;  // 0..7
  uint8_t empty = 255;
  static constexpr auto Fields() {
    return std::tuple{F("shortcut", &CShortcutClear::shortcut, 1),
                      F("empty", &CShortcutClear::empty, 2)};
  }
};

struct CSkillWindowRequest : ClientMessage {
  static constexpr const char* kName = "skill window request";
  static constexpr std::array<uint8_t, 1> kCodes{44};
  static constexpr int kSize = 3;
  uint8_t code = 44;
  uint16_t one = 1;
  static constexpr auto Fields() { return std::tuple{F("one", &CSkillWindowRequest::one, 1)}; }
};

struct CManufactureStart : ClientMessage {
  static constexpr const char* kName = "manufacture start";
  static constexpr std::array<uint8_t, 1> kCodes{45};
  static constexpr int kSize = 3;
  uint8_t code = 45;
  uint16_t zero = 0;
  static constexpr auto Fields() { return std::tuple{F("zero", &CManufactureStart::zero, 1)}; }
};

struct CManufactureStop : ClientMessage {
  static constexpr const char* kName = "manufacture stop";
  static constexpr std::array<uint8_t, 1> kCodes{46};
  static constexpr int kSize = 3;
  uint8_t code = 46;
  uint16_t zero = 0;
  static constexpr auto Fields() { return std::tuple{F("zero", &CManufactureStop::zero, 1)}; }
};

struct CPointUp : ClientMessage {
  static constexpr const char* kName = "point up";
  static constexpr std::array<uint8_t, 1> kCodes{53};
  static constexpr int kSize = 3;
  uint8_t code = 53;
  uint8_t key = 0;     // of the magic window
  uint8_t button = 0;  // 0 for the single-button window
  static constexpr auto Fields() {
    return std::tuple{F("key", &CPointUp::key, 1), F("button", &CPointUp::button, 2)};
  }
};

struct CManufacture : ClientMessage {
  static constexpr const char* kName = "manufacture";
  static constexpr std::array<uint8_t, 1> kCodes{55};
  static constexpr int kSize = 17;
  uint8_t code = 55;
  std::array<int16_t, 4> slots{};  // inventory slots of the materials
  std::array<int16_t, 4> quantities{};
  static constexpr auto Fields() {
    return std::tuple{F("slots", &CManufacture::slots, 1),
                      F("quantities", &CManufacture::quantities, 9)};
  }
};

// Every client message type, each once (the registry and the tests walk this list).
using AllClientMessages =
    std::tuple<CQuit, CGameHello, CLogOn, CCreateCharacter, CDeleteCharacter, CSelectCharacter,
               CTurn, CWalk, CHit, CFunctionKey, CScreenCaptureKey, CPointer, CDragDrop, CSay,
               CCommand, CMerchantCommand, CSearchAnswer, CEventEntry, CWindowAnswer,
               CQuantityAnswer, CExchangeCancel, CStatusAnswer, CChallengeAnswer, CPasswordEntry,
               CMartialArtCreation, CMapRequest, CShortcutClear, CSkillWindowRequest,
               CManufactureStart, CManufactureStop, CPointUp, CManufacture>;

}  // namespace net
