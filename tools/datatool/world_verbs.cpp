// The world files: render-map draws a map with its tile, object and roof libraries into one
// PNG, as the game draws it; info and export show and convert tile and object libraries and
// their indexes. Everything is read through the game's own readers (src/world/).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/image.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "shell/bytes.h"
#include "verbs.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object_data.h"
#include "world/tile_data.h"
#include "world/world_canvas.h"

namespace datatool {

namespace {

namespace fs = std::filesystem;

// The largest picture render-map makes, in each direction.
constexpr int64_t kMaxPicture = 16384;
// Cells around the drawn rectangle whose objects and roofs may reach into it: tall pictures
// stand on cells below, wide ones beside.
constexpr int kReachLeftRight = 4;
constexpr int kReachAbove = 2;
constexpr int kReachBelow = 14;

// A host file opened the way the game opens its libraries: a Files rooted at the file's
// directory and the file's own name inside it.
struct HostFile {
  platform::Files files;
  std::string name;
  explicit HostFile(const std::string& path)
      : files(fs::path(path).parent_path().empty() ? std::string(".")
                                                   : fs::path(path).parent_path().string()),
        name(fs::path(path).filename().string()) {}
};

// The first 12 bytes of a file (magic and entry count); fewer when the file is shorter.
std::vector<uint8_t> Head(const std::string& path) {
  std::vector<uint8_t> head(12);
  platform::File f;
  if (!f.Open(path, platform::File::Mode::kRead)) return {};
  head.resize(f.Read(head.data(), head.size()));
  return head;
}

bool HasMagic(const std::vector<uint8_t>& bytes, const char* magic) {
  return bytes.size() >= 8 && world::MagicMatches(std::span<const uint8_t>(bytes.data(), 8), magic);
}

int32_t HeaderCount(const std::vector<uint8_t>& bytes) {
  return shell::ByteReader(bytes.data(), bytes.size()).I32At(8);
}

std::string Str(int64_t v) { return std::to_string(v); }

// ---- render-map

// A whole decimal number, nothing before or after it.
std::optional<int64_t> Number(const std::string& s) {
  int64_t v = 0;
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v);
  if (s.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

// The picture: world pixel (0, 0) is its top-left corner, and images land at their position
// plus their pivot.
class PictureCanvas : public world::TWorldCanvas {
 public:
  PictureCanvas(int width, int height) : picture(width, height) {}
  void DrawAt(const graphics::TA2Image* image, int x, int y, bool transparent) override {
    if (image) picture.Draw(image, x + image->PivotX, y + image->PivotY, transparent);
  }
  void DrawShadowedAt(const graphics::TA2Image* image, int x, int y) override {
    if (image)
      picture.DrawWithShadow(image, x + image->PivotX, y + image->PivotY, graphics::Tables().shadow,
                             graphics::kShadowMarker);
  }
  graphics::TA2Image picture;
};

// The cells of a rectangle of the map, read block by block from the file.
class CellArea {
 public:
  CellArea(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
      : x0_(x0),
        y0_(y0),
        width_(x1 - x0),
        height_(y1 - y0),
        cells_(static_cast<size_t>(std::max<int64_t>(0, width_ * height_))) {}

  // Reads every stored block the area touches; returns how many could not be read whole
  // (their cells stay empty, as the game shows them).
  int Read(platform::File& f, const world::MapHeader& h) {
    if (width_ <= 0 || height_ <= 0) return 0;
    int missing = 0;
    std::vector<uint8_t> block(world::kBlockBytes);
    const int64_t n = world::kBlockCells;
    for (int64_t by = y0_ / n; by <= (y0_ + height_ - 1) / n; ++by) {
      for (int64_t bx = x0_ / n; bx <= (x0_ + width_ - 1) / n; ++bx) {
        if (!world::MapBlockStored(h.width, h.height, static_cast<int>(bx), static_cast<int>(by)))
          continue;
        if (!f.Seek(world::MapBlockOffset(h.width, static_cast<int>(bx), static_cast<int>(by))) ||
            f.Read(block.data(), block.size()) != block.size()) {
          ++missing;
          continue;
        }
        for (int64_t row = 0; row < n; ++row)
          for (int64_t col = 0; col < n; ++col) {
            const int64_t x = bx * n + col, y = by * n + row;
            if (!Holds(x, y)) continue;
            cells_[Index(x, y)] = world::DecodeCell(block.data() + world::kBlockHeaderBytes +
                                                    (row * n + col) * world::kCellBytes);
          }
      }
    }
    return missing;
  }

  bool Holds(int64_t x, int64_t y) const {
    return x >= x0_ && y >= y0_ && x < x0_ + width_ && y < y0_ + height_;
  }
  const world::TMapCell& At(int64_t x, int64_t y) const { return cells_[Index(x, y)]; }

 private:
  size_t Index(int64_t x, int64_t y) const {
    return static_cast<size_t>((y - y0_) * width_ + (x - x0_));
  }
  int64_t x0_, y0_, width_, height_;
  std::vector<world::TMapCell> cells_;
};

// Checks a library file before the game's reader loads it, so that a missing or wrong file
// gets its own message instead of an empty picture.
std::string CheckLibrary(const std::string& what, const std::string& path, bool tiles) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return what + " " + path + " is missing";
  const auto head = Head(path);
  const bool known =
      tiles ? HasMagic(head, "QLNTIL2") : HasMagic(head, "QLNOBJ3") || HasMagic(head, "QLNOBJ2");
  if (!known)
    return what + " " + path + " is not " +
           (tiles ? "a tile library (QLNTIL2)" : "an object library (QLNOBJ3 or QLNOBJ2)");
  const HostFile host(path);
  if (!host.files.Resolve(host.name))
    return what + " " + path + ": the game cannot open a file of that name";
  return {};
}

// After the game's reader loaded a library: an empty list from a header that promises entries
// means the file (or the index beside it) is damaged.
std::string CheckLoaded(const std::string& what, const std::string& path, int count) {
  const auto head = Head(path);
  if (count == 0 && HeaderCount(head) != 0)
    return what + " " + path +
           " is damaged (or so is the index .hdf beside it): no entry could be read";
  return {};
}

int RenderMap(const Args& a) {
  if (a.size() != 5 && a.size() != 9)
    return Fail("render-map needs MAP TILES OBJECTS ROOFS OUT.png [X Y W H]");
  const std::string& map_path = a[0];
  const std::string& out_path = a[4];

  // The map's header.
  std::error_code ec;
  platform::File map_file;
  if (!fs::is_regular_file(map_path, ec) || !map_file.Open(map_path, platform::File::Mode::kRead))
    return Fail("cannot read the map " + map_path);
  uint8_t header_bytes[world::kMapHeaderBytes];
  const size_t got = map_file.Read(header_bytes, sizeof header_bytes);
  const world::MapHeader h = world::ParseMapHeader(std::span<const uint8_t>(header_bytes, got));
  if (!h.valid) return Fail(map_path + ": not a map file (expected the magic QLNMAP2)");
  if (h.width <= 0 || h.height <= 0)
    return Fail(map_path + ": the map has no cells (width " + Str(h.width) + ", height " +
                Str(h.height) + ")");

  // The rectangle of cells.
  int64_t x = 0, y = 0, w = h.width, hgt = h.height;
  if (a.size() == 9) {
    const auto px = Number(a[5]), py = Number(a[6]), pw = Number(a[7]), ph = Number(a[8]);
    if (!px || !py || !pw || !ph) return Fail("X Y W H must be whole numbers");
    x = *px, y = *py, w = *pw, hgt = *ph;
    if (x < 0 || y < 0) return Fail("the rectangle's top-left cell must not be negative");
    if (w <= 0 || hgt <= 0) return Fail("the rectangle's width and height must be at least 1");
    if (x >= h.width || y >= h.height || w > h.width - x || hgt > h.height - y)
      return Fail("the rectangle " + Str(x) + ", " + Str(y) + ", " + Str(w) + " x " + Str(hgt) +
                  " cells is outside the map of " + Str(h.width) + " x " + Str(h.height) +
                  " cells");
  }
  const int64_t pic_w = w * world::kCellWidth, pic_h = hgt * world::kCellHeight;
  if (pic_w > kMaxPicture || pic_h > kMaxPicture)
    return Fail("the picture would be " + Str(pic_w) + " x " + Str(pic_h) + " pixels; at most " +
                Str(kMaxPicture) + " x " + Str(kMaxPicture) +
                " is made: give a rectangle X Y W H of at most " +
                Str(kMaxPicture / world::kCellWidth) + " x " +
                Str(kMaxPicture / world::kCellHeight) + " cells");

  // The libraries, each through a Files rooted at its own directory.
  const char* what[] = {"tile library", "object library", "roof library"};
  for (int i = 0; i < 3; ++i) {
    const std::string error = CheckLibrary(what[i], a[1 + static_cast<size_t>(i)], i == 0);
    if (!error.empty()) return Fail(error);
  }
  const HostFile tile_host(a[1]), object_host(a[2]), roof_host(a[3]);
  world::TTileDataList tiles(tile_host.files);
  world::TObjectDataList objects(object_host.files), roofs(roof_host.files);
  tiles.LoadFromFile(tile_host.name);
  objects.LoadFromFile(object_host.name);
  roofs.LoadFromFile(roof_host.name);
  for (const std::string& error :
       {CheckLoaded(what[0], a[1], tiles.Count()), CheckLoaded(what[1], a[2], objects.Count()),
        CheckLoaded(what[2], a[3], roofs.Count())})
    if (!error.empty()) return Fail(error);

  // The cells of the rectangle and of the margin whose pictures may reach into it.
  const int64_t ax0 = std::max<int64_t>(0, x - kReachLeftRight);
  const int64_t ay0 = std::max<int64_t>(0, y - kReachAbove);
  const int64_t ax1 = std::min<int64_t>(h.width, x + w + kReachLeftRight);
  const int64_t ay1 = std::min<int64_t>(h.height, y + hgt + kReachBelow);
  CellArea cells(ax0, ay0, ax1, ay1);
  const int unreadable = cells.Read(map_file, h);
  if (unreadable > 0)
    std::fprintf(stderr,
                 "datatool: %s is shorter than its size says: %d blocks drawn as empty cells\n",
                 map_path.c_str(), unreadable);

  // Positions are passed relative to the rectangle's top-left cell, so that the world pixel
  // (0, 0) is the picture's corner and no position grows with the map's size.
  PictureCanvas canvas(static_cast<int>(pic_w), static_cast<int>(pic_h));
  for (int64_t cy = y; cy < y + hgt; ++cy)
    for (int64_t cx = x; cx < x + w; ++cx)
      world::DrawCellGround(canvas, tiles, cells.At(cx, cy), static_cast<int>(cx - x),
                            static_cast<int>(cy - y), 0);
  int drawn_objects = 0, drawn_roofs = 0;
  for (int64_t cy = ay0; cy < ay1; ++cy)
    for (int64_t cx = ax0; cx < ax1; ++cx) {
      const int id = cells.At(cx, cy).ObjectId;
      if (id == 0) continue;
      const world::TObjectEntry* e = objects.GetEntry(id);
      const int frame = e ? world::ObjectFrame(*e, 0) : 0;
      canvas.DrawShadowedAt(objects.GetImage(id, frame, 0),
                            static_cast<int>(cx - x) * world::kCellWidth,
                            static_cast<int>(cy - y) * world::kCellHeight);
      ++drawn_objects;
    }
  for (int64_t cy = ay1 - 1; cy >= ay0; --cy)
    for (int64_t cx = ax0; cx < ax1; ++cx) {
      const int id = cells.At(cx, cy).RoofId;
      if (id == 0) continue;
      canvas.DrawAt(roofs.GetImage(id, 0, 0), static_cast<int>(cx - x) * world::kCellWidth,
                    static_cast<int>(cy - y) * world::kCellHeight, true);
      ++drawn_roofs;
    }

  if (!platform::WritePng555(out_path, canvas.picture.Bits(), static_cast<int>(pic_w),
                             static_cast<int>(pic_h), canvas.picture.Width()))
    return Fail("cannot write " + out_path);
  std::printf("%s: %lld x %lld pixels, cells %lld, %lld to %lld, %lld; %d objects, %d roofs\n",
              out_path.c_str(), static_cast<long long>(pic_w), static_cast<long long>(pic_h),
              static_cast<long long>(x), static_cast<long long>(y),
              static_cast<long long>(x + w - 1), static_cast<long long>(y + hgt - 1), drawn_objects,
              drawn_roofs);
  return 0;
}

// ---- info and export of the libraries

bool IsTileLibrary(const std::string&, const std::vector<uint8_t>& b) {
  return HasMagic(b, "QLNTIL2");
}
bool IsTileIndex(const std::string&, const std::vector<uint8_t>& b) {
  return HasMagic(b, "TILHDF");
}
bool IsObjectLibrary(const std::string&, const std::vector<uint8_t>& b) {
  return HasMagic(b, "QLNOBJ3") || HasMagic(b, "QLNOBJ2");
}
bool IsObjectIndex(const std::string&, const std::vector<uint8_t>& b) {
  return HasMagic(b, "OBJH3");
}

// A note when the game reads a library's records from the index beside it.
void IndexNote(const HostFile& host) {
  const std::string index = world::IndexFileName(host.name);
  if (index != host.name && host.files.Exists(index))
    std::printf("records read from the index %s beside it, as the game reads them\n",
                index.c_str());
}

std::string UnusableName(const std::string& path) {
  return path + ": the game cannot open a file of that name";
}

void PrintTile(const world::TTileEntry& e) {
  std::printf("%6d  kind %u  %d x %d x %d = %lld variants  %d x %d  data at %u\n", e.Id,
              static_cast<unsigned>(e.Kind), e.CountA, e.CountB, e.CountC,
              static_cast<long long>(e.Variants()), e.ImageWidth, e.ImageHeight, e.DataOffset);
}

void PrintObject(const world::TObjectEntry& e) {
  std::printf("%6u  %d frames  %d x %d  pivot %d, %d  animation %u delay %d  data at %u\n", e.Id,
              e.FrameCount, e.ImageWidth, e.ImageHeight, e.PivotX, e.PivotY,
              static_cast<unsigned>(e.AnimationKind), e.FrameDelay, e.DataOffset);
}

// How many records of `record` bytes an index holds after its header, or -1 when its count is
// negative or more than the file holds.
int64_t IndexRecords(const std::vector<uint8_t>& bytes, int64_t header, int64_t record) {
  const int64_t n = HeaderCount(bytes);
  const int64_t room = (static_cast<int64_t>(bytes.size()) - header) / record;
  return n < 0 || n > room ? -1 : n;
}

std::span<const uint8_t> RecordAt(const std::vector<uint8_t>& bytes, int64_t header, int64_t record,
                                  int64_t i) {
  return std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(header + i * record),
                                                 static_cast<size_t>(record));
}

int IndexDamaged(const std::string& path, const std::vector<uint8_t>& bytes) {
  return Fail(path + " is damaged: its header promises " + Str(HeaderCount(bytes)) +
              " records and the file is " + Str(static_cast<int64_t>(bytes.size())) + " bytes");
}

// The game opens an index only beside its library (under the library's name), so an index
// named on the command line is decoded here record by record with the game's record readers.
int TileInfo(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (HasMagic(bytes, "TILHDF")) {
    const int64_t n = IndexRecords(bytes, world::kTileHeaderBytes, world::kTileRecordBytes);
    if (n < 0) return IndexDamaged(path, bytes);
    std::printf("tile index TILHDF (records only, no pixels)\n%lld tiles\n",
                static_cast<long long>(n));
    for (int64_t i = 0; i < n; ++i)
      PrintTile(world::DecodeTileRecord(
          RecordAt(bytes, world::kTileHeaderBytes, world::kTileRecordBytes, i)));
    return 0;
  }
  const HostFile host(path);
  if (!host.files.Resolve(host.name)) return Fail(UnusableName(path));
  world::TTileDataList tiles(host.files);
  tiles.LoadFromFile(host.name);
  if (tiles.Count() == 0 && HeaderCount(bytes) != 0)
    return Fail(path + " is damaged: its header promises " + Str(HeaderCount(bytes)) +
                " tiles and none could be read");
  std::printf("tile library QLNTIL2\n%d tiles\n", tiles.Count());
  IndexNote(host);
  for (int i = 0; i < tiles.Count(); ++i) PrintTile(tiles.EntryAt(i));
  return 0;
}

int ObjectIndexInfo(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int64_t n = IndexRecords(bytes, world::kObjectHeaderBytes, world::kObjectRecordBytes);
  if (n < 0) return IndexDamaged(path, bytes);
  std::printf("object index OBJH3 (records only, no pixels)\n%lld objects\n",
              static_cast<long long>(n));
  for (int64_t i = 0; i < n; ++i)
    PrintObject(world::DecodeObjectRecord(
        RecordAt(bytes, world::kObjectHeaderBytes, world::kObjectRecordBytes, i)));
  return 0;
}

int ObjectInfo(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (HasMagic(bytes, "OBJH3")) return ObjectIndexInfo(path, bytes);
  const HostFile host(path);
  if (!host.files.Resolve(host.name)) return Fail(UnusableName(path));
  world::TObjectDataList objects(host.files);
  objects.LoadFromFile(host.name);
  const bool old = HasMagic(bytes, "QLNOBJ2");
  if (objects.Count() == 0 && HeaderCount(bytes) != 0)
    return Fail(path + " is damaged: its header promises " + Str(HeaderCount(bytes)) +
                " objects and none could be read");
  std::printf(
      "%s\n%d objects\n",
      old ? "object library QLNOBJ2 (older form, one frame each)" : "object library QLNOBJ3",
      objects.Count());
  if (!old) IndexNote(host);
  for (int i = 0; i < objects.Count(); ++i) PrintObject(objects.EntryAt(i));
  return 0;
}

int IndexExport(const std::string& path, const std::vector<uint8_t>&, const std::string&) {
  return Fail(path + " is an index: it holds records only, no pixels; export its library");
}

// Only the last entry of an identifier is ever shown, and only identifiers 0..5119.
bool Reachable(int64_t id, const void* entry, const void* found, const char* kind, int index) {
  if (entry == found) return true;
  std::fprintf(stderr, "datatool: %s entry %d (id %lld) skipped: %s\n", kind, index,
               static_cast<long long>(id),
               id < 0 || id >= world::kMaxTileId ? "the id is outside 0..5119"
                                                 : "a later entry has the same id");
  return false;
}

std::string Name(const char* kind, int64_t id, const char* part, int64_t n) {
  return std::string(kind) + "_" + Str(id) + "_" + part + Str(n) + ".png";
}

int TileExport(const std::string& path, const std::vector<uint8_t>& bytes,
               const std::string& outdir) {
  const HostFile host(path);
  if (!host.files.Resolve(host.name)) return Fail(UnusableName(path));
  world::TTileDataList tiles(host.files);
  tiles.LoadFromFile(host.name);
  if (tiles.Count() == 0 && HeaderCount(bytes) != 0)
    return Fail(path + " is damaged: no tile could be read");
  int written = 0, unreadable = 0, empty = 0;
  for (int i = 0; i < tiles.Count(); ++i) {
    const world::TTileEntry& e = tiles.EntryAt(i);
    if (!Reachable(e.Id, &e, tiles.Find(e.Id), "tile", i)) continue;
    if (e.ImageWidth <= 0 || e.ImageHeight <= 0) {
      ++empty;
      continue;
    }
    for (int64_t v = 0; v < e.Variants(); ++v) {
      const graphics::TA2Image* img = tiles.GetImage(e.Id, static_cast<int>(v), 0);
      if (e.Pixels.empty()) {  // the pixels lie beyond the end of the file
        ++unreadable;
        break;
      }
      const std::string file = (fs::path(outdir) / Name("tile", e.Id, "v", v)).string();
      if (!platform::WritePng555(file, img->Bits(), img->Width(), img->Height(), img->Width()))
        return Fail("cannot write " + file);
      ++written;
    }
  }
  std::printf("%d pictures\n", written);
  if (empty > 0) std::printf("%d tiles have no pixels (no size)\n", empty);
  if (unreadable > 0)
    return Fail(path + ": the pixels of " + Str(unreadable) +
                " tiles lie past the end of the file");
  return 0;
}

int ObjectExport(const std::string& path, const std::vector<uint8_t>& bytes,
                 const std::string& outdir) {
  if (HasMagic(bytes, "OBJH3")) return IndexExport(path, bytes, outdir);
  const HostFile host(path);
  if (!host.files.Resolve(host.name)) return Fail(UnusableName(path));
  world::TObjectDataList objects(host.files);
  objects.LoadFromFile(host.name);
  if (objects.Count() == 0 && HeaderCount(bytes) != 0)
    return Fail(path + " is damaged: no object could be read");
  int written = 0, unreadable = 0, empty = 0;
  for (int i = 0; i < objects.Count(); ++i) {
    const world::TObjectEntry& e = objects.EntryAt(i);
    if (!Reachable(e.Id, &e, objects.Find(static_cast<int>(std::min<uint32_t>(e.Id, INT32_MAX))),
                   "object", i))
      continue;
    if (e.FrameCount <= 0 || e.ImageWidth <= 0 || e.ImageHeight <= 0) {
      ++empty;
      continue;
    }
    for (int f = 0; f < e.FrameCount; ++f) {
      const graphics::TA2Image* img = objects.GetImage(static_cast<int>(e.Id), f, 0);
      if (e.Pixels.empty()) {
        ++unreadable;
        break;
      }
      const std::string file = (fs::path(outdir) / Name("object", e.Id, "f", f)).string();
      if (!platform::WritePng555(file, img->Bits(), img->Width(), img->Height(), img->Width(),
                                 true))
        return Fail("cannot write " + file);
      ++written;
    }
  }
  std::printf("%d pictures\n", written);
  if (empty > 0) std::printf("%d objects have no pixels (no frames or no size)\n", empty);
  if (unreadable > 0)
    return Fail(path + ": the pixels of " + Str(unreadable) +
                " objects lie past the end of the file");
  return 0;
}

}  // namespace

std::vector<FormatHandler> WorldFormats() {
  return {{"tile library (QLNTIL2)", &IsTileLibrary, &TileInfo, &TileExport},
          {"tile index (TILHDF)", &IsTileIndex, &TileInfo, &IndexExport},
          {"object library (QLNOBJ3, QLNOBJ2)", &IsObjectLibrary, &ObjectInfo, &ObjectExport},
          {"object index (OBJH3)", &IsObjectIndex, &ObjectInfo, &IndexExport}};
}

const std::vector<Verb>& WorldVerbs() {
  static const std::vector<Verb> verbs = {
      {"render-map", "MAP TILES OBJECTS ROOFS OUT.png [X Y W H]",
       "draws the map (or W x H cells from cell X, Y) with its tile, object and roof libraries "
       "as the game does, 32 x 24 pixels a cell, into a PNG of at most 16384 x 16384 pixels",
       &RenderMap},
  };
  return verbs;
}

}  // namespace datatool
