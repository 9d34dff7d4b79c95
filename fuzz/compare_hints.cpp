/*
 * Keeps the process's current note table and its sink, and drains a filled table into the sink
 * slot by slot, passing over empty slots.
 */
#include "compare_hints.h"

#include <cstring>

namespace fuzz::hints {

Table* noting = nullptr;

namespace {

Sink sink;

}  // namespace

void SetNoting(Table* table) { noting = table; }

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
  // All zeros is the empty state (`bytes` 0, `cases` null), so the next replay cannot repeat these
  // operands; this happens even when no sink is set.
  std::memset(&table, 0, sizeof table);
}

}  // namespace fuzz::hints
