// The running program's own file, one implementation per system.
#pragma once

#include <string>

namespace platform::sys {

// The running program's executable as a host path with '/' between folders; empty when it
// cannot be told.
std::string ProgramPath();

// What the system's program files end in: ".exe" on Windows, nothing elsewhere.
extern const char* const kExecutableSuffix;

}  // namespace platform::sys
