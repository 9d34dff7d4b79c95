// Arbitrary bytes as a map file: the window is loaded at a few centres and moved across a block
// boundary, every cell of it (and a ring around it) is read and its ground and roofs drawn, and
// nothing reads outside the window or the file's bytes. Cells outside the map are always empty.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "graphics/image.h"
#include "platform/files.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object_data.h"
#include "world/tile_data.h"
#include "world/world_canvas.h"

namespace {

namespace fs = std::filesystem;

// Counts what is drawn (the pictures are the libraries' business, fuzzed on their own).
class CountingCanvas : public world::TWorldCanvas {
 public:
  void DrawAt(const graphics::TA2Image* image, int, int, bool) override {
    count += image != nullptr;
  }
  void DrawShadowedAt(const graphics::TA2Image* image, int, int) override {
    count += image != nullptr;
  }
  unsigned count = 0;
};

// A centre the server could give: well inside what the coordinates hold.
int Centre(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); }

const fs::path& Root() {
  // Made once and never destroyed, so that the exit handler still has it.
  static const fs::path* root = [] {
    auto* p = new fs::path(fs::temp_directory_path() /
                           ("morvane-fuzz-map_file-" + std::to_string(getpid())));
    fs::create_directories(*p);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    });
    return p;
  }();
  return *root;
}

void CheckWindow(const world::TMap& map) {
  const int x0 = map.OriginX() - 2, y0 = map.OriginY() - 2;
  for (int y = y0; y < y0 + world::TMap::kWindowCells + 4; ++y)
    for (int x = x0; x < x0 + world::TMap::kWindowCells + 4; ++x) {
      const world::TMapCell c = map.GetCell(x, y);
      const bool inside = x >= 0 && y >= 0 && x < map.MapWidth() && y < map.MapHeight();
      if (!inside && !(c == world::TMapCell{})) __builtin_trap();
      if (map.CanMove(x, y) != (inside && !c.Blocked())) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = Root();
  std::ofstream(root / "m.map", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const platform::Files files(root.string());
  world::TMap map(files);
  world::TTileDataList tiles(files);
  world::TObjectDataList roofs(files);
  CountingCanvas canvas;

  const world::MapHeader h = world::ParseMapHeader(std::span<const uint8_t>(data, size));
  const int centres[][2] = {{0, 0},
                            {60, 60},
                            {Centre(h.width / 2), Centre(h.height / 2)},
                            {Centre(int64_t{h.width} - 1), Centre(int64_t{h.height} - 1)},
                            {-41, 7}};
  for (const auto& c : centres) {
    const auto load = map.LoadMap(".\\m.map", c[0], c[1]);
    if (load == world::TMap::Load::kMissing) __builtin_trap();  // the file is there
    if (load != world::TMap::Load::kLoaded) continue;
    CheckWindow(map);
  }
  if (map.LoadMap(".\\m.map", 20, 20) != world::TMap::Load::kLoaded) return 0;
  map.SetCenter(20, 20);
  map.DrawGround(canvas, tiles, 0);
  map.DrawRoofs(canvas, roofs, 0);
  // Across the block boundary to the right and down: the window moves by one block.
  const int reloads = map.Reloads();
  map.SetCenter(40, 41);
  if (map.Reloads() != reloads + 1 || map.OriginX() != 0 || map.OriginY() != 0) __builtin_trap();
  CheckWindow(map);
  map.DrawGround(canvas, tiles, 0);
  map.DrawRoofs(canvas, roofs, 0);
  volatile unsigned sink = canvas.count;
  (void)sink;
  return 0;
}
