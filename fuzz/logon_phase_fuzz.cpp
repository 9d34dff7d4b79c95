// The log-on and character selection phase: the log-on server's messages among the player's
// clicks and typing (client_cases.h: LogOnPhaseCase).
#include <cstddef>
#include <cstdint>

#include "client_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LogOnPhaseCase(data, size);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::LogOnPhaseCase(nullptr, 0);
  return 0;
}
