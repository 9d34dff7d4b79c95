#include "shell/run_options.h"

#include <cstdlib>

#include "platform/process.h"
#include "shell/text_helpers.h"

namespace shell {

RunOptions RunOptions::FromEnvironment() {
  RunOptions o;
  if (const char* f = std::getenv("MORVANE_FRAMES")) {
    const int32_t n = StrToIntSafe(f);
    if (n > 0) o.max_frames = n;
  }
  if (const char* d = std::getenv("MORVANE_DUMP")) {
    // "%p" stands for the program's name, so programs that start each other can share the
    // setting ("out/%p.png" gives out/Updater.png and out/Client.png).
    o.dump_path = d;
    const size_t at = o.dump_path.find("%p");
    if (at != std::string::npos) o.dump_path.replace(at, 2, platform::ProgramName());
  }
  return o;
}

}  // namespace shell
