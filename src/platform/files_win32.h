// What files_win32.cpp and safe_dir_win32.cpp share: host paths as the wide-character calls
// want them, the lookup of a name in a folder, and the moves and deletions both make. No
// Windows header here: the types are the standard library's (std::wstring is UTF-16 on
// Windows); UTF-8 <-> UTF-16 is wide_text.h's.
#pragma once

#include <optional>
#include <string>

namespace platform::files_win32 {

// A host path (UTF-8, '/' or '\' between components) as a full wide path. A path on a drive or
// a share gets the "\\?\" prefix, which lifts the length limit and has the system take every
// component as spelt. nullopt for text that is not UTF-8 or holds a NUL.
std::optional<std::wstring> WidePath(const std::string& host_path);

// `name` inside `folder`, with one '\' between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The entry of the folder at the wide path `folder` named `name` (UTF-8), or else one whose
// name differs only in letter case (the system's lookup): its name as on disk. nullopt when
// there is none, or the only match is by the short 8.3 name.
std::optional<std::string> FindEntryIn(const std::wstring& folder, const std::string& name);

// MoveFileExW, written through to the disk; with `replace`, an entry at `to` is replaced, a
// read-only file too (as a rename replaces it on POSIX). The link itself is moved or replaced,
// never what it points to. False with the system's last error set.
bool MoveEntry(const std::wstring& from, const std::wstring& to, bool replace);
// DeleteFileW, a read-only file too; a link is deleted, not what it points to.
bool DeleteEntry(const std::wstring& path);

// The system's text for an error code, UTF-8, and for the calling thread's last error.
std::string ErrorText(unsigned long code);
std::string LastErrorText();

}  // namespace platform::files_win32
