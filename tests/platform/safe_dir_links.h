// Links for the tests of confined file operations. On POSIX systems a symbolic link. On Windows
// a symbolic link where the system lets a plain user make one (developer mode); for a folder,
// else a junction, which needs no privilege. Each gives false when no link could be made.
#pragma once

#include <filesystem>

namespace test {

// `link` leads to the folder `target`; a relative `target` is taken from the link's folder.
bool MakeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link);
// `link` leads to the file `target`; a relative `target` is taken from the link's folder.
bool MakeFileLink(const std::filesystem::path& target, const std::filesystem::path& link);

}  // namespace test
