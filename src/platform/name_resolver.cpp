#include "platform/name_resolver.h"

#include "platform/files.h"
#include "platform/files_sys.h"
#include "platform/text.h"

namespace platform {

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = LowerAscii(c);
  return r;
}

std::optional<std::string> ResolveName(std::string_view win_path, const EntryFinder& find_entry) {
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
        comp.find_first_not_of('.') == std::string::npos || comp.find('/') != std::string::npos ||
        !files_sys::KeepsName(comp))
      return std::nullopt;
    if (exists) {
      auto found = find_entry(rel, comp);
      exists = found.has_value();
      if (found) comp = std::move(*found);
    }
    rel = rel.empty() ? std::move(comp) : rel + "/" + comp;
  }
  if (rel.empty()) return std::nullopt;
  return rel;
}

}  // namespace platform
