// The player's input in the game phase, with the windows the server opens (client_cases.h:
// ClientInputCase). Nothing may crash, trap, leak or stop the frames, and the toolkit's focus,
// mouse capture and drag state stay as it promises.
#include <cstddef>
#include <cstdint>

#include "client_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ClientInputCase(data, size);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ClientInputCase(nullptr, 0);
  return 0;
}
