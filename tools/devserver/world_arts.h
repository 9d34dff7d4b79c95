// Martial arts and the character sheet: the magics on a player's attribute-window pages, the
// best magics whose five points a player raises with magic points, the special magic raised as
// a whole, the character values the character window shows (96) and the energy its vitals
// carry, and the group magics a village's leader designs at the elder.
#pragma once

#include <span>
#include <string>

#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// Magic points a new character has.
constexpr int kStartPoints = 3;
// The best magics' and the special magic's keys (the window's key, sent back with message 53).
constexpr uint8_t kBestAttackKey = 1;   // "일섬", best-magic page slot 0, window 88
constexpr uint8_t kSpecialKey = 2;      // "태산압정", special page slot 0, window 90
constexpr uint8_t kBestDefenceKey = 3;  // "철벽", best-magic page slot 1, window 89
// A best magic's point value stops rising here.
constexpr int kMostPointValue = 999;
// The special magic's last level; its raise cost is level + 2 below it.
constexpr int kSpecialTop = 10;
// The elder's place on South and the chat command that does what a double click on it does.
constexpr int kElderX = 104, kElderY = 96;
inline constexpr const char* kGroupMagicCommand = "/문파무공";

// Reads the names a new magic may not take ("ect\Cdata.sdb") and the groups' leaders and magics
// from the store; places the elder.
void LoadArts(WorldState& w);
// Everything the attribute and character windows show, as a player enters: magic pages, magic
// points, character values (96).
void SendArts(WorldState& w, Being& p);
// The thirteen character values (96), from level and what is worn.
void SendCharacterDetails(Being& p);
// The player grew stronger: its level (energy, age, values) rises, one magic point more.
void GainLevel(Being& p);
// The energy label (62): the title of the character's energy rank and the rank's number (1..13,
// rising with the level); sent on entering and whenever the level changes.
void SendEnergy(Being& p);
// The rank title (UTF-8) and number for an energy in hundredths; ("", 0) below the first rank.
std::pair<const char*, int> EnergyRank(int64_t energy);
// Message 42 (or 20, 21) on a magic page: the best or special magic's window.
void MagicPagePointer(WorldState& w, Being& p, const net::CPointer& click);
// Message 53. "" when taken, else the reason (also told to the player when it is a rule).
std::string PointUp(WorldState& w, Being& p, uint8_t key, uint8_t button);
// A double click on the elder, or the command: the group magic creation window for a leader.
void AskElder(WorldState& w, Being& p);
// Message 35, with its bytes (the two unused values are checked there). "" when made, else
// the rule that was broken (also told to the player).
std::string CreateGroupMagic(WorldState& w, Being& p, const net::CMartialArtCreation& m,
                             std::span<const uint8_t> bytes);
// Message 30 for window 14: the creation window was closed.
void CloseCreation(Being& p);

}  // namespace devserver
