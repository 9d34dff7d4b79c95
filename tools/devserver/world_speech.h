// What players say: speech heard in view and as grey lines across the map, whispers
// ("@쪽지 name text"), lines for a channel (world_chat), and commands ("/" in the chat, or
// message 41).
#pragma once

#include <string>

#include "world_state.h"

namespace devserver {

// A chat line as typed (CP949).
void SayLine(WorldState& w, Being& p, const std::string& text);
// A command without its "/": open, help [page], who, where, weather, go, duel NAME,
// notice TEXT.
void RunCommand(WorldState& w, Being& p, const std::string& text);
// Opens a page of the help.
void OpenHelp(Being& p, const std::string& page);

}  // namespace devserver
