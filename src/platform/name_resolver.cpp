#include "platform/name_resolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace {

// The entry of the open folder named `name`, or else one whose name differs only in letter
// case; nullopt when there is none. Takes ownership of `fd`.
std::optional<std::string> FindEntry(int fd, const std::string& name) {
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    ::close(fd);
    return name;
  }
  DIR* d = ::fdopendir(fd);  // owns fd from here on
  if (!d) {
    ::close(fd);
    return std::nullopt;
  }
  std::optional<std::string> found;
  const std::string want = LowerAscii(name);
  while (dirent* e = ::readdir(d)) {
    if (LowerAscii(e->d_name) == want) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = LowerAscii(c);
  return r;
}

std::optional<std::string> ResolveName(
    std::string_view win_path, const std::function<int(const std::string& rel)>& open_folder) {
  if (!IsConfinedName(win_path)) return std::nullopt;
  std::string rel;
  bool exists = true;  // the path so far is on disk, so the next component may be matched
  size_t start = 0;
  while (start <= win_path.size()) {
    size_t end = win_path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = win_path.size();
    const std::string_view comp_cp = win_path.substr(start, end - start);
    start = end + 1;
    if (comp_cp.empty() || comp_cp == ".") continue;
    // The name on disk must say exactly what was written: bytes that are not CP949 would be
    // dropped by the conversion and could leave "..", so such a name is refused.
    std::string comp = Cp949ToUtf8(comp_cp);
    if (comp.empty() || Utf8ToCp949(comp) != comp_cp ||
        comp.find_first_not_of('.') == std::string::npos || comp.find('/') != std::string::npos)
      return std::nullopt;
    if (exists) {
      auto found = FindEntry(open_folder(rel), comp);
      exists = found.has_value();
      if (found) comp = std::move(*found);
    }
    rel = rel.empty() ? std::move(comp) : rel + "/" + comp;
  }
  if (rel.empty()) return std::nullopt;
  return rel;
}

}  // namespace platform
