// What files_posix.cpp and safe_dir_posix.cpp share.
#pragma once

#include <optional>
#include <string>

namespace platform::files_posix {

// The entry of the open folder `dir_fd` named `name`, or else one whose name differs only in
// letter case: its name as on disk; nullopt when there is none or `dir_fd` is negative. Takes
// ownership of `dir_fd`.
std::optional<std::string> FindEntryAt(int dir_fd, const std::string& name);

}  // namespace platform::files_posix
