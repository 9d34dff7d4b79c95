// The comparison hooks of the client's fuzz targets (compare_hints.h). The targets are linked
// with each hook wrapped (--wrap, fuzz/CMakeLists.txt): the compiled code's calls come here,
// and `__real_NAME` is libFuzzer's own. Outside a copy a hook passes its call on; in a copy it
// notes the operands, and the fuzzing process hands them to libFuzzer's hooks when the copy is
// done. The comparisons of one and two bytes feed only libFuzzer's value profile, which these
// targets do not use (a copy's run could not give it back): a copy drops them.
#include <cstddef>
#include <cstdint>

#include "compare_hints.h"

using fuzz::hints::Noting;

extern "C" {
void __real___sanitizer_cov_trace_cmp1(uint8_t a, uint8_t b);
void __real___sanitizer_cov_trace_cmp2(uint16_t a, uint16_t b);
void __real___sanitizer_cov_trace_cmp4(uint32_t a, uint32_t b);
void __real___sanitizer_cov_trace_cmp8(uint64_t a, uint64_t b);
void __real___sanitizer_cov_trace_const_cmp1(uint8_t a, uint8_t b);
void __real___sanitizer_cov_trace_const_cmp2(uint16_t a, uint16_t b);
void __real___sanitizer_cov_trace_const_cmp4(uint32_t a, uint32_t b);
void __real___sanitizer_cov_trace_const_cmp8(uint64_t a, uint64_t b);
void __real___sanitizer_cov_trace_switch(uint64_t value, uint64_t* cases);
}

namespace {

// libFuzzer's hooks, given a copy's hints in the fuzzing process.
void Ints(uint32_t bytes, uint64_t a, uint64_t b) {
  if (bytes == 4)
    __real___sanitizer_cov_trace_cmp4(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
  else
    __real___sanitizer_cov_trace_cmp8(a, b);
}

void Switches(uint64_t value, const uint64_t* cases) {
  __real___sanitizer_cov_trace_switch(value, const_cast<uint64_t*>(cases));
}

[[maybe_unused]] const bool kSinkSet = [] {
  fuzz::hints::SetSink({&Ints, &Switches});
  return true;
}();

}  // namespace

// A hook of comparisons the copies drop, and one whose operands they note.
#define MORVANE_DROPPED(name, type)                                            \
  MORVANE_UNCHECKED void __wrap___sanitizer_cov_trace_##name(type a, type b) { \
    if (!Noting()) __real___sanitizer_cov_trace_##name(a, b);                  \
  }
#define MORVANE_NOTED(name, type, constant)                                    \
  MORVANE_UNCHECKED void __wrap___sanitizer_cov_trace_##name(type a, type b) { \
    if (auto* t = Noting())                                                    \
      NoteInts(*t, constant, sizeof(type), a, b);                              \
    else                                                                       \
      __real___sanitizer_cov_trace_##name(a, b);                               \
  }

extern "C" {

MORVANE_DROPPED(cmp1, uint8_t)
MORVANE_DROPPED(cmp2, uint16_t)
MORVANE_DROPPED(const_cmp1, uint8_t)
MORVANE_DROPPED(const_cmp2, uint16_t)
MORVANE_NOTED(cmp4, uint32_t, false)
MORVANE_NOTED(const_cmp4, uint32_t, true)
MORVANE_NOTED(cmp8, uint64_t, false)
MORVANE_NOTED(const_cmp8, uint64_t, true)

MORVANE_UNCHECKED void __wrap___sanitizer_cov_trace_switch(uint64_t value, uint64_t* cases) {
  if (auto* t = Noting())
    NoteSwitch(*t, value, cases);
  else
    __real___sanitizer_cov_trace_switch(value, cases);
}
}
