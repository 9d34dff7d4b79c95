#include "compare_hints.h"

#include <cstring>

namespace fuzz::hints {

namespace {

Table* noting = nullptr;
Sink sink;

MORVANE_UNTRACED size_t Place(uint64_t key, size_t slots) {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) % slots;
}

}  // namespace

Table* Noting() { return noting; }

void SetNoting(Table* table) { noting = table; }

void NoteInts(Table& table, bool constant, uint32_t bytes, uint64_t a, uint64_t b) {
  if (a == b || (a | b) < 256) return;
  IntSlot& s = constant ? table.constants[Place(a ^ b, kConstantSlots)]
                        : table.variables[Place(a ^ b, kVariableSlots)];
  s.a = a;
  s.b = b;
  s.bytes = bytes;
}

void NoteSwitch(Table& table, uint64_t value, const uint64_t* cases) {
  SwitchSlot& s = table.switches[Place(value ^ reinterpret_cast<uintptr_t>(cases), kSwitchSlots)];
  s.value = value;
  s.cases = cases;
}

void SetSink(const Sink& s) { sink = s; }

void Replay(Table& table) {
  if (sink.ints) {
    for (const IntSlot& s : table.variables)
      if (s.bytes) sink.ints(s.bytes, s.a, s.b);
    for (const IntSlot& s : table.constants)
      if (s.bytes) sink.ints(s.bytes, s.a, s.b);
  }
  if (sink.switches)
    for (const SwitchSlot& s : table.switches)
      if (s.cases) sink.switches(s.value, s.cases);
  std::memset(&table, 0, sizeof table);
}

}  // namespace fuzz::hints
