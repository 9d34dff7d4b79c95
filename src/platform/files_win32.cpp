// Files, File and the folder lookups on Windows. Host paths are UTF-8 inside the program, with
// '/' or '\' between components; they reach the system as UTF-16 through the wide-character
// calls only, so every name on disk can be spelt whatever the system's code page.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include "platform/files_win32.h"

#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <sddl.h>

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/files_sys.h"
#include "platform/wide_text.h"

namespace platform {

namespace files_win32 {

namespace {

// Clears the read-only attribute of the plain file at `path` (not a folder, not a link); false
// when it has none or it cannot be cleared.
bool ClearReadOnly(const std::wstring& path) {
  HANDLE h =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILE_BASIC_INFO info{};
  bool ok = GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info) &&
            (info.FileAttributes & FILE_ATTRIBUTE_READONLY) &&
            !(info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  if (ok) {
    FILE_BASIC_INFO change{};  // times left at zero are not changed
    change.FileAttributes = info.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (change.FileAttributes == 0) change.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    ok = SetFileInformationByHandle(h, FileBasicInfo, &change, sizeof change);
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

std::optional<std::wstring> WidePath(const std::string& host_path) {
  std::wstring w = sys::WideFromUtf8(host_path);
  if (w.empty() || w.find(L'\0') != std::wstring::npos) return std::nullopt;
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  if (w.rfind(L"\\\\?\\", 0) == 0 || w.rfind(L"\\\\.\\", 0) == 0) return w;  // taken as is
  const DWORD need = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (need == 0) return std::nullopt;
  std::wstring full(need, L'\0');
  const DWORD got = GetFullPathNameW(w.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return std::nullopt;
  full.resize(got);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.rfind(L"\\\\", 0) == 0 && full.rfind(L"\\\\.\\", 0) != 0)
    return L"\\\\?\\UNC\\" + full.substr(2);
  return full;  // a device
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  return folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

std::optional<std::string> FindEntryIn(const std::wstring& folder, const std::string& name) {
  const std::wstring want = sys::WideFromUtf8(name);
  // The lookup reads these as wildcards; files_sys::KeepsName keeps them from getting here.
  if (want.empty() || want.find_first_of(L"*?<>\"") != std::wstring::npos) return std::nullopt;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW(JoinPath(folder, want).c_str(), FindExInfoBasic, &found,
                              FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(h);
  // A match through the short name ("DATAFO~1") differs by more than letter case.
  if (CompareStringOrdinal(found.cFileName, -1, want.c_str(), -1, TRUE) != CSTR_EQUAL)
    return std::nullopt;
  std::string on_disk = sys::Utf8FromWide(found.cFileName);
  if (on_disk.empty()) return std::nullopt;  // not valid UTF-16 (a lone surrogate)
  return on_disk;
}

bool MoveEntry(const std::wstring& from, const std::wstring& to, bool replace) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
  const DWORD err = GetLastError();
  if (!replace || err != ERROR_ACCESS_DENIED || !ClearReadOnly(to)) {
    SetLastError(err);
    return false;
  }
  return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

bool DeleteEntry(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return true;
  const DWORD err = GetLastError();
  if (err != ERROR_ACCESS_DENIED || !ClearReadOnly(path)) {
    SetLastError(err);
    return false;
  }
  return DeleteFileW(path.c_str()) != 0;
}

std::string ErrorText(unsigned long code) {
  wchar_t* buf = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf) text = sys::Utf8FromWide(std::wstring_view(buf, n));
  if (buf) LocalFree(buf);
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

std::string LastErrorText() { return ErrorText(GetLastError()); }

}  // namespace files_win32

using files_win32::WidePath;

bool files_sys::KeepsName(const std::string& component) {
  if (component.empty() || component.back() == '.' || component.back() == ' ') return false;
  return component.find_first_of("<>\"|?*") == std::string::npos;
}

std::string files_sys::JoinHost(const std::string& root, const std::string& rel) {
  std::string out = root;
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  for (char c : rel) out += c == '/' ? '\\' : c;
  return out;
}

std::optional<files_sys::HostEntry> files_sys::StatHost(const std::string& path) {
  const auto w = WidePath(path);
  if (!w) return std::nullopt;
  // Attribute access only: this open is refused by no other program's sharing mode.
  HANDLE h = CreateFileW(w->c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  HostEntry e;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info)) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      e.kind = Kind::kDirectory;
    else if (GetFileType(h) == FILE_TYPE_DISK)
      e.kind = Kind::kFile;
    e.size =
        static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  }
  CloseHandle(h);
  return e;
}

std::optional<std::string> files_sys::FindHostEntry(const std::string& folder,
                                                    const std::string& name) {
  const auto w = WidePath(folder);
  if (!w) return std::nullopt;
  return files_win32::FindEntryIn(*w, name);
}

std::optional<std::vector<std::string>> files_sys::ListHostFolder(const std::string& folder) {
  const auto w = WidePath(folder);
  if (!w) return std::nullopt;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW(files_win32::JoinPath(*w, L"*").c_str(), FindExInfoBasic, &found,
                              FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    // A drive's root can be empty, without even "." and "..".
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>();
    return std::nullopt;
  }
  std::vector<std::string> names;
  do {
    const std::wstring_view n = found.cFileName;
    if (n == L"." || n == L"..") continue;
    // A name that is not valid UTF-16 (a lone surrogate) has no UTF-8 spelling to give.
    std::string utf8 = sys::Utf8FromWide(n);
    if (!utf8.empty()) names.push_back(std::move(utf8));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

bool files_sys::MakeHostDirectory(const std::string& path) {
  const auto w = WidePath(path);
  return w && CreateDirectoryW(w->c_str(), nullptr);
}

bool files_sys::RemoveHostFile(const std::string& path) {
  const auto w = WidePath(path);
  return w && files_win32::DeleteEntry(*w);
}

bool files_sys::RenameHost(const std::string& from, const std::string& to) {
  const auto a = WidePath(from);
  const auto b = WidePath(to);
  return a && b && files_win32::MoveEntry(*a, *b, /*replace=*/true);
}

uint64_t files_sys::ProcessId() { return GetCurrentProcessId(); }

bool CreatePrivateHostFile(const std::string& host_path, std::span<const uint8_t> bytes) {
  const auto w = WidePath(host_path);
  if (!w) return false;
  // Full access for the file's owner alone; the folder's entries are not inherited.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                           &descriptor, nullptr))
    attributes.lpSecurityDescriptor = descriptor;
  HANDLE f = CreateFileW(w->c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (descriptor) LocalFree(descriptor);
  if (f == INVALID_HANDLE_VALUE) return false;
  size_t put = 0;
  while (put < bytes.size()) {
    DWORD n = 0;
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - put, 1 << 20));
    if (!WriteFile(f, bytes.data() + put, piece, &n, nullptr) || n == 0) break;
    put += n;
  }
  const bool written = put == bytes.size() && FlushFileBuffers(f);
  const bool closed = CloseHandle(f);
  if (written && closed) return true;
  DeleteFileW(w->c_str());
  return false;
}

Files::Files(std::string root) : root_(std::move(root)) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  // "C:\" keeps its separator: "C:" alone names the drive's current folder.
  while (root_.size() > 1 && separator(root_.back()) && !(root_.size() == 3 && root_[1] == ':'))
    root_.pop_back();
  if (root_.empty()) root_.push_back('.');
}

bool File::Open(const std::string& host_path, Mode mode) {
  Close();
  // "N": programs this one starts do not inherit the file.
  const wchar_t* m = mode == Mode::kRead        ? L"rbN"
                     : mode == Mode::kWrite     ? L"wbN"
                     : mode == Mode::kReadWrite ? L"r+bN"
                                                : L"abN";
  if (mode == Mode::kRead) {
    const auto e = files_sys::StatHost(host_path);
    if (e && e->kind == files_sys::Kind::kDirectory) return false;
  }
  const auto w = WidePath(host_path);
  if (!w) return false;
  f_ = _wfopen(w->c_str(), m);
  return f_ != nullptr;
}

bool File::Seek(int64_t off) { return f_ && off >= 0 && _fseeki64(f_, off, SEEK_SET) == 0; }

bool File::SeekEnd() { return f_ && _fseeki64(f_, 0, SEEK_END) == 0; }

int64_t File::Tell() const { return f_ ? static_cast<int64_t>(_ftelli64(f_)) : -1; }

int64_t File::Size() const {
  if (!f_) return -1;
  return static_cast<int64_t>(_filelengthi64(_fileno(f_)));
}

// _commit asks the system to write the file's data out (FlushFileBuffers).
bool File::Flush() { return f_ && std::fflush(f_) == 0 && _commit(_fileno(f_)) == 0; }

uint64_t FreePhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

}  // namespace platform
