#include "shell/run_options.h"

#include <cstdlib>

#include "shell/text_helpers.h"

namespace shell {

RunOptions RunOptions::FromEnvironment() {
  RunOptions o;
  if (const char* f = std::getenv("MORVANE_FRAMES")) {
    const int32_t n = StrToIntSafe(f);
    if (n > 0) o.max_frames = n;
  }
  if (const char* d = std::getenv("MORVANE_DUMP")) o.dump_path = d;
  return o;
}

}  // namespace shell
