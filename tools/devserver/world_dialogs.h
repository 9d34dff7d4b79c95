// The small windows a player meets in the world: the server's yes/no questions in the message
// box (the well keeper's offer, a duel challenge), the storage password, the event entry, the
// search for a player, an item's details, the energy label, the mini map's marks, and help
// pages the server writes itself ("help village", "help tools").
//
// The three people who open them stand on South by the plaza and never wander: the well keeper
// 샘터지기 (a question), the herald 전령 (the event entry) and the arena master 결투사범 (the
// duel lists, world_duels).
#pragma once

#include <string>

#include "net/client_messages.h"
#include "world_state.h"

namespace devserver {

// Where the dialog people stand on South (the nearest free cell to it).
constexpr int kGuideX = 102, kGuideY = 102;
constexpr int kHeraldX = 97, kHeraldY = 95;
constexpr int kArenaMasterX = 104, kArenaMasterY = 104;
// Storage passwords: 4..8 bytes (the message carries a zero-ended text of at most 8); three
// wrong ones in a row lock the storage this long.
constexpr size_t kShortestPassword = 4;
constexpr size_t kLongestPassword = 8;
constexpr int kWrongPasswords = 3;
constexpr int64_t kPasswordLockMs = 60000;
// Marks the mini map shows at most.
constexpr size_t kMostMarks = 100;

// The password window's kinds (message 60, answered by 40 with the same kind).
enum PasswordKind : uint8_t {
  kSetPassword = 1,     // the storage has none: the first password
  kOpenPassword = 2,    // the storage keeper asks it before the storage opens
  kCheckPassword = 3,   // "/비밀번호" with one set: the current password first
  kChangePassword = 4,  // then the new one (empty: the storage goes without)
};

// Places the dialog people and reads the duel results and event entries from the store.
void LoadDialogs(WorldState& w);
// A double click on one of the dialog people (false when `who` is none of them).
bool UseDialogPerson(WorldState& w, Being& p, Being& who);

// Asks p a yes/no question in the message box; the answer goes to the kind's handler.
void AskQuestion(WorldState& w, Being& p, ServerQuestion::Kind kind, uint32_t other,
                 const std::string& caption, const std::string& text);
// Message 30 for window 9. "" when taken; an answer nobody asked for is ignored and its
// reason returned once per player (for the log), "" afterwards.
std::string QuestionAnswer(WorldState& w, Being& p, const net::CWindowAnswer& answer);

// The storage keeper, double-clicked: the storage, or first its password.
void AskStorage(WorldState& w, Being& p, Being& keeper);
// "/비밀번호": the password window to set or to change the storage's password.
void PasswordCommand(WorldState& w, Being& p);
// Message 40. "" when taken, else why it was refused (never the password).
std::string PasswordEntry(WorldState& w, Being& p, const net::CPasswordEntry& entry);

// "/응모" or the herald: the event entry window (94).
void OpenEventEntry(Being& p);
// Message 54. "" when taken, else why it was refused.
std::string EventEntryAnswer(WorldState& w, Being& p, const net::CEventEntry& entry);

// "/찾기": the search window (42) asking whom to find.
void OpenSearch(WorldState& w, Being& p);
// Message 26. "" when answered, else why it was ignored.
std::string SearchAnswer(WorldState& w, Being& p, const net::CSearchAnswer& answer);

// A right-button press (42) on a slot of the inventory (window 1), storage (7) or skill
// window (19): the item's details (73); an empty slot answers nothing.
void ItemDetails(WorldState& w, Being& p, int window, int slot);
// The description of an item by its name (CP949), "" for one the world does not know.
std::string ItemDescription(const std::string& name);

// Message 38: the mini map's marks (57) for p's map.
void SendMapMarks(WorldState& w, Being& p);

// "help PAGE" for a page the server writes: true when PAGE is one ("village", "tools").
bool ServerHelpPage(WorldState& w, Being& p, const std::string& page);

}  // namespace devserver
