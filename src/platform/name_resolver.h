// The one resolver of Windows-style names against a directory on disk, shared by Files and
// SafeDir: components separated by '\' or '/', each matched ignoring letter case as Windows
// does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// ASCII letters lower-cased, every other byte kept: how names are compared ignoring case.
inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string LowerAscii(std::string_view s);

// `find_entry(folder, name)` looks in the folder `folder` (relative to the directory, as
// resolved so far; "" for the directory itself) for the entry `name` (UTF-8), or else for one
// whose name differs from it only in letter case, and gives that entry's name as on disk;
// nullopt when there is none or the folder cannot be read.
using EntryFinder =
    std::function<std::optional<std::string>(const std::string& folder, const std::string& name)>;

// The path of a Windows-style name relative to a directory: UTF-8, '/'-separated, each
// component spelt as on disk. A component is taken as written when that entry exists, else as
// the entry whose name differs from it only in letter case; from the first component that
// matches nothing on, the rest are kept as written (so the path can name a file to create).
// nullopt for a name that is not confined (IsConfinedName), has a component that is not CP949
// text converting both ways unchanged, or has one the system would store under another spelling
// (on Windows: a trailing dot or space, or a wildcard character).
std::optional<std::string> ResolveName(std::string_view win_path, const EntryFinder& find_entry);

}  // namespace platform
