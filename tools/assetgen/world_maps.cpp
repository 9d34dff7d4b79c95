// The two sample maps: "South", a village with its plaza, houses, fields, a lake and a forest
// camp, and "North", a forest around a large lake with a hunters' lodge. Both are 200 x 200.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "paint.h"
#include "world/library_base.h"
#include "world_assets.h"

namespace assetgen {

namespace {

// South and North also use plain numbers such as 100 and 199 that assume this size, so it cannot
// change alone.
constexpr int kSize = 200;

// Paints a map layer over layer: later steps overwrite what they cover, so the order of calls
// decides the result, with Wilderness first. Choices are keyed on the cell and the seed instead of
// a running generator, so a new feature does not reshuffle the rest of the map.
struct Builder {
  formats::MapData m{kSize, kSize};
  uint32_t seed;
  std::vector<Landmark> landmarks;

  explicit Builder(uint32_t s) : seed(s) {}
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < kSize && y < kSize; }
  world::TMapCell& At(int x, int y) { return m.At(x, y); }
  // Scales the noise to 0 to count - 1: 0.6 with count 4 gives 2. The remainder folds a noise
  // value of exactly 1 back to 0. count must not be 0.
  uint8_t Variant(int x, int y, int count, uint32_t salt = 0) const {
    return static_cast<uint8_t>(Hash01(x, y, seed * 17 + salt) * count) % count;
  }
  // Makes no range check, like Overlay and ClearCell, so callers test In or keep their loops on
  // the map. Flags and object stay, so a blocked cell remains blocked until ClearCell.
  void Ground(int x, int y, uint16_t tile, int variants) {
    world::TMapCell& c = At(x, y);
    c.GroundTile = tile;
    c.GroundVariant = Variant(x, y, variants, tile);
  }
  void Overlay(int x, int y, uint16_t tile, int variants) {
    At(x, y).OverlayTile = tile;
    At(x, y).OverlayVariant = Variant(x, y, variants, tile + 100u);
  }
  void ClearCell(int x, int y) {
    world::TMapCell& c = At(x, y);
    c.ObjectId = 0;
    c.Flags = 0;
    c.OverlayTile = 0;
  }
  // Adds the blocked flag to those already there, so a house wall ends up with 4 | 2 = 6. Id 0
  // with blocks set makes an unseen obstacle; blocks = false does not lift an earlier block.
  void Object(int x, int y, uint16_t id, bool blocks = true) {
    if (!In(x, y)) return;
    At(x, y).ObjectId = id;
    if (blocks) At(x, y).Flags |= kFlagBlocked;
  }
  void Path(int x, int y) {
    if (!In(x, y)) return;
    // Stone and floor win over paths, which keeps paths drawn later from cutting through the plaza
    // or the house walls, as these stand on floor cells.
    if (At(x, y).GroundTile == kTileStone || At(x, y).GroundTile == kTileFloor) return;
    ClearCell(x, y);
    Ground(x, y, kTilePath, 4);
    if (Hash01(x, y, seed + 5) < 0.12) Overlay(x, y, kOverlayPebbles, 4);
  }
  void PathLine(int x0, int y0, int x1, int y1, int width = 1) {
    // Steps along the longer axis so that the line has no gaps: from (0, 0) to (4, 2), y runs 0,
    // 0, 1, 1, 2. Equal end points give steps 0, and the tests below then avoid a division by
    // zero.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const int x = x0 + (steps ? (x1 - x0) * i / steps : 0);
      const int y = y0 + (steps ? (y1 - y0) * i / steps : 0);
      for (int d = 0; d < width; ++d) {
        // A vertical line is widened across columns, others across rows. Width 3 covers offsets -1
        // to 1; width 2 covers -1 and 0.
        if (x0 == x1)
          Path(x + d - width / 2, y);
        else
          Path(x, y + d - width / 2);
      }
    }
  }
  // Grass or forest floor, with flowers, tufts, trees and bushes by the noise.
  void Wilderness(const std::function<bool(int, int)>& forest, double tree_density) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (forest(x, y)) {
          Ground(x, y, kTileForest, 4);
          const double r = Hash01(x, y, seed + 11);
          // One draw is cut into bands: with density 0.3, trees lie below 0.30, bushes below 0.34
          // and stumps below 0.35; the rest may get leaves.
          if (r < tree_density)
            Object(x, y, Hash01(x, y, seed + 12) < 0.55 ? kObjOak : kObjPine);
          else if (r < tree_density + 0.04)
            Object(x, y, kObjBush);
          else if (r < tree_density + 0.05)
            Object(x, y, kObjStump);
          else if (Hash01(x, y, seed + 13) < 0.3)
            Overlay(x, y, kOverlayLeaves, 4);
        } else {
          Ground(x, y, kTileGrass, 8);
          const double r = Hash01(x, y, seed + 14);
          const bool meadow = Fractal(x, y, 9, seed + 15) > 0.62;  // flowers grow in patches
          // Comes before the tree test, so low values become flowers in a meadow, and values from
          // 0.35 up pass the later limits too: no trees, rocks or bushes grow there.
          if (meadow && r < 0.35)
            Overlay(x, y, kOverlayFlowers, 6);
          else if (r < 0.012)
            Object(x, y, Hash01(x, y, seed + 16) < 0.7 ? kObjOak : kObjPine);
          else if (r < 0.02)
            Overlay(x, y, kOverlayFlowers, 6);
          else if (r < 0.11)
            Overlay(x, y, kOverlayTufts, 4);
          else if (r < 0.113)
            Object(x, y, kObjRock);
          else if (r < 0.117)
            Object(x, y, kObjBush);
        }
      }
  }
  void Lake(double cx, double cy, double rx, double ry, double wobble) {
    // The whole shape is worked out before painting, because the shore and sand tests look at
    // neighbours that the painting loop has not reached yet.
    std::vector<uint8_t> water(static_cast<size_t>(kSize) * kSize, 0);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double a = std::atan2(y - cy, x - cx);
        // The noise is read along a circle, so the angles -pi and pi meet at the same point and
        // the outline closes without a jump. At wobble 0.25, noise 0.5 gives k = 0.875, and a
        // radius of 20 becomes 17.5.
        const double k =
            1 - wobble * Fractal(std::cos(a) * 40 + 100, std::sin(a) * 40 + 100, 12, seed + 21);
        const double dx = (x - cx) / (rx * k), dy = (y - cy) / (ry * k);
        if (dx * dx + dy * dy <= 1) water[static_cast<size_t>(y) * kSize + x] = 1;
      }
    auto is_water = [&](int x, int y) {
      return In(x, y) && water[static_cast<size_t>(y) * kSize + x];
    };
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (is_water(x, y)) {
          ClearCell(x, y);
          Ground(x, y, kTileWater, 4);
          At(x, y).Flags = kFlagWater;
          bool shore = false;
          for (int d = 0; d < 8; ++d) shore |= !is_water(x + (d % 3) - 1, y + (d / 3) - 1);
          if (shore && Hash01(x, y, seed + 22) < 0.6) Overlay(x, y, kOverlayFoam, 4);
          continue;
        }
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy)
          for (int dx = -2; dx <= 2 && !near; ++dx) near = is_water(x + dx, y + dy);
        // Land within two cells of water, diagonals included, loses what stood on it and becomes
        // sand, even a road or a house; draw those later or keep them farther off.
        if (near) {
          ClearCell(x, y);
          Ground(x, y, kTileSand, 4);
          if (Hash01(x, y, seed + 23) < 0.1) Overlay(x, y, kOverlayPebbles, 4);
        }
      }
  }
  // Wipes paths as well as trees, so paths into the clearing have to come after it.
  void Clearing(int cx, int cy, int r) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if (In(x, y) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
          ClearCell(x, y);
          Ground(x, y, kTileGrass, 8);
          if (Hash01(x, y, seed + 31) < 0.08) Overlay(x, y, kOverlayTufts, 4);
        }
  }
  // A house of w x h cells whose front (bottom) row has the door at door_x. The floor and
  // walls are inside the building; the roof covers every cell of it.
  void House(int x0, int y0, int w, int h, int door_x, const std::string& name) {
    // Clears one cell beyond the walls too, so that no tree stands before the door. This also
    // wipes earlier paths there, so the path from a door is drawn after its house.
    for (int y = y0 - 1; y <= y0 + h; ++y)
      for (int x = x0 - 1; x <= x0 + w; ++x)
        if (In(x, y)) {
          ClearCell(x, y);
          if (y < y0 || y >= y0 + h || x < x0 || x >= x0 + w) Ground(x, y, kTileGrass, 8);
        }
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        world::TMapCell& c = At(x, y);
        Ground(x, y, kTileFloor, 4);
        // An assignment, so it must come before Object adds the blocked flag; placed after, it
        // would open the walls.
        c.Flags = kFlagInside;
        const int row_kind = y == y0 ? 0 : (y == y0 + h - 1 ? 2 : 1);
        const int col_kind = x == x0 ? 0 : (x == x0 + w - 1 ? 2 : 1);
        c.RoofId = RoofPiece(row_kind, col_kind);
        if (row_kind == 0 && x == x0 + w - 2) c.RoofId = kRoofChimney;
        // The sides are tested before the front, so the front corners get back wall and door_x
        // must lie strictly between x0 and x0 + w - 1. For x0 = 88, w = 6 and a door at 90,
        // columns 89 and 91 get windows and 92 a plain front.
        if (y == y0 || x == x0 || x == x0 + w - 1) {
          Object(x, y, kObjWallBack);
        } else if (y == y0 + h - 1) {
          if (x == door_x)
            Object(x, y, kObjWallDoor, false);
          else
            Object(x, y, (x - x0) % 2 ? kObjWallWindow : kObjWallFront);
        }
      }
    // Furniture.
    Object(x0 + 1, y0 + 1, kObjBarrel);
    landmarks.push_back({name, door_x, y0 + h - 1});
  }
  void FenceRect(int x0, int y0, int x1, int y1, int gate_x) {
    for (int x = x0; x <= x1; ++x) {
      Object(x, y0, kObjFenceH);
      if (x != gate_x) Object(x, y1, kObjFenceH);
    }
    for (int y = y0 + 1; y < y1; ++y) {
      Object(x0, y, kObjFenceV);
      Object(x1, y, kObjFenceV);
    }
  }
};

formats::MapData South(std::vector<Landmark>* marks) {
  Builder b(101);
  const double cx = 100, cy = 100;
  b.Wilderness(
      [&](int x, int y) {
        const double d = std::hypot(x - cx, y - cy);
        return d > 50 + 24 * Fractal(x, y, 16, 7);
      },
      0.3);
  b.Lake(148, 146, 20, 14, 0.25);
  // Roads: the cross through the village, slightly winding outside it.
  for (int i = 0; i < kSize; ++i) {
    // The bend fades in away from the village so the road meets the plaza straight.
    const double fade = std::clamp((std::abs(i - 100) - 20) / 20.0, 0.0, 1.0);
    // The offset is 0 up to 20 cells from the crossing and reaches full swing from 40. At i = 130
    // fade is 0.5 and the sine about 0.74, so the road shifts by 1 cell.
    const int bend = static_cast<int>(std::lround(2 * fade * std::sin((i - 100) / 13.0)));
    for (int d = -1; d <= 1; ++d) {
      b.Path(i, 100 + bend + d);
      b.Path(100 + bend + d, i);
    }
  }
  // The plaza with its fountain, lamps and banners.
  for (int y = 92; y <= 108; ++y)
    for (int x = 90; x <= 110; ++x) {
      b.ClearCell(x, y);
      b.Ground(x, y, kTileStone, 4);
    }
  b.Object(100, 100, kObjFountain);
  b.Object(99, 100, 0);  // the basin covers the cells beside it
  b.Object(101, 100, 0);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{91, 93}, {109, 93}, {91, 107}, {109, 107}})
    b.Object(x, y, kObjLamp);
  b.Object(96, 93, kObjBanner);
  b.Object(104, 93, kObjBanner);
  b.Object(93, 105, kObjBarrel);
  b.Object(94, 105, kObjBarrel);
  // Houses around the plaza, each with a path from its door.
  b.House(88, 81, 6, 5, 90, "north-west house");
  b.PathLine(90, 86, 90, 91);
  b.House(106, 81, 6, 5, 109, "north-east house");
  b.PathLine(109, 86, 109, 91);
  b.House(88, 116, 6, 5, 91, "south-west house");
  b.PathLine(91, 121, 91, 122);
  b.PathLine(91, 122, 99, 122);
  b.House(106, 116, 6, 5, 108, "south-east house");
  b.PathLine(108, 121, 108, 122);
  b.PathLine(101, 122, 108, 122);
  b.House(72, 92, 6, 5, 74, "west house");
  b.PathLine(74, 97, 74, 98);
  b.House(122, 92, 6, 5, 124, "east house");
  b.PathLine(124, 97, 124, 98);
  // The farm: a fenced field with haystacks, the farmhouse beside it.
  for (int y = 56; y <= 76; ++y)
    for (int x = 128; x <= 156; ++x) {
      b.ClearCell(x, y);
      b.Ground(x, y, kTileField, 2);
    }
  b.FenceRect(128, 56, 156, 76, 142);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{134, 62}, {148, 64}, {138, 70}, {151, 71}})
    b.Object(x, y, kObjHay);
  b.PathLine(142, 77, 142, 101);
  b.House(117, 62, 7, 5, 120, "farmhouse");
  b.PathLine(120, 67, 120, 101);
  b.landmarks.push_back({"farm gate", 142, 76});
  // A camp in the forest, reached by a path from the road.
  b.Clearing(56, 146, 7);
  b.Object(56, 146, kObjCampfire);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{53, 144}, {59, 144}, {54, 149}, {58, 149}})
    b.Object(x, y, kObjStump);
  // Drawn after Clearing so that its last stretch, from row 139, shows on the grass; it stops
  // three cells short of the fire.
  b.PathLine(56, 97, 56, 143);
  b.Object(57, 103, kObjSign);
  b.landmarks.push_back({"forest camp", 56, 143});
  // A path from the road down to the lake's west shore.
  b.PathLine(98, 138, 128, 138, 2);
  b.landmarks.push_back({"lake shore", 128, 138});
  b.landmarks.push_back({"north road end", 100, 0});
  b.landmarks.push_back({"south road end", 100, 199});
  b.landmarks.push_back({"west road end", 0, 100});
  b.landmarks.push_back({"east road end", 199, 100});
  b.landmarks.push_back({"village square", 100, 104});
  // MapSets passes a vector and drops the cells; BuildMap passes null and keeps just the cells.
  if (marks) *marks = b.landmarks;
  return b.m;
}

formats::MapData North(std::vector<Landmark>* marks) {
  Builder b(202);
  b.Wilderness([&](int x, int y) { return Fractal(x, y, 20, 9) < 0.62; }, 0.32);
  const double cx = 100, cy = 86, rx = 36, ry = 24;
  // A path around the lake and roads out to the four edges.
  for (int i = 0; i < 720; ++i) {
    // Half a degree moves the point by at most about 0.37 cells, so the ring has no gaps. Both
    // ends of the PathLine are the same cell, which stamps two cells side by side.
    const double a = i * std::numbers::pi / 360;
    b.PathLine(static_cast<int>(std::lround(cx + (rx + 6) * std::cos(a))),
               static_cast<int>(std::lround(cy + (ry + 6) * std::sin(a))),
               static_cast<int>(std::lround(cx + (rx + 6) * std::cos(a))),
               static_cast<int>(std::lround(cy + (ry + 6) * std::sin(a))), 2);
  }
  // The ring lies six cells outside the lake's radii and the sand reaches two, so painting the
  // lake afterwards leaves the ring whole.
  b.Lake(cx, cy, rx, ry, 0.15);
  b.PathLine(100, 0, 100, static_cast<int>(cy - ry - 6), 3);
  b.PathLine(100, static_cast<int>(cy + ry + 6), 100, 199, 3);
  b.PathLine(0, 86, static_cast<int>(cx - rx - 6), 86, 3);
  b.PathLine(static_cast<int>(cx + rx + 6), 86, 199, 86, 3);
  // The hunters' lodge south of the lake.
  b.Clearing(100, 140, 14);
  b.House(84, 130, 6, 5, 86, "west lodge");
  b.PathLine(86, 135, 86, 137);
  b.PathLine(86, 137, 99, 137);
  b.House(110, 130, 7, 5, 113, "east lodge");
  b.PathLine(113, 135, 113, 137);
  b.PathLine(101, 137, 113, 137);
  // Draws the south road again, since the clearing wiped it between rows 126 and 154, and starts
  // it at row 110, nearer the lake.
  b.PathLine(100, 110, 100, 199, 3);
  b.Object(96, 145, kObjCampfire);
  b.Object(104, 144, kObjBanner);
  b.Object(106, 147, kObjHay);
  b.Object(103, 112, kObjSign);
  b.landmarks.push_back({"lake north shore", 100, static_cast<int>(cy - ry - 6)});
  b.landmarks.push_back({"north road end", 100, 0});
  b.landmarks.push_back({"south road end", 100, 199});
  b.landmarks.push_back({"west road end", 0, 86});
  b.landmarks.push_back({"east road end", 199, 86});
  b.landmarks.push_back({"lodge yard", 100, 142});
  if (marks) *marks = b.landmarks;
  return b.m;
}

}  // namespace

// Builds both maps in full just for their landmarks. Index 0 must stay South and index 1 North to
// match the two calls below.
std::vector<MapSet> MapSets() {
  std::vector<MapSet> sets = {
      {".\\South.map", ".\\Southtil.til", ".\\Southobj.obj", ".\\Southrof.Obj", 100, 104, {}},
      {".\\North.map", ".\\Northtil.til", ".\\Northobj.obj", ".\\Northrof.obj", 100, 142, {}},
  };
  South(&sets[0].landmarks);
  North(&sets[1].landmarks);
  return sets;
}

// Compares with the exact South name; any other name gives North.
formats::MapData BuildMap(const MapSet& set) {
  return set.map == ".\\South.map" ? South(nullptr) : North(nullptr);
}

void WriteWorld(Output& out) {
  const auto tiles = MakeTiles();
  const auto objects = MakeObjects();
  const auto roofs = MakeRoofs();
  // The libraries are encoded once and written under each map's own file names, so a tile, object
  // or roof id means the same on both maps.
  const auto tile_lib = formats::WriteTileLibrary(tiles);
  const auto tile_index = formats::WriteTileIndex(tiles);
  const auto object_lib = formats::WriteObjectLibrary(objects);
  const auto object_index = formats::WriteObjectIndex(objects);
  const auto roof_lib = formats::WriteObjectLibrary(roofs);
  const auto roof_index = formats::WriteObjectIndex(roofs);
  const auto index_name = [](const std::string& lib) { return world::IndexFileName(lib); };
  for (const MapSet& set : MapSets()) {
    out.Write(set.map, formats::WriteMap(BuildMap(set)));
    out.Write(set.tiles, tile_lib);
    out.Write(index_name(set.tiles), tile_index);
    out.Write(set.objects, object_lib);
    out.Write(index_name(set.objects), object_index);
    out.Write(set.roofs, roof_lib);
    out.Write(index_name(set.roofs), roof_index);
  }
  out.WriteText(formats::kWorldListFile, formats::WriteWorldList(SampleWorldList()));
}

}  // namespace assetgen
