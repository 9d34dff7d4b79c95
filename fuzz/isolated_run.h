// Each input on the same starting state: the case runs in a copy of this process (fork), made
// after the game was set up, so nothing it changes - windows, the scene, the clock, timers,
// random numbers - is seen by the next input, and an input found by the fuzzer does the same
// when it is run alone. Under libFuzzer the copy's coverage counters are handed back to the
// fuzzer before it looks at them, and the comparisons it noted go to the fuzzer's hooks
// (compare_hints.h).
//
// The copies are made ahead, by a helper process (the copier): itself a copy of this process
// made at the first run of a body, it makes the next copy while the last one runs, on another
// processor, and each copy waits there until an input is handed to it. So every copy starts
// from this process as it was at that first run: what this process changes later is not seen
// by the copies of the same body (a run of another body makes a new copier). Fuzz targets make
// theirs in LLVMFuzzerInitialize, before the fuzzer itself is set up, so the copies carry
// none of its state (nor its handlers, which would report the wrong input).
//
// A copy that crashes, traps, fails a sanitizer check or ends with any status before it handed
// its result back is a finding of this process too: the report the copy printed stands, and
// this process traps.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

// What runs on a copy: the input and a word of the caller's options in, a result out.
using IsolatedBody = std::vector<uint8_t> (*)(std::span<const uint8_t> input, uint32_t options);

// Runs `body` on `input` in a copy of the process and waits for it. What the body returns (at
// most kMaxResult bytes) comes back; leak_check: the copy looks for leaked memory before it
// ends (where the build has a leak checker). Inputs above kMaxInput are refused (a trap, with
// a message).
std::vector<uint8_t> RunIsolated(IsolatedBody body, std::span<const uint8_t> input,
                                 uint32_t options = 0, bool leak_check = false);

inline constexpr size_t kMaxResult = 1 << 20;
inline constexpr size_t kMaxInput = 16 << 20;

}  // namespace fuzz
