// What the file services' shared code (files.cpp, safe_dir.cpp, name_resolver.cpp) asks of the
// system. files_posix.cpp and files_win32.cpp each define all of it, except PartName, which is
// shared (files.cpp). Host paths are UTF-8 text; names on disk are UTF-8 here too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::files_sys {

// True when the system stores and finds a path component (UTF-8, already free of separators,
// control characters, ':' and all-dot names) under exactly that spelling. Windows drops a
// trailing dot or space when it opens a name and reads * ? < > " as wildcards, so such a
// component would name some other entry.
bool KeepsName(const std::string& component);

// `rel` ('/'-separated, as ResolveName gives it) beneath the host folder `root`, as a host path
// with the system's own separator.
std::string JoinHost(const std::string& root, const std::string& rel);

enum class Kind { kFile, kDirectory, kOther };
struct HostEntry {
  Kind kind = Kind::kOther;
  int64_t size = 0;
};
// What is at a host path, links followed; nullopt when nothing is.
std::optional<HostEntry> StatHost(const std::string& path);

// The entry of the host folder `folder` named `name` (UTF-8), or else one whose name differs
// from it only in letter case: its name as on disk. nullopt when there is none or the folder
// cannot be read.
std::optional<std::string> FindHostEntry(const std::string& folder, const std::string& name);

// The names (UTF-8, as on disk) of a host folder's entries, without "." and "..", in the order
// the system gives them; nullopt when the folder cannot be read.
std::optional<std::vector<std::string>> ListHostFolder(const std::string& folder);

bool MakeHostDirectory(const std::string& path);
bool RemoveHostFile(const std::string& path);
// Renames, replacing a file already at `to`.
bool RenameHost(const std::string& from, const std::string& to);

uint64_t ProcessId();

// The name of the temporary file that becomes `leaf` once written in full:
// "." + leaf + ".part-" + process id + "-" + a random word of this process + "-" + a count of
// this process's temporary files. It never names a file an earlier process left behind.
std::string PartName(const std::string& leaf);

}  // namespace platform::files_sys
