// The client's fuzz cases: what one input does to a client, each from the same starting
// state (a copy of a client made once per process; isolated_run.h). Each returns the digests
// of the frames it showed when `digests` is set, so a test can see that an input does the
// same every time it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// Server messages in the game phase, on a client that has entered the village with figures
// around: records made from the input with the message layouts, records cut short and records
// of any bytes, with steps of time; a frame every few steps and at the end.
std::vector<uint64_t> DispatcherCase(const uint8_t* data, size_t size, bool digests = false);

// The player's input in the game phase: mouse, wheel, keys with modifiers, Hangul, typed text,
// and the server messages that open the windows; the focus, the mouse capture and the drag
// state must stay as the toolkit promises after every event.
std::vector<uint64_t> ClientInputCase(const uint8_t* data, size_t size, bool digests = false);

// The log-on and character selection phase: the log-on server's messages (1, 2, 3, 9 and 252
// to 255) among the player's clicks and typing.
std::vector<uint64_t> LogOnPhaseCase(const uint8_t* data, size_t size, bool digests = false);

}  // namespace fuzz
