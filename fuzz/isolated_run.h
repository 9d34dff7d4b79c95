// Each input on the same starting state: the case runs in a copy of this process (fork), made
// after the game was set up, so nothing it changes - windows, the scene, the clock, timers,
// random numbers - is seen by the next input, and an input found by the fuzzer does the same
// when it is run alone. Under libFuzzer the copy's coverage counters are handed back to the
// fuzzer before it looks at them.
//
// A copy that crashes, traps, fails a sanitizer check or ends with a non-zero status is a
// finding of this process too: the report the copy printed stands, and this process traps.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace fuzz {

// Runs `body` in a copy of the process and waits for it. What the body returns (at most
// kMaxResult bytes) comes back; leak_check: the copy looks for leaked memory before it ends
// (where the build has a leak checker).
std::vector<uint8_t> RunIsolated(const std::function<std::vector<uint8_t>()>& body,
                                 bool leak_check = false);

inline constexpr size_t kMaxResult = 1 << 20;

}  // namespace fuzz
