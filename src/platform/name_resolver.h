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

// The path of a Windows-style name relative to a directory: UTF-8, '/'-separated, each
// component spelt as on disk. A component is taken as written when that entry exists, else as
// the entry whose name differs from it only in letter case; from the first component that
// matches nothing on, the rest are kept as written (so the path can name a file to create).
// nullopt for a name that is not confined (IsConfinedName) or has a component that is not
// CP949 text converting both ways unchanged.
//
// `open_folder(rel)` opens the folder at `rel` ("" for the directory itself) for reading and
// returns its descriptor, or -1; the resolver closes it.
std::optional<std::string> ResolveName(
    std::string_view win_path, const std::function<int(const std::string& rel)>& open_folder);

}  // namespace platform
