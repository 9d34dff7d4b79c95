// File operations confined to one directory, for names that come from outside (a patch
// server's commands): every name is a Windows-style relative name that must pass
// IsConfinedName, its components are matched ignoring letter case, and every entry is reached
// by the system's own beneath-the-root lookup, so neither ".." nor a link can lead out of the
// directory: on Linux every open goes through openat2 with RESOLVE_BENEATH (a link that stays
// inside is followed); on Windows no link or junction is followed at all, inside or out. Files
// are replaced by writing a temporary file, flushing it to the disk and renaming it into place,
// so an interruption leaves the old or the new file, never a broken one.
#pragma once

#include <cstdint>
#include <memory>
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

  bool Valid() const { return sys_ != nullptr; }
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
  // The root as the system holds it (safe_dir_posix.cpp, safe_dir_win32.cpp).
  struct System;
  struct Entry {
    bool regular = false;  // a plain file (not a folder, a device, ...)
    int64_t size = -1;
  };

  // The system's side, on paths Relative gave; each reaches its entry beneath the root only.
  // FindBeneath is Relative's EntryFinder.
  std::optional<std::string> FindBeneath(const std::string& folder, const std::string& name);
  // What is at `rel`; nullopt when nothing is, or nothing that can be reached from the root.
  std::optional<Entry> StatBeneath(const std::string& rel);
  std::optional<std::vector<uint8_t>> ReadBeneath(const std::string& rel);
  bool WriteBeneath(const std::string& rel, std::span<const uint8_t> data);
  // With `replace` false the rename fails when `to` exists, where the system can tell.
  bool RenameBeneath(const std::string& from, const std::string& to, bool replace);
  bool RemoveBeneath(const std::string& rel);
  bool Fail(const std::string& what);

  std::string root_;
  std::unique_ptr<System> sys_;  // null when the root could not be opened
  std::string error_;
};

}  // namespace platform
