// Every message the server sends, as layouts (offsets from the start of the record, whose
// first two bytes are the message length; the code is at 2). ReadMessage gives the typed
// fields; WriteMessage makes the record (our servers use it). Bytes a layout does not name
// are not used; a record shorter than its fields reads zeros and empty texts past its end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "net/layout.h"

namespace net {

// ---- Log-on phase ----

struct SShowWindow : ServerMessage {
  // Entry in messages.cpp reads kName for the catalogue row and AddCodes makes one row per element
  // of kCodes, so a type in AllServerMessages does not compile without both.
  static constexpr const char* kName = "show window";
  static constexpr std::array<uint8_t, 1> kCodes{1};
  // Parse overwrites this default with the code of its row; a caller that fills the struct by hand
  // relies on it.
  uint8_t code = 1;
  uint8_t window = 0;  // 1 log-on, 3 character selection
  uint8_t show = 0;
  // Offset 3 is the first byte behind the two length bytes and the code. A field's offset plus its
  // width is the lowest offset the next one can take: window is one byte at 3, so show can stand
  // at 4.
  static constexpr auto Fields() {
    return std::tuple{F("window", &SShowWindow::window, 3), F("show", &SShowWindow::show, 4)};
  }
};

struct SStatusText : ServerMessage {
  static constexpr const char* kName = "status text";
  static constexpr std::array<uint8_t, 1> kCodes{2};
  uint8_t code = 2;
  // Two bytes wide, although SShowWindow sends its window identifier in one; that is why the text
  // starts at 5 and not at 4.
  uint16_t where = 0;  // 1 log-on window, 3 character selection
  std::string text;
  static constexpr auto Fields() {
    // A Word text starts with a two-byte length, here at 5 and 6, so its characters begin at 7.
    // Its end varies with the text, so it has to be the last field of a layout.
    return std::tuple{F("where", &SStatusText::where, 3), Word("text", &SStatusText::text, 5)};
  }
};

// Up to six "name:server" entries separated by ",".
struct SCharacterList : ServerMessage {
  static constexpr const char* kName = "character list";
  static constexpr std::array<uint8_t, 1> kCodes{3};
  uint8_t code = 3;
  // Kept as one joined string: neither the limit of six nor the form of an entry is checked here.
  std::string entries;
  static constexpr auto Fields() {
    return std::tuple{Word("entries", &SCharacterList::entries, 3)};
  }
};

// The text's length stands at 5, so bytes 3 and 4 belong to no field.
struct SClosingNotice : ServerMessage {
  static constexpr const char* kName = "closing notice";
  static constexpr std::array<uint8_t, 1> kCodes{252};
  uint8_t code = 252;
  std::string text;
  static constexpr auto Fields() { return std::tuple{Word("text", &SClosingNotice::text, 5)}; }
};

struct SMoveServer : ServerMessage {
  static constexpr const char* kName = "move server";
  static constexpr std::array<uint8_t, 1> kCodes{253};
  uint8_t code = 253;
  std::string address;  // dotted IPv4
  // Four bytes on the wire, so values above 65535, which are no valid TCP port, can be held and
  // are not rejected here.
  uint32_t port = 0;
  static constexpr auto Fields() {
    // A Name text fills 19 bytes whatever its length: address takes 3 to 21 and port follows at
    // 22.
    return std::tuple{Name("address", &SMoveServer::address, 3), F("port", &SMoveServer::port, 22)};
  }
};

// Four 19-byte names stand back to back at 3, 22, 41 and 60, and port follows at 79. Changing the
// width of one would move all that come after it.
struct SLogOnAccepted : ServerMessage {
  static constexpr const char* kName = "log-on accepted";
  static constexpr std::array<uint8_t, 1> kCodes{254};
  uint8_t code = 254;
  std::string first;  // while empty, a lost connection during play closes the game
  std::string second;
  std::string select;  // character to select automatically
  // The same pair of address and port as in SMoveServer, but at 60 and 79 instead of 3 and 22.
  std::string address;
  uint32_t port = 0;
  static constexpr auto Fields() {
    return std::tuple{
        Name("first", &SLogOnAccepted::first, 3), Name("second", &SLogOnAccepted::second, 22),
        Name("select", &SLogOnAccepted::select, 41), Name("address", &SLogOnAccepted::address, 60),
        F("port", &SLogOnAccepted::port, 79)};
  }
};

struct SVersionCheck : ServerMessage {
  static constexpr const char* kName = "version check";
  static constexpr std::array<uint8_t, 1> kCodes{255};
  uint8_t code = 255;
  // A record too short to hold this field reads as 0, which is not a refusal.
  uint16_t refused = 0;  // 1 = this client's version is refused
  static constexpr auto Fields() { return std::tuple{F("refused", &SVersionCheck::refused, 3)}; }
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
  // Although not used, a nonzero value here makes Parse set has_weather, so both weather bytes are
  // sent even when rain is 0.
  uint8_t unused = 0;
  uint8_t rain = 0;
  static constexpr auto Fields() {
    // Each name takes 19 bytes: map 3 to 21, character 22 to 40, objects 49 to 67, tiles 68 to 86,
    // roofs 87 to 105. The optional part therefore begins exactly at 106.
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
  // This is an offset, the first byte behind roofs, and must agree with the 106 in WriteEnd. The
  // 106 in AfterRead is a message length that happens to have the same value.
  static constexpr uint16_t kOptionalFrom = 106;  // the weather bytes
  static void AfterRead(SEnterMap& m, const shell::ByteReader& r) {
    // The length field does not count its own two bytes. A record with both weather bytes is 108
    // bytes long and holds 106 here; one without them is 106 bytes long and holds 104.
    m.has_weather = r.U16At(0) == 106;
    // A record of some other length may still have bytes at 106 and 107. Clearing both values
    // keeps them in step with has_weather.
    if (!m.has_weather) m.unused = m.rain = 0;
  }
  // The flag decides and not the values: a sender that sets rain but leaves has_weather false gets
  // a record that ends after roofs, without the rain.
  static size_t WriteEnd(const SEnterMap& m, size_t end) { return m.has_weather ? end : 106; }
};

// The feature record starts at 13 here but at 7 in SFeatureChange, so the same feature byte has
// two message offsets: byte 45 is at 58 in this message and at 52 in the other.
struct SCharacterEnters : ServerMessage {
  static constexpr const char* kName = "character enters";
  static constexpr std::array<uint8_t, 1> kCodes{10};
  uint8_t code = 10;
  uint32_t id = 0;
  uint16_t direction = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  FeatureRecord feature;
  // The length of the name stands at 64, which leaves 51 bytes from 13 on for the feature record;
  // a larger record would run into the name.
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

// The id stands at 3 to 6, the same place as in SCharacterEnters, and nothing else is sent.
struct SCharacterLeaves : ServerMessage {
  static constexpr const char* kName = "character leaves";
  static constexpr std::array<uint8_t, 1> kCodes{11};
  uint8_t code = 11;
  uint32_t id = 0;
  static constexpr auto Fields() { return std::tuple{F("id", &SCharacterLeaves::id, 3)}; }
};

// The id ends at 6 and the text's length starts at 8, so byte 7 belongs to no field.
struct SCharacterSays : ServerMessage {
  static constexpr const char* kName = "character says";
  static constexpr std::array<uint8_t, 1> kCodes{12};
  uint8_t code = 12;
  uint32_t id = 0;
  std::string text;  // speaker's name, ":" and the spoken text
  static constexpr auto Fields() {
    return std::tuple{F("id", &SCharacterSays::id, 3), Word("text", &SCharacterSays::text, 8)};
  }
};

// Has the same fields at the same offsets as SCharacterPlaced. Just the code tells a walk to the
// cell from an appearance on it, so the two types cannot be merged without losing that difference.
struct SCharacterWalks : ServerMessage {
  static constexpr const char* kName = "character walks";
  static constexpr std::array<uint8_t, 1> kCodes{13};
  uint8_t code = 13;
  uint32_t id = 0;
  uint16_t direction = 0;
  uint16_t x = 0;  // the cell reached
  uint16_t y = 0;
  static constexpr auto Fields() {
    return std::tuple{F("id", &SCharacterWalks::id, 3),
                      F("direction", &SCharacterWalks::direction, 7),
                      F("x", &SCharacterWalks::x, 9), F("y", &SCharacterWalks::y, 11)};
  }
};

// Shown standing at the cell, without a walk (codes 15, 16, 74).
struct SCharacterPlaced : ServerMessage {
  static constexpr const char* kName = "character placed";
  // Each of these codes gets its own catalogue row, with this one layout behind all three.
  static constexpr std::array<uint8_t, 3> kCodes{15, 16, 74};
  // A sender that wants 16 or 74 must set the code before writing the record.
  uint8_t code = 15;
  uint32_t id = 0;
  uint16_t direction = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  static constexpr auto Fields() {
    return std::tuple{F("id", &SCharacterPlaced::id, 3),
                      F("direction", &SCharacterPlaced::direction, 7),
                      F("x", &SCharacterPlaced::x, 9), F("y", &SCharacterPlaced::y, 11)};
  }
};

// A new feature record for a character; for an item or a scenery object the same bytes carry
// other values, read through the accessors below.
struct SFeatureChange : ServerMessage {
  static constexpr const char* kName = "feature change";
  static constexpr std::array<uint8_t, 1> kCodes{18};
  uint8_t code = 18;
  uint32_t id = 0;
  FeatureRecord feature;
  static constexpr auto Fields() {
    // feature begins at 7, so an index into it is the message offset minus 7. The accessors below
    // depend on this: the item picture at 44 is index 37.
    return std::tuple{F("id", &SFeatureChange::id, 3), F("feature", &SFeatureChange::feature, 7)};
  }
  // Item: picture at message offset 44, dye at 46.
  uint16_t ItemPicture() const { return feature.U16(37); }
  // The picture takes the two bytes at 37 and 38, so the dye comes next at 39.
  uint8_t ItemDye() const { return feature.bytes[39]; }
  // Changes bytes 37 to 39 and leaves the rest of the record as it was, so values put there
  // earlier for another use are sent along.
  void SetItem(uint16_t picture, uint8_t dye) {
    feature.SetU16(37, picture);
    feature.bytes[39] = dye;
  }
  // Scenery object: effect (0 = none) at message offset 53, its parameter at 55.
  uint16_t ObjectEffect() const { return feature.U16(46); }
  // Index 48 is message offset 7 + 48 = 55, directly behind the two effect bytes.
  uint8_t ObjectEffectParam() const { return feature.bytes[48]; }
  // Writes bytes 46 to 48, which do not overlap those of SetItem, so the two setters do not
  // disturb each other.
  void SetObjectEffect(uint16_t effect, uint8_t param) {
    feature.SetU16(46, effect);
    feature.bytes[48] = param;
  }
};

// The numbers of the overlay are kept as they were sent. The replacement of b happens in
// SwingOverlay, so the fields still hold the original values when the struct is written again.
struct SCharacterAction : ServerMessage {
  static constexpr const char* kName = "character action";
  static constexpr std::array<uint8_t, 1> kCodes{22};
  uint8_t code = 22;
  uint32_t id = 0;
  uint16_t action = 0;
  uint8_t a = 0;  // the three numbers of the swing overlay
  uint8_t b = 0;
  uint8_t c = 0;
  static constexpr auto Fields() {
    return std::tuple{F("id", &SCharacterAction::id, 3), F("action", &SCharacterAction::action, 7),
                      F("a", &SCharacterAction::a, 9), F("b", &SCharacterAction::b, 10),
                      F("c", &SCharacterAction::c, 11)};
  }
  // "_abc.qln" with b = 3 written as 2 and 5 as 4; empty (no overlay) when c is 0.
  std::string SwingOverlay() const {
    // c alone decides this: a and b may hold values and there is still no overlay.
    if (c == 0) return {};
    // With a = 1, b = 3, c = 2 the name is "_122.qln", and with b = 5 it is "_142.qln". So b = 2
    // and b = 3 share a file, as do 4 and 5; other values pass unchanged.
    const int bb = b == 3 ? 2 : b == 5 ? 4 : b;
    // The numbers are joined without padding, so one of 10 or more lengthens the name: 12, 1, 1
    // gives "_1211.qln".
    return "_" + std::to_string(a) + std::to_string(bb) + std::to_string(c) + ".qln";
  }
};

struct SHealthBar : ServerMessage {
  static constexpr const char* kName = "health bar";
  static constexpr std::array<uint8_t, 1> kCodes{27};
  uint8_t code = 27;
  uint32_t id = 0;
  // Has to be read together with id, since it says which sort of thing the id belongs to.
  uint8_t kind = 0;  // 1 character, 5 scenery object
  // One byte taken as it stands: 101 to 255 can arrive, and nothing here limits them.
  uint8_t percent = 0;
  static constexpr auto Fields() {
    return std::tuple{F("id", &SHealthBar::id, 3), F("kind", &SHealthBar::kind, 7),
                      F("percent", &SHealthBar::percent, 8)};
  }
};

// The name fills 7 to 25 and the fields behind it follow without a gap up to kind at 33.
// SObjectEnters has its id, name, x and y at the same offsets, but its own fields after them.
struct SItemEnters : ServerMessage {
  static constexpr const char* kName = "item enters";
  static constexpr std::array<uint8_t, 1> kCodes{28};
  uint8_t code = 28;
  uint32_t id = 0;
  std::string name;
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t picture = 0;
  uint8_t dye = 0;
  uint8_t kind = 0;  // 6 stands upright and blocks its cell
  static constexpr auto Fields() {
    return std::tuple{F("id", &SItemEnters::id, 3),
                      Name("name", &SItemEnters::name, 7),
                      F("x", &SItemEnters::x, 26),
                      F("y", &SItemEnters::y, 28),
                      F("picture", &SItemEnters::picture, 30),
                      F("dye", &SItemEnters::dye, 32),
                      F("kind", &SItemEnters::kind, 33)};
  }
};

// SCharacterLeaves and SObjectLeaves have the same layout, so the code is what tells which sort of
// thing has gone.
struct SItemLeaves : ServerMessage {
  static constexpr const char* kName = "item leaves";
  static constexpr std::array<uint8_t, 1> kCodes{30};
  uint8_t code = 30;
  uint32_t id = 0;
  static constexpr auto Fields() { return std::tuple{F("id", &SItemLeaves::id, 3)}; }
};

// Bytes 15, 16, 18, 20, 21 are not used.
struct SFlyingEffect : ServerMessage {
  static constexpr const char* kName = "flying effect";
  static constexpr std::array<uint8_t, 1> kCodes{33};
  uint8_t code = 33;
  uint32_t source = 0;  // character identifiers
  uint32_t target = 0;
  // The target cell is sent in every message, because the sender's record has no mark for whether
  // the receiver can see the target.
  uint16_t target_x = 0;  // used when the target is not on screen
  uint16_t target_y = 0;
  uint8_t sprite = 0;          // library "y<n>.qln"
  uint8_t speed = 0;           // pixels per 3 ticks
  uint8_t kind = 0;            // 0 single projectile, 1 burst
  // Sent one higher than the effect number, which frees 0 to mean none: effect 0 goes out as 1 and
  // effect 4 as 5.
  uint16_t source_effect = 0;  // effect number + 1, 0 = none
  uint8_t source_effect_param = 0;
  uint16_t hit_effect = 0;  // 0 = none
  uint8_t hit_effect_param = 0;
  static constexpr auto Fields() {
    using M = SFlyingEffect;
    // The offsets cannot be derived from the field widths: target_y ends at 14 but sprite stands
    // at 17, and speed at 19 is followed by kind at 22. From kind on the fields are packed: 22,
    // 23, 25, 26, 28.
    return std::tuple{F("source", &M::source, 3),
                      F("target", &M::target, 7),
                      F("target_x", &M::target_x, 11),
                      F("target_y", &M::target_y, 13),
                      F("sprite", &M::sprite, 17),
                      F("speed", &M::speed, 19),
                      F("kind", &M::kind, 22),
                      F("source_effect", &M::source_effect, 23),
                      F("source_effect_param", &M::source_effect_param, 25),
                      F("hit_effect", &M::hit_effect, 26),
                      F("hit_effect_param", &M::hit_effect_param, 28)};
  }
};

// Laid out like SCharacterSays, with byte 7 left out as well; the code is the difference between
// them.
struct SSpeechBubble : ServerMessage {
  static constexpr const char* kName = "speech bubble";
  static constexpr std::array<uint8_t, 1> kCodes{36};
  uint8_t code = 36;
  uint32_t id = 0;
  std::string text;
  static constexpr auto Fields() {
    return std::tuple{F("id", &SSpeechBubble::id, 3), Word("text", &SSpeechBubble::text, 8)};
  }
};

// A character, item or scenery object gets a new display name.
struct SRename : ServerMessage {
  static constexpr const char* kName = "rename";
  static constexpr std::array<uint8_t, 1> kCodes{46};
  uint8_t code = 46;
  // Nothing in the message says whether this is a character, an item or a scenery object, so the
  // receiver must find out from the id.
  uint32_t id = 0;
  std::string name;
  static constexpr auto Fields() {
    // This text has no length in front of it. BlankSecrets treats the kind as reaching to the end
    // of the message, so no field may be added behind it.
    return std::tuple{F("id", &SRename::id, 3), ZText("name", &SRename::name, 7)};
  }
};

struct SObjectEnters : ServerMessage {
  static constexpr const char* kName = "object enters";
  static constexpr std::array<uint8_t, 1> kCodes{47};
  uint8_t code = 47;
  uint32_t id = 0;
  std::string name;
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t sprite = 0;  // library "x<n>.qln"
  uint8_t mode = 0;     // 0 play once and hold, 1 loop
  // The frame numbers are signed, unlike the sprite number, so negative values can arrive and need
  // a check before they are used as an index.
  int16_t first_frame = 0;
  int16_t last_frame = 0;
  // Cells it covers besides its own, as offsets from its cell.
  std::array<int8_t, 20> extra_x{};
  // Belongs to extra_x by index: extra_x[2] and extra_y[2] together make one cell. The offsets are
  // signed, so a covered cell can lie on either side of the object's own.
  std::array<int8_t, 20> extra_y{};
  static constexpr auto Fields() {
    using M = SObjectEnters;
    // The two offset arrays are sent one behind the other and not in pairs: extra_x fills 37 to 56
    // and extra_y fills 57 to 76.
    return std::tuple{F("id", &M::id, 3),
                      Name("name", &M::name, 7),
                      F("x", &M::x, 26),
                      F("y", &M::y, 28),
                      F("sprite", &M::sprite, 30),
                      F("mode", &M::mode, 32),
                      F("first_frame", &M::first_frame, 33),
                      F("last_frame", &M::last_frame, 35),
                      F("extra_x", &M::extra_x, 37),
                      F("extra_y", &M::extra_y, 57)};
  }
  // How many extra cells are listed: up to the first index where both offsets are 0, at most 10.
  int ExtraCells() const {
    // Looks at the first ten of the twenty entries. A pair counts when at least one offset is not
    // 0, so (1,0), (0,1), (0,0), (2,0) gives 2: the zero pair ends the list and the entry behind
    // it is not counted.
    for (int i = 0; i < 10; ++i)
      if (extra_x[i] == 0 && extra_y[i] == 0) return i;
    return 10;
  }
};

struct SObjectLeaves : ServerMessage {
  static constexpr const char* kName = "object leaves";
  static constexpr std::array<uint8_t, 1> kCodes{48};
  uint8_t code = 48;
  uint32_t id = 0;
  static constexpr auto Fields() { return std::tuple{F("id", &SObjectLeaves::id, 3)}; }
};

// The same mode and frame numbers as in SObjectEnters, but directly behind the id, at 7, 8 and 10
// instead of 32, 33 and 35.
struct SObjectFrames : ServerMessage {
  static constexpr const char* kName = "object frames";
  static constexpr std::array<uint8_t, 1> kCodes{49};
  uint8_t code = 49;
  uint32_t id = 0;
  uint8_t mode = 0;
  int16_t first_frame = 0;
  int16_t last_frame = 0;
  static constexpr auto Fields() {
    return std::tuple{F("id", &SObjectFrames::id, 3), F("mode", &SObjectFrames::mode, 7),
                      F("first_frame", &SObjectFrames::first_frame, 8),
                      F("last_frame", &SObjectFrames::last_frame, 10)};
  }
};

struct SCharacterEffect : ServerMessage {
  static constexpr const char* kName = "character effect";
  static constexpr std::array<uint8_t, 1> kCodes{91};
  uint8_t code = 91;
  uint32_t id = 0;
  // Shifted by one like source_effect in SFlyingEffect: effect 6 is sent as 7.
  uint16_t effect = 0;  // effect number + 1
  uint8_t param = 0;
  uint32_t param2 = 0;
  static constexpr auto Fields() {
    // Fields are packed without padding: param is one byte at 9, so the four bytes of param2 begin
    // at 10. The order and alignment of the struct members play no part in this.
    return std::tuple{F("id", &SCharacterEffect::id, 3), F("effect", &SCharacterEffect::effect, 7),
                      F("param", &SCharacterEffect::param, 9),
                      F("param2", &SCharacterEffect::param2, 10)};
  }
};

// Byte 45 of the player's feature record: 0 free, 1 may neither walk nor hit, 2 walking paced.
struct SMovementState : ServerMessage {
  static constexpr const char* kName = "movement state";
  static constexpr std::array<uint8_t, 1> kCodes{92};
  uint8_t code = 92;
  uint32_t id = 0;  // acted on only when it is the player's
  // Carries a single feature byte instead of a whole record; in SFeatureChange the same byte would
  // stand at 7 + 45 = 52.
  uint8_t state = 0;
  static constexpr auto Fields() {
    return std::tuple{F("id", &SMovementState::id, 3), F("state", &SMovementState::state, 7)};
  }
};

// ---- World and sound ----

struct SHitPermission : ServerMessage {
  static constexpr const char* kName = "hit permission";
  static constexpr std::array<uint8_t, 1> kCodes{37};
  uint8_t code = 37;
  // The sense is reversed: 0 permits. As 0 is also the default and what a record cut short reads
  // as, a missing value permits hits.
  uint16_t forbidden = 0;  // 0 = hits allowed
  static constexpr auto Fields() {
    return std::tuple{F("forbidden", &SHitPermission::forbidden, 3)};
  }
};

struct SWeather : ServerMessage {
  static constexpr const char* kName = "weather";
  static constexpr std::array<uint8_t, 1> kCodes{38};
  uint8_t code = 38;
  uint32_t fall_speed = 0;
  uint32_t max_particles = 0;
  uint32_t lighten = 0;   // percent
  // A value of 500 stands for 500 * 10 ms, which is 5 seconds.
  uint32_t duration = 0;  // ticks of 10 ms
  uint8_t kind = 0;       // 0 rain, 1 snow
  static constexpr auto Fields() {
    // Four values of four bytes fill 3 to 18, which puts the single byte kind at 19.
    return std::tuple{F("fall_speed", &SWeather::fall_speed, 3),
                      F("max_particles", &SWeather::max_particles, 7),
                      F("lighten", &SWeather::lighten, 11), F("duration", &SWeather::duration, 15),
                      F("kind", &SWeather::kind, 19)};
  }
};

struct SScreenShake : ServerMessage {
  static constexpr const char* kName = "screen shake";
  static constexpr std::array<uint8_t, 1> kCodes{93};
  uint8_t code = 93;
  uint8_t shake = 0;      // 1 = shake
  uint32_t duration = 0;  // ticks
  static constexpr auto Fields() {
    // shake is one byte, so duration takes 4 to 7.
    return std::tuple{F("shake", &SScreenShake::shake, 3),
                      F("duration", &SScreenShake::duration, 4)};
  }
};

struct SMusic : ServerMessage {
  static constexpr const char* kName = "music";
  static constexpr std::array<uint8_t, 1> kCodes{39};
  uint8_t code = 39;
  // A record that ends before the text also gives an empty string, and so reads as an order to
  // stop.
  std::string file;  // under "wav\"; empty stops the music
  // The length stands at 5, as in SClosingNotice; bytes 3 and 4 belong to no field.
  static constexpr auto Fields() { return std::tuple{Word("file", &SMusic::file, 5)}; }
};

struct SSoundEffect : ServerMessage {
  static constexpr const char* kName = "sound effect";
  static constexpr std::array<uint8_t, 1> kCodes{41};
  uint8_t code = 41;
  // The field is 13 bytes wide. A name of eight characters with a dot and a three-letter ending
  // takes 12 of them.
  std::string wave;
  uint16_t x = 0;  // source cell: the stereo position against the player's x
  uint16_t y = 0;
  static constexpr auto Fields() {
    // wave fills 5 to 17 in full even when the name is shorter, so x can stand at the fixed offset
    // 18. Bytes 3 and 4 belong to no field.
    return std::tuple{Fixed("wave", &SSoundEffect::wave, 5, 13), F("x", &SSoundEffect::x, 18),
                      F("y", &SSoundEffect::y, 20)};
  }
};

// One text with its length at 3 and nothing else, the same shape as SEventText, SNoticeLine and
// SMapMarks; the code alone tells these messages apart.
struct SScreenCapture : ServerMessage {
  static constexpr const char* kName = "screen capture";
  static constexpr std::array<uint8_t, 1> kCodes{82};
  uint8_t code = 82;
  std::string text;  // stored with the capture
  static constexpr auto Fields() { return std::tuple{Word("text", &SScreenCapture::text, 3)}; }
};

// "name:x:y" entries separated by ",", at most 101.
struct SMapMarks : ServerMessage {
  static constexpr const char* kName = "map marks";
  static constexpr std::array<uint8_t, 1> kCodes{57};
  uint8_t code = 57;
  // Neither the number of entries nor their form is checked here, so code that splits the string
  // into a table of fixed size has to keep the limit itself.
  std::string marks;
  static constexpr auto Fields() { return std::tuple{Word("marks", &SMapMarks::marks, 3)}; }
};

// ---- Texts ----

// The text may hold several lines separated by CR.
struct SChatLine : ServerMessage {
  static constexpr const char* kName = "chat line";
  static constexpr std::array<uint8_t, 1> kCodes{4};
  uint8_t code = 4;
  uint16_t colour = 0;
  uint16_t background = 0;  // 16912 marks a notice line
  // The CR characters are still in the string; cutting it into lines is left to the code that
  // shows it.
  std::string text;
  static constexpr auto Fields() {
    // Two values of two bytes stand before the text, so its length is at 3 + 2 + 2 = 7.
    return std::tuple{F("colour", &SChatLine::colour, 3),
                      F("background", &SChatLine::background, 5),
                      Word("text", &SChatLine::text, 7)};
  }
};

// A struct of one string: whatever structure the text has is left to its user.
struct SEventText : ServerMessage {
  static constexpr const char* kName = "event text";
  static constexpr std::array<uint8_t, 1> kCodes{26};
  uint8_t code = 26;
  std::string text;
  static constexpr auto Fields() { return std::tuple{Word("text", &SEventText::text, 3)}; }
};

// The first word of the text carries the line's style mark.
struct SAddressedChat : ServerMessage {
  static constexpr const char* kName = "addressed chat line";
  static constexpr std::array<uint8_t, 1> kCodes{83};
  uint8_t code = 83;
  std::string name;
  // The style mark is not split off here, so the string holds the mark and the words behind it.
  std::string text;
  static constexpr auto Fields() {
    // name fills 3 to 21, which puts the text's length at 22.
    return std::tuple{Name("name", &SAddressedChat::name, 3),
                      Word("text", &SAddressedChat::text, 22)};
  }
};

struct SNoticeLine : ServerMessage {
  static constexpr const char* kName = "notice line";
  static constexpr std::array<uint8_t, 1> kCodes{84};
  uint8_t code = 84;
  std::string text;
  static constexpr auto Fields() { return std::tuple{Word("text", &SNoticeLine::text, 3)}; }
};

// ---- Player state ----

// Values shown as decimals are in hundredths.
struct SVitals : ServerMessage {
  // A value in hundredths such as 2534 stands for 25.34, so a two-byte field of that sort reaches
  // 655.35 at most.
  static constexpr const char* kName = "vitals";
  static constexpr std::array<uint8_t, 1> kCodes{5};
  uint8_t code = 5;
  uint16_t age = 0;
  uint32_t energy = 0;
  // The maxima can be 0, for instance in a record cut short, and nothing here keeps a current
  // value below its maximum. Code that works out a proportion has to handle both cases.
  uint32_t energy_max = 0;
  uint16_t inner_power = 0;
  uint16_t inner_power_max = 0;
  uint16_t outer_power = 0;
  uint16_t outer_power_max = 0;
  uint16_t magic = 0;
  uint16_t magic_max = 0;
  uint16_t life = 0;
  uint16_t life_max = 0;
  static constexpr auto Fields() {
    using M = SVitals;
    // age takes two bytes, the energy pair four bytes each at 5 and 9, and the rest two each from
    // 13 on. Narrowing energy to match the others would shift everything after it.
    return std::tuple{F("age", &M::age, 3),
                      F("energy", &M::energy, 5),
                      F("energy_max", &M::energy_max, 9),
                      F("inner_power", &M::inner_power, 13),
                      F("inner_power_max", &M::inner_power_max, 15),
                      F("outer_power", &M::outer_power, 17),
                      F("outer_power_max", &M::outer_power_max, 19),
                      F("magic", &M::magic, 21),
                      F("magic_max", &M::magic_max, 23),
                      F("life", &M::life, 25),
                      F("life_max", &M::life_max, 27)};
  }
};

// Brings the current value without a maximum, so a receiver that shows both must keep life_max
// from an earlier SVitals.
struct SLife : ServerMessage {
  static constexpr const char* kName = "life";
  static constexpr std::array<uint8_t, 1> kCodes{25};
  uint8_t code = 25;
  uint16_t life = 0;
  static constexpr auto Fields() { return std::tuple{F("life", &SLife::life, 3)}; }
};

// All in hundredths; bytes 7, 8, 15, 16 and 25..30 are not used.
struct SCharacterValues : ServerMessage {
  static constexpr const char* kName = "character values";
  static constexpr std::array<uint8_t, 1> kCodes{23};
  uint8_t code = 23;
  // Being hundredths, 150 here stands for 1.50.
  uint16_t light = 0;
  uint16_t dark = 0;
  uint16_t talent = 0;
  uint16_t good = 0;
  uint16_t bad = 0;
  uint16_t adaptability = 0;
  uint16_t revival = 0;
  uint16_t immunity = 0;
  uint16_t virtue = 0;
  uint16_t head = 0;
  uint16_t arm = 0;
  uint16_t leg = 0;
  static constexpr auto Fields() {
    using M = SCharacterValues;
    // The gaps belong to the format: dark at 5 is followed by talent at 9, and virtue at 23 by
    // head at 31. Closing one would make the later fields read the wrong bytes.
    return std::tuple{F("light", &M::light, 3),      F("dark", &M::dark, 5),
                      F("talent", &M::talent, 9),    F("good", &M::good, 11),
                      F("bad", &M::bad, 13),         F("adaptability", &M::adaptability, 17),
                      F("revival", &M::revival, 19), F("immunity", &M::immunity, 21),
                      F("virtue", &M::virtue, 23),   F("head", &M::head, 31),
                      F("arm", &M::arm, 33),         F("leg", &M::leg, 35)};
  }
};

// Thirteen two-byte values stand without a gap from 3 to 28. Counted from 0, field n is at 3 + 2n:
// body_armour is number 9 and stands at 21.
struct SCharacterDetails : ServerMessage {
  static constexpr const char* kName = "character details";
  static constexpr std::array<uint8_t, 1> kCodes{96};
  uint8_t code = 96;
  uint16_t attack_speed = 0;
  uint16_t avoidance = 0;
  uint16_t recovery = 0;
  uint16_t accuracy = 0;
  uint16_t keep_recovery = 0;
  uint16_t body_damage = 0;
  uint16_t head_damage = 0;
  uint16_t arm_damage = 0;
  uint16_t leg_damage = 0;
  // Armour follows the same order of body, head, arm and leg as damage, so the armour of a part
  // stands eight bytes behind its damage: 13 and 21 for the body, 19 and 27 for the leg.
  uint16_t body_armour = 0;
  uint16_t head_armour = 0;
  uint16_t arm_armour = 0;
  uint16_t leg_armour = 0;
  static constexpr auto Fields() {
    using M = SCharacterDetails;
    return std::tuple{F("attack_speed", &M::attack_speed, 3),
                      F("avoidance", &M::avoidance, 5),
                      F("recovery", &M::recovery, 7),
                      F("accuracy", &M::accuracy, 9),
                      F("keep_recovery", &M::keep_recovery, 11),
                      F("body_damage", &M::body_damage, 13),
                      F("head_damage", &M::head_damage, 15),
                      F("arm_damage", &M::arm_damage, 17),
                      F("leg_damage", &M::leg_damage, 19),
                      F("body_armour", &M::body_armour, 21),
                      F("head_armour", &M::head_armour, 23),
                      F("arm_armour", &M::arm_armour, 25),
                      F("leg_armour", &M::leg_armour, 27)};
  }
};

struct SInventorySlot : ServerMessage {
  static constexpr const char* kName = "inventory slot";
  static constexpr std::array<uint8_t, 1> kCodes{6};
  uint8_t code = 6;
  // The range is not checked here, so test it before using it as an index.
  uint8_t slot = 0;
  std::string name;  // empty clears the slot
  // Four bytes here but two in SStorageSlot. That is why colour and image stand at 27 and 28 in
  // this message and at 25 and 26 in that one.
  uint32_t count = 0;
  uint8_t colour = 0;
  int16_t image = 0;
  uint32_t text_colour = 0;
  static constexpr auto Fields() {
    // name fills 4 to 22 even when it is empty, so the fields behind it keep their offsets in a
    // message that clears the slot.
    return std::tuple{
        F("slot", &SInventorySlot::slot, 3),    Name("name", &SInventorySlot::name, 4),
        F("count", &SInventorySlot::count, 23), F("colour", &SInventorySlot::colour, 27),
        F("image", &SInventorySlot::image, 28), F("text_colour", &SInventorySlot::text_colour, 30)};
  }
};

// Magic slot on page 0, 1, 2, 3, 4 (codes 7, 34, 61, 76, 86).
struct SMagicSlot : ServerMessage {
  static constexpr const char* kName = "magic slot";
  // The page is not a field of the message: the position of the code in this list gives it. Code
  // 61 is at index 2 and so means page 2; the order must therefore be kept.
  static constexpr std::array<uint8_t, 5> kCodes{7, 34, 61, 76, 86};
  // A struct filled by hand addresses page 0 unless its code is changed.
  uint8_t code = 7;
  uint8_t slot = 0;
  uint16_t image = 0;
  std::string name;
  // A level of 250 stands for 2.50.
  uint16_t level = 0;  // hundredths; 0 = not shown
  static constexpr auto Fields() {
    // image comes before the name here, so the name starts at 6 and not at 4 as in SInventorySlot.
    return std::tuple{F("slot", &SMagicSlot::slot, 3), F("image", &SMagicSlot::image, 4),
                      Name("name", &SMagicSlot::name, 6), F("level", &SMagicSlot::level, 25)};
  }
};

struct SAttributeText : ServerMessage {
  static constexpr const char* kName = "attribute text";
  static constexpr std::array<uint8_t, 1> kCodes{8};
  uint8_t code = 8;
  uint8_t index = 0;
  std::string text;
  static constexpr auto Fields() {
    // The text has no length in front and reaches to the end of the message, as in SRename, so it
    // has to stay the last field.
    return std::tuple{F("index", &SAttributeText::index, 3),
                      ZText("text", &SAttributeText::text, 4)};
  }
};

struct SMagicPoints : ServerMessage {
  static constexpr const char* kName = "magic points";
  static constexpr std::array<uint8_t, 1> kCodes{87};
  uint8_t code = 87;
  int32_t points = 0;
  // points stands at 7, which leaves bytes 3 to 6 to no field.
  static constexpr auto Fields() { return std::tuple{F("points", &SMagicPoints::points, 7)}; }
};

// The slot number held by each of the eight shortcuts.
struct SShortcutSlots : ServerMessage {
  static constexpr const char* kName = "shortcut slots";
  static constexpr std::array<uint8_t, 1> kCodes{59};
  uint8_t code = 59;
  // The index is the shortcut and the value is the slot: slots[2] = 5 puts slot 5 on the third
  // shortcut. In a record cut short the missing entries read as 0, which cannot be told from slot
  // number 0.
  std::array<uint8_t, 8> slots{};
  static constexpr auto Fields() { return std::tuple{F("slots", &SShortcutSlots::slots, 3)}; }
};

// Four names separated by ",".
struct SShortcutNames : ServerMessage {
  static constexpr const char* kName = "shortcut names";
  static constexpr std::array<uint8_t, 1> kCodes{32};
  uint8_t code = 32;
  // Held unsplit, so a name that itself contained a "," would be taken for two.
  std::string names;
  static constexpr auto Fields() { return std::tuple{Word("names", &SShortcutNames::names, 3)}; }
};

struct SEnergyLabel : ServerMessage {
  static constexpr const char* kName = "energy label";
  static constexpr std::array<uint8_t, 1> kCodes{62};
  uint8_t code = 62;
  std::string label;
  // Stands at 22, directly behind the 19 bytes of label. A record that ends there reads as 0 and
  // so gets the default level.
  int16_t level = 0;  // 0 = default level
  static constexpr auto Fields() {
    return std::tuple{Name("label", &SEnergyLabel::label, 3), F("level", &SEnergyLabel::level, 22)};
  }
};

// ---- Windows ----

// Code 50 has two layouts, told apart by the window identifier at 3. This one opens storage
// (7), the storage list (8: up to eight lines separated by CR), a message box (9) and the
// martial-art creation window (14, which has no more fields: the record ends after the
// identifier). Duel lists (20, 21, 22) use SOpenDuelList.
struct SOpenWindow : ServerMessage {
  static constexpr const char* kName = "open window";
  static constexpr std::array<uint8_t, 1> kCodes{50};
  uint8_t code = 50;
  // Byte 3 has the same meaning in both layouts of code 50, so it can be read before the layout is
  // known, as DescribeOpenWindow does.
  uint8_t window = 0;
  uint8_t key = 0;
  std::string caption;
  std::string text;
  static constexpr auto Fields() {
    // Byte 4 is the key here and the sub-command in SOpenDuelList, and offset 5 starts the caption
    // here and a text length there. Reading with the wrong layout would take characters of the
    // caption for a length.
    return std::tuple{F("window", &SOpenWindow::window, 3), F("key", &SOpenWindow::key, 4),
                      Name("caption", &SOpenWindow::caption, 5),
                      Word("text", &SOpenWindow::text, 24)};
  }
  // For window 14 the record stops after byte 3: four bytes in all, with 2 in the length field.
  // Values in key, caption and text are dropped here without notice, which is why Parse refuses
  // them beforehand.
  static size_t WriteEnd(const SOpenWindow& m, size_t end) { return m.window == 14 ? 4 : end; }
  // Both ends belong to the range: 20 and 22 are duel lists, 19 and 23 are not. Values with no
  // known window also fall to SOpenWindow. Describing and parsing share this test, so they choose
  // the same layout.
  static bool IsDuelList(uint8_t window) { return window >= 20 && window <= 22; }
};

// Code 50 for a duel list (20, 21, 22). Sub-command 0 fills the list from ","-separated
// entries, 1 adds a line, 2 deletes the first line whose part before ":" matches, 3 replaces it.
struct SOpenDuelList : ServerMessage {
  static constexpr const char* kName = "open duel list";
  // The same code as SOpenWindow. This type is therefore kept out of AllServerMessages, where it
  // would add a second row for 50, and Find returns one row per code.
  static constexpr std::array<uint8_t, 1> kCodes{50};
  uint8_t code = 50;
  // Starts at 20 and not at 0, because a record with window 0 would be read back with the other
  // layout.
  uint8_t window = 20;
  uint8_t command = 0;
  // What it holds depends on command. With the lines "5:a", "7:b", "7:c" and the text "7:x",
  // command 2 removes "7:b" and leaves "7:c", while command 3 puts "7:x" in its place.
  std::string text;
  static constexpr auto Fields() {
    return std::tuple{F("window", &SOpenDuelList::window, 3),
                      F("command", &SOpenDuelList::command, 4),
                      Word("text", &SOpenDuelList::text, 5)};
  }
};

struct SCloseWindow : ServerMessage {
  static constexpr const char* kName = "close window";
  static constexpr std::array<uint8_t, 1> kCodes{55};
  uint8_t code = 55;
  // One message closes what either layout of code 50 opened, so the identifiers come from both.
  uint8_t window = 0;  // 7, 8, 9, 14, 20, 21, 22
  static constexpr auto Fields() { return std::tuple{F("window", &SCloseWindow::window, 3)}; }
};

struct SStorageSlot : ServerMessage {
  static constexpr const char* kName = "storage slot";
  static constexpr std::array<uint8_t, 1> kCodes{51};
  uint8_t code = 51;
  // The byte can also hold 40 to 255, and nothing here rejects them; check the range before using
  // it as an index.
  uint8_t slot = 0;  // 0..39
  std::string name;  // empty clears the slot
  // Two bytes, so 65535 at most: a count taken from SInventorySlot, which has four bytes, may not
  // fit.
  uint16_t count = 0;
  uint8_t colour = 0;
  int16_t image = 0;
  static constexpr auto Fields() {
    return std::tuple{F("slot", &SStorageSlot::slot, 3), Name("name", &SStorageSlot::name, 4),
                      F("count", &SStorageSlot::count, 23), F("colour", &SStorageSlot::colour, 25),
                      F("image", &SStorageSlot::image, 26)};
  }
};

// The label, then the choices, separated by ",".
struct SSearchWindow : ServerMessage {
  static constexpr const char* kName = "search window";
  static constexpr std::array<uint8_t, 1> kCodes{42};
  uint8_t code = 42;
  uint32_t kind = 0;
  // The first part is the label: "Find,a,b" gives the label "Find" and the choices "a" and "b".
  std::string text;
  static constexpr auto Fields() {
    // kind is four bytes wide, 3 to 6, so the text's length stands at 7.
    return std::tuple{F("kind", &SSearchWindow::kind, 3), Word("text", &SSearchWindow::text, 7)};
  }
};

// The code is the whole message. The empty tuple is still needed, because BlankSecrets calls
// Fields() on each listed type; here it finds nothing to blank and returns false.
struct SCloseExchange : ServerMessage {
  static constexpr const char* kName = "close exchange";
  static constexpr std::array<uint8_t, 1> kCodes{43};
  uint8_t code = 43;
  static constexpr auto Fields() { return std::tuple{}; }
};

// text: source name, destination name and the eight item texts, separated by ",".
struct SExchangeContents : ServerMessage {
  static constexpr const char* kName = "exchange contents";
  static constexpr std::array<uint8_t, 1> kCodes{44};
  uint8_t code = 44;
  // Entry i of images and colours belongs with item text i. In text the two names come first, so
  // counted from 0 that item is part i + 2.
  std::array<int16_t, 8> images{};
  std::array<uint8_t, 8> colours{};
  uint8_t source_confirmed = 0;
  uint8_t destination_confirmed = 0;
  std::string text;
  static constexpr auto Fields() {
    using M = SExchangeContents;
    // images takes 16 bytes, 3 to 18, and colours eight, 19 to 26. The two flags follow at 27 and
    // 28, and the text's length at 29.
    return std::tuple{F("images", &M::images, 3), F("colours", &M::colours, 19),
                      F("source_confirmed", &M::source_confirmed, 27),
                      F("destination_confirmed", &M::destination_confirmed, 28),
                      Word("text", &M::text, 29)};
  }
};

// id, first, second and kept come back in the quantity answer.
struct SQuantityQuestion : ServerMessage {
  static constexpr const char* kName = "quantity question";
  static constexpr std::array<uint8_t, 1> kCodes{45};
  uint8_t code = 45;
  // The receiver has to keep this value and the three below it unchanged until it answers,
  // including the sign of first and second.
  uint32_t id = 0;
  int16_t first = 0;
  int16_t second = 0;
  uint32_t kept = 0;
  uint32_t maximum = 0;
  std::string caption;
  static constexpr auto Fields() {
    using M = SQuantityQuestion;
    // Widths of 4, 2, 2, 4 and 4 bytes from 3 on add up to 16, which puts the caption's length at
    // 19.
    return std::tuple{
        F("id", &M::id, 3),      F("first", &M::first, 7),      F("second", &M::second, 9),
        F("kept", &M::kept, 11), F("maximum", &M::maximum, 15), Word("caption", &M::caption, 19)};
  }
};

struct SPasswordWindow : ServerMessage {
  static constexpr const char* kName = "password window";
  static constexpr std::array<uint8_t, 1> kCodes{60};
  uint8_t code = 60;
  // The default 0, also read from a record cut short, lies outside the range, so a missing kind
  // can be told from a real one.
  uint8_t kind = 0;  // 1..4
  static constexpr auto Fields() { return std::tuple{F("kind", &SPasswordWindow::kind, 3)}; }
};

// A help file by name, or, when the name is empty, the page markup itself.
struct SHelp : ServerMessage {
  static constexpr const char* kName = "help";
  static constexpr std::array<uint8_t, 1> kCodes{63};
  uint8_t code = 63;
  // Test this one first, since page counts when it is empty. The field is 19 bytes wide, which
  // limits the file name but not the markup.
  std::string file;
  std::string page;
  static constexpr auto Fields() {
    return std::tuple{Name("file", &SHelp::file, 3), Word("page", &SHelp::page, 22)};
  }
};

struct SMerchantTalk : ServerMessage {
  static constexpr const char* kName = "merchant talk";
  static constexpr std::array<uint8_t, 1> kCodes{65};
  uint8_t code = 65;
  std::string text;
  // The length stands at 22, so the 19 bytes from 3 to 21, where SHelp and SAddressedChat have a
  // name, belong to no field.
  static constexpr auto Fields() { return std::tuple{Word("text", &SMerchantTalk::text, 22)}; }
};

struct SMerchantWindow : ServerMessage {
  static constexpr const char* kName = "merchant window";
  static constexpr std::array<uint8_t, 1> kCodes{66};
  uint8_t code = 66;
  uint8_t mode = 0;
  std::string title;
  // portrait is an index into this library, so neither of the two is of use without the other.
  std::string portrait_library;
  uint32_t portrait = 0;  // image in the library
  std::string text;
  static constexpr auto Fields() {
    using M = SMerchantWindow;
    // The single byte mode moves the names to 4 and 23; portrait takes 42 to 45 and the text's
    // length follows at 46.
    return std::tuple{F("mode", &M::mode, 3), Name("title", &M::title, 4),
                      Name("portrait_library", &M::portrait_library, 23),
                      F("portrait", &M::portrait, 42), Word("text", &M::text, 46)};
  }
};

// Goods: entries separated by ",", fields by ":".
struct SMerchantPrices : ServerMessage {
  static constexpr const char* kName = "merchant prices";
  static constexpr std::array<uint8_t, 1> kCodes{67};
  uint8_t code = 67;
  int32_t price = 0;
  // Split at "," first and then each entry at ":". "a:1,b:2" gives two entries of two fields, and
  // neither character can be part of a field.
  std::string goods;
  static constexpr auto Fields() {
    return std::tuple{F("price", &SMerchantPrices::price, 3),
                      Word("goods", &SMerchantPrices::goods, 7)};
  }
};

struct SMerchantOnScreen : ServerMessage {
  static constexpr const char* kName = "merchant on screen";
  static constexpr std::array<uint8_t, 1> kCodes{80};
  uint8_t code = 80;
  uint32_t id = 0;  // the merchant character
  std::string text;
  static constexpr auto Fields() {
    // The length follows the id directly at 7. SCharacterSays has the same two fields but its text
    // at 8, so one layout cannot stand in for the other.
    return std::tuple{F("id", &SMerchantOnScreen::id, 3),
                      Word("text", &SMerchantOnScreen::text, 7)};
  }
};

struct SSkillWindow : ServerMessage {
  static constexpr const char* kName = "skill window";
  static constexpr std::array<uint8_t, 1> kCodes{68};
  uint8_t code = 68;
  // Two digits are used, so 7 gives "m07.qln" and 12 gives "m12.qln".
  uint8_t tool = 0;  // library "m<tens><units>.qln"
  std::string trade;
  std::string grade;
  std::string hint;
  static constexpr auto Fields() {
    // hint has no length in front and reaches to the end of the message, so it must stay behind
    // the two names, which end at 41.
    return std::tuple{F("tool", &SSkillWindow::tool, 3), Name("trade", &SSkillWindow::trade, 4),
                      Name("grade", &SSkillWindow::grade, 23),
                      ZText("hint", &SSkillWindow::hint, 42)};
  }
};

struct SManufactureStarts : ServerMessage {
  static constexpr const char* kName = "manufacture starts";
  static constexpr std::array<uint8_t, 1> kCodes{69};
  uint8_t code = 69;
  std::string first_sound;
  std::string second_sound;
  std::string text;
  static constexpr auto Fields() {
    // The first name starts at 4, as byte 3 belongs to no field. The names take 4 to 22 and 23 to
    // 41, and the text's length stands at 42.
    return std::tuple{Name("first_sound", &SManufactureStarts::first_sound, 4),
                      Name("second_sound", &SManufactureStarts::second_sound, 23),
                      Word("text", &SManufactureStarts::text, 42)};
  }
};

struct SMaterialSlot : ServerMessage {
  static constexpr const char* kName = "material slot";
  static constexpr std::array<uint8_t, 1> kCodes{70};
  uint8_t code = 70;
  // Five slots; larger values fit in the byte and are not rejected here.
  uint8_t slot = 0;  // 0..4
  std::string name;
  uint32_t count = 0;
  uint8_t colour = 0;
  // Unsigned here but signed in SInventorySlot at the same offset: two bytes of 255 read as 65535
  // in this message and as -1 in that one.
  uint16_t image = 0;
  static constexpr auto Fields() {
    // Matches SInventorySlot up to image, which is the last field here; there is no text_colour.
    return std::tuple{F("slot", &SMaterialSlot::slot, 3), Name("name", &SMaterialSlot::name, 4),
                      F("count", &SMaterialSlot::count, 23),
                      F("colour", &SMaterialSlot::colour, 27),
                      F("image", &SMaterialSlot::image, 28)};
  }
};

// Description lines are separated by "<br>".
struct SItemDetails : ServerMessage {
  static constexpr const char* kName = "item details";
  static constexpr std::array<uint8_t, 1> kCodes{73};
  uint8_t code = 73;
  std::string name;
  uint8_t grade = 0;  // 0 = none
  int16_t image = 0;
  uint8_t colour = 0;
  // Signed, so a negative price can arrive; like 0 it is not shown.
  int32_t price = 0;  // shown when above 0
  std::string description;
  static constexpr auto Fields() {
    using M = SItemDetails;
    // name states its width of 19, the same as a Name text has, and ends at 21. The four fixed
    // fields behind it take 22 to 29, so the description's length stands at 30.
    return std::tuple{Fixed("name", &M::name, 3, 19), F("grade", &M::grade, 22),
                      F("image", &M::image, 23),      F("colour", &M::colour, 25),
                      F("price", &M::price, 26),      Word("description", &M::description, 30)};
  }
};

// Best magic window: 88 attack values, 89 defence values. values: four, separated by ",".
struct SBestMagicWindow : ServerMessage {
  static constexpr const char* kName = "best magic window";
  // The code is the one mark that tells attack from defence, so it has to be kept together with
  // values.
  static constexpr std::array<uint8_t, 2> kCodes{88, 89};
  uint8_t code = 88;
  uint8_t key = 0;
  std::string name;
  uint16_t image = 0;
  // A value of 1050 stands for 10.50.
  uint16_t training = 0;  // hundredths
  // Five numbers of two bytes take 27 to 36, which puts the length of values at 37.
  std::array<uint16_t, 5> costs{};
  std::string values;
  static constexpr auto Fields() {
    using M = SBestMagicWindow;
    return std::tuple{F("key", &M::key, 3),      Name("name", &M::name, 4),
                      F("image", &M::image, 23), F("training", &M::training, 25),
                      F("costs", &M::costs, 27), Word("values", &M::values, 37)};
  }
};

// values: ten, separated by ",".
struct SSpecialMagicWindow : ServerMessage {
  static constexpr const char* kName = "special magic window";
  static constexpr std::array<uint8_t, 1> kCodes{90};
  uint8_t code = 90;
  uint8_t key = 0;
  std::string name;
  uint16_t image = 0;
  // Four bytes, where SBestMagicWindow has its two-byte training at the same offset. No costs
  // follow, so values starts at 29 here.
  uint32_t points_needed = 0;  // 0 = cannot rise
  std::string values;
  static constexpr auto Fields() {
    using M = SSpecialMagicWindow;
    return std::tuple{F("key", &M::key, 3), Name("name", &M::name, 4), F("image", &M::image, 23),
                      F("points_needed", &M::points_needed, 25), Word("values", &M::values, 29)};
  }
};

// Like SCloseExchange, this message is its code and nothing more.
struct SEventInputWindow : ServerMessage {
  static constexpr const char* kName = "event input window";
  static constexpr std::array<uint8_t, 1> kCodes{94};
  uint8_t code = 94;
  static constexpr auto Fields() { return std::tuple{}; }
};

// ---- Duel ----

struct SDuelPanel : ServerMessage {
  static constexpr const char* kName = "duel panel";
  static constexpr std::array<uint8_t, 1> kCodes{53};
  uint8_t code = 53;
  uint8_t bouts = 0;
  std::string left_name;
  uint8_t left_wins = 0;
  uint8_t left_health = 0;  // percent
  std::string right_name;
  uint8_t right_wins = 0;
  uint8_t right_health = 0;
  static constexpr auto Fields() {
    using M = SDuelPanel;
    // Two equal blocks of 62 bytes: 60 for the name, one for the wins, one for the health. The
    // left one runs from 4 to 65 and the right one from 66 to 127, so a right-hand offset is the
    // left-hand one plus 62.
    return std::tuple{F("bouts", &M::bouts, 3),
                      Fixed("left_name", &M::left_name, 4, 60),
                      F("left_wins", &M::left_wins, 64),
                      F("left_health", &M::left_health, 65),
                      Fixed("right_name", &M::right_name, 66, 60),
                      F("right_wins", &M::right_wins, 126),
                      F("right_health", &M::right_health, 127)};
  }
};

// 54 shown in the middle, 58 in the top-left corner. A "," splits the text into two lines.
struct SDuelMessage : ServerMessage {
  static constexpr const char* kName = "duel message";
  static constexpr std::array<uint8_t, 2> kCodes{54, 58};
  uint8_t code = 54;
  // "Round 1,Start" is shown as "Round 1" above "Start"; without a "," there is one line.
  std::string text;
  // The length stands at 5; bytes 3 and 4 belong to no field.
  static constexpr auto Fields() { return std::tuple{Word("text", &SDuelMessage::text, 5)}; }
};

// Shown as three lines: second, third, first.
struct SDuelResult : ServerMessage {
  static constexpr const char* kName = "duel result";
  static constexpr std::array<uint8_t, 1> kCodes{95};
  uint8_t code = 95;
  // Sent first but shown last, and with 19 bytes the narrowest of the three.
  std::string first;
  std::string second;
  std::string third;
  static constexpr auto Fields() {
    // A Short text is a count byte and a block of fixed width. second has its count at 22 and its
    // text at 23 to 82, so third starts at 83 and ends at 143. The full width is kept for a
    // shorter text, which gives third its fixed offset.
    return std::tuple{Name("first", &SDuelResult::first, 3),
                      Short("second", &SDuelResult::second, 22, 60),
                      Short("third", &SDuelResult::third, 83, 60)};
  }
};

// ---- Checks ----

struct SStatusQuestion : ServerMessage {
  static constexpr const char* kName = "status question";
  static constexpr std::array<uint8_t, 1> kCodes{52};
  uint8_t code = 52;
  // The default 0 is neither question, so a sender must set it.
  uint8_t question = 0;  // 1 map files present, 2 millisecond clock
  static constexpr auto Fields() {
    return std::tuple{F("question", &SStatusQuestion::question, 3)};
  }
};

struct SChallenge : ServerMessage {
  static constexpr const char* kName = "challenge";
  static constexpr std::array<uint8_t, 1> kCodes{56};
  uint8_t code = 56;
  uint32_t first = 0;
  uint32_t second = 0;
  std::array<uint8_t, 16> block{};
  static constexpr auto Fields() {
    // Two four-byte numbers take 3 to 10 and block takes the 16 bytes from 11 to 26, which makes a
    // full record 27 bytes long.
    return std::tuple{F("first", &SChallenge::first, 3), F("second", &SChallenge::second, 7),
                      F("block", &SChallenge::block, 11)};
  }
};

// Every server message type with its own code, each once (the registry walks this list).
using AllServerMessages = std::tuple<
    SShowWindow, SStatusText, SCharacterList, SClosingNotice, SMoveServer, SLogOnAccepted,
    SVersionCheck, SEnterMap, SCharacterEnters, SCharacterLeaves, SCharacterSays, SCharacterWalks,
    SCharacterPlaced, SFeatureChange, SCharacterAction, SHealthBar, SItemEnters, SItemLeaves,
    SFlyingEffect, SSpeechBubble, SRename, SObjectEnters, SObjectLeaves, SObjectFrames,
    SCharacterEffect, SMovementState, SHitPermission, SWeather, SScreenShake, SMusic, SSoundEffect,
    SScreenCapture, SMapMarks, SChatLine, SEventText, SAddressedChat, SNoticeLine, SVitals, SLife,
    SCharacterValues, SCharacterDetails, SInventorySlot, SMagicSlot, SAttributeText, SMagicPoints,
    SShortcutSlots, SShortcutNames, SEnergyLabel, SOpenWindow, SCloseWindow, SStorageSlot,
    SSearchWindow, SCloseExchange, SExchangeContents, SQuantityQuestion, SPasswordWindow, SHelp,
    SMerchantTalk, SMerchantWindow, SMerchantPrices, SMerchantOnScreen, SSkillWindow,
    SManufactureStarts, SMaterialSlot, SItemDetails, SBestMagicWindow, SSpecialMagicWindow,
    SEventInputWindow, SDuelPanel, SDuelMessage, SDuelResult, SStatusQuestion, SChallenge>;

// Second layouts of a code already listed above (told apart by a field of the message).
using OtherServerLayouts = std::tuple<SOpenDuelList>;

}  // namespace net
