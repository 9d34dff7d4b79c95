// Sharing the files of one installation among tests without copying them.
//
// On POSIX an entry is shared through a symbolic link. Windows lets a plain user make no
// links, so there a shared folder is made for real and its files are hard links (or copies
// where the file system has none). Either way a shared file must be replaced (removed, then
// written), never written in place.
#pragma once

#include <filesystem>
#include <system_error>

namespace test {

inline void ShareEntry(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  if (fs::is_directory(from)) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
      ShareEntry(e.path(), to / e.path().filename());
    return;
  }
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
#else
  fs::create_symlink(from, to);
#endif
}

// Makes a shared folder the test's own, its entries shared one by one, so that files in it can
// be replaced or added without touching the shared installation.
inline void OwnFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  if (!fs::is_symlink(folder)) return;  // already a folder of its own
  const fs::path target = fs::read_symlink(folder);
  fs::remove(folder);
  fs::create_directory(folder);
  for (const auto& e : fs::directory_iterator(target))
    ShareEntry(e.path(), folder / e.path().filename());
}

}  // namespace test
