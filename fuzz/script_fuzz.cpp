// Scripts of player input (MORVANE_SCRIPT): any bytes are read or refused with a line number,
// never a crash or unbounded work.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int line = 0;
  std::string why;
  const auto script =
      game::ParseScript(std::string(reinterpret_cast<const char*>(data), size), &line, &why);
  if (!script && (line <= 0 || why.empty())) __builtin_trap();
  return 0;
}
