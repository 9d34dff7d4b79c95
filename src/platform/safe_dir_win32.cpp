// SafeDir on Windows, which has no openat2. Entries are kept beneath the root this way:
//
// - Every folder on the way to an entry is opened from the root down, each without following a
//   link (FILE_FLAG_OPEN_REPARSE_POINT), and refused when it is a symbolic link, a junction or
//   another reparse point that stands for a name elsewhere, or not a folder. These handles are
//   held until the operation ends and share reading and writing but not deletion, so meanwhile
//   none of those folders can be renamed, deleted or swapped for a link: the path, which the
//   system reads again at every call, goes through exactly the folders that were checked.
// - The root is reached through its path (a link there is the user's choice and is followed);
//   its final path must still be the one it had when the SafeDir was made.
// - An entry to read or look at is opened without following a link and refused when it is one;
//   a file is read through that same checked handle, whose final path must lie beneath the
//   root's. Reparse points that are not links (cloud placeholders, deduplicated files) are
//   opened a second time through their filter, and must turn out to be the same file.
// - A file is written as a new file beside its target (CREATE_NEW, which never opens what is
//   there), flushed to the disk, closed, and moved over the target with MoveFileExW (replace,
//   write-through), which replaces the name itself, never what a link there points to. Move
//   uses MoveFileExW without replace, so the system itself refuses an existing destination.
//
// The gap that remains: the final move of a write, a rename and a delete name their entry by
// path, not by handle. The folders are held, so the path leads into the right folder, but
// another program could swap the entry itself between our look and the call. Those calls act
// on the name, never on what a link there points to, so nothing outside the root is reached; at
// worst a link put there in between is itself replaced, renamed or deleted. A folder above the
// root can be replaced by another at the same path unnoticed, as when the user moves the
// installation. Holding folders relies on the file system enforcing sharing modes (NTFS, ReFS
// and FAT do; the server of a network share may not). Unlike on Linux, links that stay inside
// the root are refused too.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/files_sys.h"
#include "platform/files_win32.h"
#include "platform/safe_dir.h"
#include "platform/wide_text.h"

namespace platform {

using files_win32::JoinPath;
using files_win32::LastErrorText;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Folders on the way are held with listing access and without sharing deletion (see above).
// Attribute access alone would not do: the system checks sharing only for opens with data
// access.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
// Larger reads and writes are made in pieces of this size (the calls take a 32-bit count).
constexpr size_t kPiece = size_t{1} << 30;

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() {
    if (ok()) CloseHandle(h_);
  }
  Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      if (ok()) CloseHandle(h_);
      h_ = std::exchange(o.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

// The folders held open while one operation runs.
using HeldFolders = std::vector<Handle>;

// The final path of an open entry ("\\?\C:\..."); empty when the system cannot tell.
std::wstring FinalPath(HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);  // the size needed, its terminating NUL counted
  }
  return {};
}

bool SameText(const std::wstring& a, const std::wstring& b, size_t n) {
  return a.size() >= n && b.size() >= n &&
         CompareStringOrdinal(a.c_str(), static_cast<int>(n), b.c_str(), static_cast<int>(n),
                              TRUE) == CSTR_EQUAL;
}

// True when the final path `path` lies beneath the folder whose final path is `root`.
bool IsBeneath(const std::wstring& path, const std::wstring& root) {
  if (root.empty()) return false;
  const std::wstring prefix = root.back() == L'\\' ? root : root + L'\\';
  return path.size() > prefix.size() && SameText(path, prefix, prefix.size());
}

// True for a symbolic link, a junction or another reparse point standing for a name elsewhere
// (and, to be safe, for one whose kind the system does not tell).
bool IsLink(HANDLE h, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return true;
  return IsReparseTagNameSurrogate(tag.ReparseTag);
}

int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) |
                              info.nFileSizeLow);
}

// Splits "a/b/c" into "a/b" and "c".
void SplitLeaf(const std::string& rel, std::string* folder, std::string* leaf) {
  const size_t slash = rel.rfind('/');
  *folder = slash == std::string::npos ? std::string() : rel.substr(0, slash);
  *leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
}

}  // namespace

struct SafeDir::System {
  std::wstring root;        // the full wide path
  std::wstring root_final;  // the root's final path when the SafeDir was made

  // Opens the root and each folder of `folder` ('/'-separated; "" for the root alone) into
  // *held; *path is the last one's wide path. False, with *why, when one is missing, is not a
  // folder or is a link.
  bool HoldFolders(const std::string& folder, HeldFolders* held, std::wstring* path,
                   std::string* why) const;
  // Opens the entry `rel` for `access` (its folders held in *held) without following a link;
  // *info describes it. An invalid handle, with *why, when it is missing, a link, or not
  // beneath the root.
  Handle OpenEntry(const std::string& rel, DWORD access, HeldFolders* held,
                   BY_HANDLE_FILE_INFORMATION* info, std::string* why) const;
};

bool SafeDir::System::HoldFolders(const std::string& folder, HeldFolders* held, std::wstring* path,
                                  std::string* why) const {
  Handle top(CreateFileW(root.c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!top.ok()) {
    *why = "cannot open the installation directory: " + LastErrorText();
    return false;
  }
  const std::wstring top_final = FinalPath(top.get());
  held->push_back(std::move(top));
  if (top_final.size() != root_final.size() || !SameText(top_final, root_final, top_final.size())) {
    *why = "the installation directory is no longer where it was";
    return false;
  }
  *path = root;
  std::string walked;
  size_t start = 0;
  while (start < folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    const std::string comp = folder.substr(start, end - start);
    start = end + 1;
    walked = walked.empty() ? comp : walked + "/" + comp;
    const std::wstring w = sys::WideFromUtf8(comp);
    if (w.empty()) {
      *why = "bad name " + walked;
      return false;
    }
    *path = JoinPath(*path, w);
    Handle h(CreateFileW(path->c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.ok() || !GetFileInformationByHandle(h.get(), &info)) {
      *why = walked + ": " + LastErrorText();
      return false;
    }
    if (IsLink(h.get(), info.dwFileAttributes)) {
      *why = walked + " is a link or a junction";
      return false;
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      *why = walked + " is not a folder";
      return false;
    }
    held->push_back(std::move(h));
  }
  return true;
}

Handle SafeDir::System::OpenEntry(const std::string& rel, DWORD access, HeldFolders* held,
                                  BY_HANDLE_FILE_INFORMATION* info, std::string* why) const {
  std::string folder, leaf;
  SplitLeaf(rel, &folder, &leaf);
  std::wstring path;
  if (!HoldFolders(folder, held, &path, why)) return Handle();
  const std::wstring w = sys::WideFromUtf8(leaf);
  if (w.empty()) {
    *why = "bad name";
    return Handle();
  }
  path = JoinPath(path, w);
  access |= FILE_READ_ATTRIBUTES;
  Handle h(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.ok() || !GetFileInformationByHandle(h.get(), info)) {
    *why = LastErrorText();
    return Handle();
  }
  if (info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (IsLink(h.get(), info->dwFileAttributes)) {
      *why = "it is a link or a junction";
      return Handle();
    }
    // A placeholder or a deduplicated file is read through its filter: open it again that way,
    // and make sure it is still the entry that was checked.
    Handle through(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION again;
    if (!through.ok() || !GetFileInformationByHandle(through.get(), &again) ||
        again.dwVolumeSerialNumber != info->dwVolumeSerialNumber ||
        again.nFileIndexHigh != info->nFileIndexHigh ||
        again.nFileIndexLow != info->nFileIndexLow) {
      *why = "it changed while it was being opened";
      return Handle();
    }
    *info = again;
    h = std::move(through);
  }
  if (!IsBeneath(FinalPath(h.get()), root_final)) {
    *why = "it is not beneath the installation directory";
    return Handle();
  }
  return h;
}

SafeDir::SafeDir(const std::string& root) : root_(root) {
  const auto w = files_win32::WidePath(root);
  if (!w) {
    error_ = "cannot open " + root + ": not a path";
    return;
  }
  Handle h(CreateFileW(w->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.ok() || !GetFileInformationByHandle(h.get(), &info)) {
    error_ = "cannot open " + root + ": " + LastErrorText();
    return;
  }
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error_ = "cannot open " + root + ": not a folder";
    return;
  }
  std::wstring final_path = FinalPath(h.get());
  if (final_path.empty()) {
    error_ = "cannot open " + root + ": " + LastErrorText();
    return;
  }
  sys_ = std::make_unique<System>();
  sys_->root = *w;
  sys_->root_final = std::move(final_path);
}

SafeDir::~SafeDir() = default;

std::optional<std::string> SafeDir::FindBeneath(const std::string& folder,
                                                const std::string& name) {
  HeldFolders held;
  std::wstring path;
  std::string why;
  if (!sys_->HoldFolders(folder, &held, &path, &why)) return std::nullopt;
  return files_win32::FindEntryIn(path, name);
}

std::optional<SafeDir::Entry> SafeDir::StatBeneath(const std::string& rel) {
  HeldFolders held;
  BY_HANDLE_FILE_INFORMATION info;
  std::string why;
  const Handle h = sys_->OpenEntry(rel, 0, &held, &info, &why);
  if (!h.ok()) return std::nullopt;
  Entry e;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
      GetFileType(h.get()) == FILE_TYPE_DISK) {
    e.regular = true;
    e.size = SizeOf(info);
  }
  return e;
}

std::optional<std::vector<uint8_t>> SafeDir::ReadBeneath(const std::string& rel) {
  HeldFolders held;
  BY_HANDLE_FILE_INFORMATION info;
  std::string why;
  const Handle h = sys_->OpenEntry(rel, GENERIC_READ, &held, &info, &why);
  if (!h.ok()) {
    Fail("cannot open " + rel + ": " + why);
    return std::nullopt;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      GetFileType(h.get()) != FILE_TYPE_DISK) {
    Fail(rel + " is not a file");
    return std::nullopt;
  }
  std::vector<uint8_t> data(static_cast<size_t>(SizeOf(info)));
  size_t got = 0;
  while (got < data.size()) {
    const DWORD piece = static_cast<DWORD>(std::min(data.size() - got, kPiece));
    DWORD n = 0;
    if (!ReadFile(h.get(), data.data() + got, piece, &n, nullptr) || n == 0) break;
    got += n;
  }
  data.resize(got);
  return data;
}

bool SafeDir::WriteBeneath(const std::string& rel, std::span<const uint8_t> data) {
  std::string folder, leaf;
  SplitLeaf(rel, &folder, &leaf);
  HeldFolders held;
  std::wstring dir;
  std::string why;
  if (!sys_->HoldFolders(folder, &held, &dir, &why))
    return Fail("cannot open the folder of " + rel + ": " + why);
  const std::wstring leaf_w = sys::WideFromUtf8(leaf);
  const std::wstring part_w = sys::WideFromUtf8(files_sys::PartName(leaf));
  if (leaf_w.empty() || part_w.empty()) return Fail("cannot write " + rel + ": bad name");
  const std::wstring target = JoinPath(dir, leaf_w);
  const std::wstring part = JoinPath(dir, part_w);
  HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE)
    return Fail("cannot create a file beside " + rel + ": " + LastErrorText());
  std::string failure;
  for (size_t put = 0; put < data.size();) {
    const DWORD piece = static_cast<DWORD>(std::min(data.size() - put, kPiece));
    DWORD n = 0;
    if (!WriteFile(f, data.data() + put, piece, &n, nullptr) || n == 0) {
      failure = LastErrorText();
      break;
    }
    put += n;
  }
  if (failure.empty() && !FlushFileBuffers(f)) failure = LastErrorText();
  // Closed before the move: a file open without shared deletion cannot be moved.
  if (!CloseHandle(f) && failure.empty()) failure = LastErrorText();
  if (failure.empty() && !files_win32::MoveEntry(part, target, /*replace=*/true))
    failure = LastErrorText();
  if (!failure.empty()) {
    DeleteFileW(part.c_str());
    return Fail("cannot write " + rel + ": " + failure);
  }
  return true;
}

bool SafeDir::RenameBeneath(const std::string& from, const std::string& to, bool replace) {
  std::string folder_a, leaf_a, folder_b, leaf_b;
  SplitLeaf(from, &folder_a, &leaf_a);
  SplitLeaf(to, &folder_b, &leaf_b);
  HeldFolders held;
  std::wstring dir_a, dir_b;
  std::string why;
  if (!sys_->HoldFolders(folder_a, &held, &dir_a, &why))
    return Fail("cannot open the folder of " + from + ": " + why);
  if (!sys_->HoldFolders(folder_b, &held, &dir_b, &why))
    return Fail("cannot open the folder of " + to + ": " + why);
  const std::wstring a = sys::WideFromUtf8(leaf_a);
  const std::wstring b = sys::WideFromUtf8(leaf_b);
  if (a.empty() || b.empty()) return Fail("cannot rename " + from + ": bad name");
  if (!files_win32::MoveEntry(JoinPath(dir_a, a), JoinPath(dir_b, b), replace))
    return Fail("cannot rename " + from + " to " + to + ": " + LastErrorText());
  return true;
}

bool SafeDir::RemoveBeneath(const std::string& rel) {
  std::string folder, leaf;
  SplitLeaf(rel, &folder, &leaf);
  HeldFolders held;
  std::wstring dir;
  std::string why;
  if (!sys_->HoldFolders(folder, &held, &dir, &why))
    return Fail("cannot open the folder of " + rel + ": " + why);
  const std::wstring w = sys::WideFromUtf8(leaf);
  if (w.empty()) return Fail("cannot delete " + rel + ": bad name");
  if (!files_win32::DeleteEntry(JoinPath(dir, w)))
    return Fail("cannot delete " + rel + ": " + LastErrorText());
  return true;
}

}  // namespace platform
