// World lists ("World.txt") as the devserver's game world reads them: a refused text names its
// line (or says it lists no map) and leaves the entries alone; an accepted one lists a map
// first and gives entries whose fields keep to their ranges, in the order of their lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/world_list.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<formats::WorldEntry> entries(1);
  entries[0].line = -1;
  std::string error;
  if (!devserver::ParseWorldList(text, &entries, &error)) {
    Check(entries.size() == 1 && entries[0].line == -1);
    Check(error.compare(0, 5, "line ") == 0 || error == devserver::kNoMap ||
          error == "larger than 1 MiB");
    return 0;
  }
  int previous_line = 0;
  bool map_listed = false;
  for (const formats::WorldEntry& e : entries) {
    Check(e.line > previous_line);
    previous_line = e.line;
    using formats::WorldKind;
    if (e.kind == WorldKind::kMap) {
      map_listed = true;
      Check(!e.tiles.empty() && !e.objects.empty() && !e.roofs.empty());
    }
    if (e.kind == WorldKind::kPicture || e.kind == WorldKind::kMagic)
      Check(e.number >= 0 && e.number <= 65535 && !e.name.empty());
    if (e.kind == WorldKind::kFigures)
      Check(e.people >= 0 && e.people <= 255 && e.monsters >= 0 && e.monsters <= 255);
    if (e.kind == WorldKind::kMap || e.kind == WorldKind::kPicture || e.kind == WorldKind::kMagic ||
        e.kind == WorldKind::kFigures)
      continue;
    // Everything placed is placed on a map listed above it.
    Check(map_listed);
    Check(!e.map.empty() && !e.name.empty() && e.name.size() <= 4 * 18);
    Check(e.x >= 0 && e.x <= 65535 && e.y >= 0 && e.y <= 65535);
    Check(e.count >= 1 && e.count <= 100 && e.radius >= 0 && e.radius <= 50);
    Check(e.damage_min >= 0 && e.damage_min <= e.damage_max && e.hp >= 1);
    Check(e.frames >= 1 && e.frames <= 100 && e.goods.size() <= 40);
  }
  Check(map_listed);
  return 0;
}
