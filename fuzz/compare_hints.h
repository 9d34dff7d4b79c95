// The comparisons a copy makes, handed back to the fuzzer as hints.
//
// libFuzzer learns from the operands of the comparisons a run makes - the values the code looks
// for - and writes them into the inputs it makes next. The client's cases run on
// copies of the process (isolated_run.h), where the fuzzer's tables of those operands are lost
// when the copy ends. So the client's fuzz targets route the compiler's comparison hooks through
// compare_hooks.cpp: in a copy, the operands go into a table in the memory the copy shares with
// the fuzzing process (the last comparison of its kind at each place of the table, as the
// fuzzer's own tables keep them), and when the copy is done the fuzzing process hands the table
// to the fuzzer (the sink) and empties it. The library's comparisons of words (memcmp, strcmp
// and the like) reach libFuzzer through the sanitizer's interceptors, which call its hooks
// directly: they stay lost in the copies.
#pragma once

#include <cstddef>
#include <cstdint>

// The hooks run at every comparison of the traced code, tens of thousands of times an input:
// they and what they call are neither traced nor checked (they write only to their table, at
// places they compute in range) and are inlined into the hooks.
#if defined(__clang__)
#define MORVANE_UNCHECKED __attribute__((no_sanitize("coverage", "address", "undefined")))
#define MORVANE_HOT MORVANE_UNCHECKED __attribute__((always_inline)) inline
#else
#define MORVANE_UNCHECKED
#define MORVANE_HOT inline
#endif

namespace fuzz::hints {

// Comparisons with a constant (the code looking for a value) and between two variables (a
// value against what the client holds, and every loop's bound) are kept apart, so that the
// loops do not push the constants out.
inline constexpr size_t kConstantSlots = 512;
inline constexpr size_t kVariableSlots = 128;
inline constexpr size_t kSwitchSlots = 64;
struct IntSlot {
  uint64_t a, b;
  uint32_t bytes;  // 4 or 8; 0: empty
};

struct SwitchSlot {
  uint64_t value;
  const uint64_t* cases;  // the compiler's table of the cases, the same in every copy
};

struct Table {
  IntSlot constants[kConstantSlots];
  IntSlot variables[kVariableSlots];
  SwitchSlot switches[kSwitchSlots];
};

// Where the comparisons are noted: set in a copy while it runs its input, null elsewhere.
extern Table* noting;
MORVANE_HOT Table* Noting() { return noting; }
void SetNoting(Table* table);

MORVANE_HOT size_t Place(uint64_t key, size_t slots) {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) % slots;
}

// The notes: a comparison of two numbers of `bytes` bytes (`constant`: `a` is a constant of
// the code), a switch on `value`. Pairs of equal numbers, and of numbers below 256 (which the
// fuzzer's changes of single bytes find), are not kept.
MORVANE_HOT void NoteInts(Table& table, bool constant, uint32_t bytes, uint64_t a, uint64_t b) {
  if (a == b || (a | b) < 256) return;
  IntSlot& s = constant ? table.constants[Place(a ^ b, kConstantSlots)]
                        : table.variables[Place(a ^ b, kVariableSlots)];
  s.a = a;
  s.b = b;
  s.bytes = bytes;
}
MORVANE_HOT void NoteSwitch(Table& table, uint64_t value, const uint64_t* cases) {
  SwitchSlot& s = table.switches[Place(value ^ reinterpret_cast<uintptr_t>(cases), kSwitchSlots)];
  s.value = value;
  s.cases = cases;
}

// What takes the hints in the fuzzing process: the fuzzer's own hooks in the fuzz targets.
struct Sink {
  void (*ints)(uint32_t bytes, uint64_t a, uint64_t b) = nullptr;
  void (*switches)(uint64_t value, const uint64_t* cases) = nullptr;
};
void SetSink(const Sink& sink);

// Hands what `table` holds to the sink (where one is set) and empties it: the comparisons
// with constants last, which the fuzzer's own table (of fewer places) then keeps.
void Replay(Table& table);

}  // namespace fuzz::hints
