// File operations confined to one directory, for names that come from outside (a patch
// server's commands): every name is a Windows-style relative name that must pass
// IsConfinedName, its components are matched ignoring letter case, and every open goes through
// openat2 with RESOLVE_BENEATH, so neither ".." nor a symbolic link can lead out of the
// directory. Files are replaced by writing a temporary file, flushing it to the disk and
// renaming it into place, so an interruption leaves the old or the new file, never a broken one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SafeDir {
 public:
  explicit SafeDir(const std::string& root);
  ~SafeDir();
  SafeDir(const SafeDir&) = delete;
  SafeDir& operator=(const SafeDir&) = delete;

  bool Valid() const { return root_fd_ >= 0; }
  const std::string& Root() const { return root_; }
  // Why the last operation failed.
  const std::string& LastError() const { return error_; }

  // The name relative to the directory as it is on disk (letter case matched, UTF-8,
  // '/'-separated); nullopt for a name that is not confined. Missing components keep their
  // spelling.
  std::optional<std::string> Relative(std::string_view name);

  bool Exists(std::string_view name);
  bool IsRegularFile(std::string_view name);
  int64_t FileSize(std::string_view name);
  std::optional<std::vector<uint8_t>> ReadAll(std::string_view name);
  // Replaces (or creates) the file with these bytes: temporary file, flush, rename.
  bool WriteAtomically(std::string_view name, std::span<const uint8_t> data);
  // Renames; an existing destination is replaced (rename semantics).
  bool Rename(std::string_view from, std::string_view to);
  // Like the platform's move: fails when the destination exists.
  bool Move(std::string_view from, std::string_view to);
  // Copies, replacing an existing destination atomically.
  bool Copy(std::string_view from, std::string_view to);
  bool Remove(std::string_view name);
  // The host path of a regular file beneath the directory (for starting a program), checked
  // with the same rules; nullopt when there is none.
  std::optional<std::string> HostPathOfFile(std::string_view name);

 private:
  int OpenBeneath(const std::string& rel, int flags, int mode = 0);
  // Directory fd and last component for a relative path, opened beneath the root.
  bool SplitParent(const std::string& rel, int* dir_fd, std::string* leaf);
  bool Fail(const std::string& what);

  std::string root_;
  int root_fd_ = -1;
  std::string error_;
};

}  // namespace platform
