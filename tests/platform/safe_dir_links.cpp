// The links of safe_dir_links.h. The one place the platform tests reach the Windows headers.
#include "safe_dir_links.h"

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {
namespace {

namespace fs = std::filesystem;

// Some systems report success for a link they did not make: only a reparse point counts.
bool IsReparsePoint(const fs::path& p) {
  const DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A junction: an empty folder given mount point reparse data, which is the reparse tag, the
// length of what follows, a reserved word, the byte offsets and lengths of the substitute name
// ("\??\" and the full target path) and of the name shown, then both names, each ending in a
// NUL.
bool MakeJunction(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  if (!fs::create_directory(link, ec)) return false;
  const fs::path full = target.is_absolute() ? target : link.parent_path() / target;
  const std::wstring shown = fs::absolute(full).lexically_normal().make_preferred().wstring();
  const std::wstring substitute = L"\\??\\" + shown;
  const size_t substitute_bytes = substitute.size() * sizeof(wchar_t);
  const size_t shown_bytes = shown.size() * sizeof(wchar_t);
  std::vector<uint8_t> data;
  auto put16 = [&](size_t v) {
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put_text = [&](const std::wstring& s) {
    for (wchar_t c : s) put16(static_cast<uint16_t>(c));
    put16(0);
  };
  put16(IO_REPARSE_TAG_MOUNT_POINT & 0xFFFF);
  put16(IO_REPARSE_TAG_MOUNT_POINT >> 16);
  put16(8 + substitute_bytes + 2 + shown_bytes + 2);
  put16(0);
  put16(0);
  put16(substitute_bytes);
  put16(substitute_bytes + 2);
  put16(shown_bytes);
  put_text(substitute);
  put_text(shown);
  HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool ok = false;
  if (h != INVALID_HANDLE_VALUE) {
    DWORD returned = 0;
    ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                         nullptr, 0, &returned, nullptr);
    CloseHandle(h);
  }
  if (ok && IsReparsePoint(link)) return true;
  RemoveDirectoryW(link.c_str());
  return false;
}

}  // namespace

bool MakeFolderLink(const fs::path& target, const fs::path& link) {
  const fs::path to = fs::path(target).make_preferred();
  if (CreateSymbolicLinkW(
          link.c_str(), to.c_str(),
          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      IsReparsePoint(link))
    return true;
  RemoveDirectoryW(link.c_str());  // whatever a failed attempt left
  return MakeJunction(target, link);
}

bool MakeFileLink(const fs::path& target, const fs::path& link) {
  const fs::path to = fs::path(target).make_preferred();
  if (CreateSymbolicLinkW(link.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      IsReparsePoint(link))
    return true;
  DeleteFileW(link.c_str());
  return false;
}

}  // namespace test

#else

namespace test {

bool MakeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code ec;
  std::filesystem::create_directory_symlink(target, link, ec);
  return !ec;
}

bool MakeFileLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code ec;
  std::filesystem::create_symlink(target, link, ec);
  return !ec;
}

}  // namespace test

#endif
