// What the bottom bar of a client talks to: the chat channels its filters tell apart (shouts
// "!", village lines "#", group lines "%"), notices, the four magics in use and the flash of the
// first one on each accepted hit, screen captures (Print Screen) and the function keys F2..F4.
#pragma once

#include <array>
#include <string>

#include "world_state.h"

namespace devserver {

// A shout ("[name] words") reaches every player on every map in this colour (15-bit: orange).
constexpr uint16_t kShoutColour = (31 << 10) | (20 << 5) | 8;
// A village line ("<name> words") in this colour (light green).
constexpr uint16_t kVillageColour = (12 << 10) | (31 << 5) | 12;
// Notices as chat lines: white text on the background that marks a notice for the client.
constexpr uint16_t kNoticeColour = 0x7FFF;
constexpr uint16_t kNoticeBackground = 16912;
// Captures answered at most this often for one player.
constexpr int kCaptureIntervalMs = 1000;
// The function keys the client sends (message 19).
constexpr int kKeyF2 = 113, kKeyF3 = 114, kKeyF4 = 115;
// The bow a character plays for F4, as the client starts it for its own character.
constexpr uint16_t kBowAction = 5;

// The four magics in use (UTF-8), the first the one that flashes on a hit.
extern const std::array<const char*, 4> kMagicsInUse;

// A chat line whose first character is a channel mark ("!", "#", "%") is carried out here and
// true returned; false for any other line. Empty words after a mark send nothing.
bool ChannelLine(WorldState& w, Being& p, const std::string& text);
// A notice for every player: the notice line (84) and a chat line (4) marked as a notice.
void Notice(WorldState& w, const std::string& text);
// What a player is told once on entering the world: the welcome notice and the magics in use.
void Welcome(Being& p);
// The player's hit was accepted: the first magic in use flashes on its bottom bar (26).
void MagicUsed(Being& p);
// Print Screen (message 50): the capture text (82), at most once a second. Returns why a
// request was ignored, for the log, the first time only ("" otherwise).
std::string CaptureKey(WorldState& w, Being& p);
// F2 (where am I), F3 (who plays), F4 (a bow for those in view). Returns why a key was
// refused ("" when taken).
std::string FunctionKey(WorldState& w, Being& p, int key);

}  // namespace devserver
