// Server messages through the client's whole message handling in the game phase
// (client_cases.h: DispatcherCase). Nothing may crash, read outside a buffer or stop the frames.
#include <cstddef>
#include <cstdint>

#include "client_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DispatcherCase(data, size);
  return 0;
}

// The installation and the client are made before the fuzzing starts, outside the time limit
// of each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::DispatcherCase(nullptr, 0);
  return 0;
}
