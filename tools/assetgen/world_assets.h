// The sample world: two maps with their tile, object and roof libraries and index files, and
// the list of who and what lives on them ("World.txt").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/world_list.h"
#include "formats/world_writers.h"
#include "output.h"

namespace assetgen {

// Ground tiles (variants in brackets) and overlay tiles.
enum Tile : uint16_t {
  kTileGrass = 1,        // [8]; tile 0 (empty cells) looks like grass variant 0
  kTilePath = 2,         // [4]
  kTileSand = 3,         // [4]
  kTileWater = 4,        // [4], cannot be entered
  kTileFloor = 5,        // [4], wooden floor inside houses
  kTileForest = 6,       // [4]
  kTileStone = 7,        // [4], cobbles
  kTileField = 8,        // [2]
  kOverlayFlowers = 20,  // [6]
  kOverlayPebbles = 21,  // [4]
  kOverlayTufts = 22,    // [4]
  kOverlayFoam = 23,     // [4]
  kOverlayLeaves = 24,   // [4]
};

// Scenery objects.
enum Object : uint16_t {
  kObjOak = 1,
  kObjPine = 2,
  kObjBush = 3,
  kObjRock = 4,
  kObjFenceH = 5,
  kObjFenceV = 6,
  kObjWallFront = 7,
  kObjWallWindow = 8,
  kObjWallDoor = 9,
  kObjWallBack = 10,
  kObjCampfire = 11,  // animated
  kObjWell = 12,
  kObjBarrel = 13,
  kObjSign = 14,
  kObjLamp = 15,  // animated
  kObjStump = 16,
  kObjHay = 17,
  kObjFountain = 18,  // animated
  kObjBanner = 19,    // animated
};

// Roof pieces: 1 + row kind (0 back, 1 middle, 2 front) * 3 + column kind (0 left, 1 middle,
// 2 right); 10 is a middle back piece with a chimney.
constexpr uint16_t RoofPiece(int row_kind, int col_kind) {
  return static_cast<uint16_t>(1 + row_kind * 3 + col_kind);
}
constexpr uint16_t kRoofChimney = 10;

// Cell flags.
constexpr uint8_t kFlagWater = 1;
constexpr uint8_t kFlagBlocked = 2;
constexpr uint8_t kFlagInside = 4;

struct Landmark {
  std::string name;
  int x = 0, y = 0;
};

struct MapSet {
  std::string map;      // ".\South.map"
  std::string tiles;    // ".\Southtil.til"
  std::string objects;  // ".\Southobj.obj"
  std::string roofs;    // ".\Southrof.Obj"
  int start_x = 0, start_y = 0;
  // Places that must be reachable on foot from the start.
  std::vector<Landmark> landmarks;
};

// The maps assetgen makes, with their start cells and landmarks (made by BuildMap).
std::vector<MapSet> MapSets();
// The cells of a map (also used by tests and the servers that need the same world).
formats::MapData BuildMap(const MapSet& set);

std::vector<formats::TileRecord> MakeTiles();
std::vector<formats::ObjectRecord> MakeObjects();
std::vector<formats::ObjectRecord> MakeRoofs();

// What a server must know of the sample installation, the head of its "World.txt": the maps
// (South first, where new characters start) with their libraries and start cells, the named
// places the mini map marks, the names of the item pictures and magic icons, the figures'
// animation sets.
const std::vector<formats::WorldEntry>& SampleWorldBasics();
// The whole "World.txt" beside the maps: the basics, then the sample world's people,
// monsters, items and scenery.
std::vector<formats::WorldEntry> SampleWorldList();

// Writes every map, library and index, and the world list.
void WriteWorld(Output& out);

}  // namespace assetgen
