// SafeDir's handling of names, the same on every system; what reaches the disk is in
// safe_dir_posix.cpp and safe_dir_win32.cpp.
#include "platform/safe_dir.h"

#include "platform/files.h"
#include "platform/files_sys.h"
#include "platform/name_resolver.h"
#include "platform/text.h"

namespace platform {

// Returns false so that a bool operation can record its reason and leave in one statement.
bool SafeDir::Fail(const std::string& what) {
  error_ = what;
  return false;
}

std::optional<std::string> SafeDir::Relative(std::string_view name) {
  // Must come first: the lookup below goes through sys_, which is null when the root could not be
  // opened. error_ then keeps the constructor's reason.
  if (!Valid()) return std::nullopt;
  if (!IsConfinedName(name)) {
    error_ = "refused name \"" + Cp949ToUtf8(name) + "\": outside the installation directory";
    return std::nullopt;
  }
  return ResolveName(name, [this](const std::string& folder, const std::string& entry) {
    return FindBeneath(folder, entry);
  });
}

bool SafeDir::Exists(std::string_view name) {
  auto rel = Relative(name);
  // A folder counts too, since StatBeneath answers for any entry it can reach.
  return rel && StatBeneath(*rel).has_value();
}

bool SafeDir::IsRegularFile(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return false;
  const auto e = StatBeneath(*rel);
  return e && e->regular;
}

int64_t SafeDir::FileSize(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return -1;
  const auto e = StatBeneath(*rel);
  // An empty file gives 0, which keeps it apart from a missing entry or a folder.
  return e && e->regular ? e->size : -1;
}

std::optional<std::vector<uint8_t>> SafeDir::ReadAll(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return std::nullopt;
  return ReadBeneath(*rel);
}

bool SafeDir::WriteAtomically(std::string_view name, std::span<const uint8_t> data) {
  auto rel = Relative(name);
  if (!rel) return Fail(error_.empty() ? "refused name" : error_);
  return WriteBeneath(*rel, data);
}

bool SafeDir::Rename(std::string_view from, std::string_view to) {
  auto a = Relative(from);
  if (!a) return false;
  // Both names are resolved before the rename, so a refused destination leaves the source alone.
  auto b = Relative(to);
  if (!b) return false;
  return RenameBeneath(*a, *b, /*replace=*/true);
}

bool SafeDir::Move(std::string_view from, std::string_view to) {
  // Exists ignores letter case, so with a.txt on disk, moving it to A.txt is refused as well.
  if (Exists(to)) return Fail("cannot move: " + Cp949ToUtf8(to) + " exists");
  auto a = Relative(from);
  if (!a) return false;
  auto b = Relative(to);
  if (!b) return false;
  return RenameBeneath(*a, *b, /*replace=*/false);
}

bool SafeDir::Copy(std::string_view from, std::string_view to) {
  // Read before the destination is touched, so a failed read leaves the destination as it was.
  auto data = ReadAll(from);
  if (!data) return false;
  return WriteAtomically(to, *data);
}

bool SafeDir::Remove(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return false;
  return RemoveBeneath(*rel);
}

std::optional<std::string> SafeDir::HostPathOfFile(std::string_view name) {
  auto rel = Relative(name);
  if (!rel) return std::nullopt;
  const auto e = StatBeneath(*rel);
  if (!e) {
    Fail("no file " + *rel + " in the installation directory");
    return std::nullopt;
  }
  if (!e->regular) return std::nullopt;
  // Built from the spelling on disk, which a case-sensitive system needs: for GAME.EXE with
  // game.exe on disk, the path ends in game.exe.
  return files_sys::JoinHost(root_, *rel);
}

}  // namespace platform
