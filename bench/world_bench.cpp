// The world measured against this machine in the same run: the ground and the roofs of a full
// view (as memcpys of one 640 x 480 x 2-byte frame), a reload of the map window across a block
// boundary (its bytes, and its time against one fread of a file of that size), and the memory
// that 2,000 pictures of the tile and object libraries take and give back after the sweep.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "graphics/image.h"
#include "image_writers.h"
#include "platform/files.h"
#include "scene/back_screen.h"
#include "world/map.h"
#include "world/object_data.h"
#include "world/tile_data.h"
#include "world_writers.h"

namespace {

namespace fs = std::filesystem;
using graphics::Pack;

using bench::MemcpySeconds;
using bench::ReportMemcpys;

constexpr size_t kFrameBytes = 640 * 480 * 2;
constexpr int kMapCells = 200;
constexpr int kGroundTiles = 64;     // ids 1..64, 4 variants each
constexpr int kOverlayTiles = 16;    // ids 65..80, left half transparent
constexpr int kRoofs = 32;           // ids 1..32, 64 x 48
constexpr int kManyPictures = 1000;  // of each library for the memory measure

void Put(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The scratch installation, written once and removed at exit.
const fs::path& Root() {
  static const fs::path* root = [] {
    std::string tmpl = (fs::temp_directory_path() / "morvane-bench-world-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    auto* p = new fs::path(tmpl);

    std::vector<formats::TileRecord> tiles;
    tiles.push_back({0, 0, 1, 1, 1, 32, 24, std::vector<uint16_t>(32 * 24, Pack(4, 4, 4))});
    for (int id = 1; id <= kGroundTiles; ++id) {
      formats::TileRecord t{id, 0, 4, 1, 1, 32, 24, {}};
      for (int i = 0; i < 4 * 32 * 24; ++i)
        t.pixels.push_back(Pack((id + i) % 32, (id * 3 + i / 32) % 32, (i / 768 * 7) % 32));
      tiles.push_back(std::move(t));
    }
    for (int id = kGroundTiles + 1; id <= kGroundTiles + kOverlayTiles; ++id) {
      formats::TileRecord t{id, 0, 1, 1, 1, 32, 24, {}};
      for (int i = 0; i < 32 * 24; ++i)
        t.pixels.push_back(i % 32 < 16 ? 0 : Pack(id % 32, 20, (i / 32) % 32));
      tiles.push_back(std::move(t));
    }
    Put(*p / "tiles.til", formats::WriteTileLibrary(tiles));

    std::vector<formats::ObjectRecord> roofs;
    for (uint32_t id = 1; id <= kRoofs; ++id) {
      formats::ObjectRecord r{id, 0, 1, 0, 64, 48, -16, -24, 0, 0, {}};
      for (int i = 0; i < 64 * 48; ++i)
        r.pixels.push_back((i % 64 + i / 64) % 4 == 0 ? 0 : Pack(id % 32, 10, (i / 64) % 32));
      roofs.push_back(std::move(r));
    }
    Put(*p / "roofs.obj", formats::WriteObjectLibrary(roofs));

    formats::MapData map(kMapCells, kMapCells);
    for (int y = 0; y < kMapCells; ++y)
      for (int x = 0; x < kMapCells; ++x) {
        world::TMapCell& c = map.At(x, y);
        c.GroundTile = static_cast<uint16_t>(1 + (x * 7 + y * 3) % kGroundTiles);
        c.GroundVariant = static_cast<uint8_t>((x + y) % 4);
        if ((x + 2 * y) % 3 == 0)
          c.OverlayTile = static_cast<uint16_t>(kGroundTiles + 1 + (x * y) % kOverlayTiles);
        c.RoofId = static_cast<uint16_t>(1 + (x + y) % kRoofs);
      }
    Put(*p / "map.map", formats::WriteMap(map));

    std::vector<formats::TileRecord> many_tiles;
    std::vector<formats::ObjectRecord> many_objects;
    for (int id = 0; id < kManyPictures; ++id) {
      many_tiles.push_back({id, 0, 1, 1, 1, 32, 24, std::vector<uint16_t>(32 * 24, 1)});
      many_objects.push_back({static_cast<uint32_t>(id), 0, 1, 0, 64, 96, -32, -80, 0, 0,
                              std::vector<uint16_t>(64 * 96, 2)});
    }
    Put(*p / "many.til", formats::WriteTileLibrary(many_tiles));
    Put(*p / "many.obj", formats::WriteObjectLibrary(many_objects));
    // The back screen's weather pictures (not drawn here).
    fs::create_directories(*p / "ect");
    const formats::LibraryPicture drop{4, 4, 0, 0, std::vector<uint16_t>(16, 0x7FFF)};
    Put(*p / "ect" / "rain.qln", formats::WriteQln1({drop}));
    Put(*p / "ect" / "snow.qln", formats::WriteQln1({drop}));

    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    });
    return p;
  }();
  return *root;
}

// The map loaded around (100, 100), the camera on that cell, the pictures read once.
struct View {
  platform::Files files{Root().string()};
  world::TMap map{files};
  world::TTileDataList tiles{files};
  world::TObjectDataList roofs{files};
  scene::TBackScreen back{files};
  View() {
    tiles.LoadFromFile("tiles.til");
    roofs.LoadFromFile("roofs.obj");
    map.LoadMap("map.map", 100, 100);
    map.SetCenter(100, 100);
    back.SetCamera(100 * world::kCellWidth, 100 * world::kCellHeight, 0);
    map.DrawGround(back, tiles, 0);
    map.DrawRoofs(back, roofs, 0);
  }
};

void BM_DrawGround(benchmark::State& state) {
  View v;
  MemcpySeconds(kFrameBytes);
  for (auto _ : state) {
    v.map.DrawGround(v.back, v.tiles, 0);
    benchmark::DoNotOptimize(v.back.BackBuffer.Bits());
    benchmark::ClobberMemory();
  }
  state.SetLabel("23 x 19 cells, a third with overlays");
  ReportMemcpys(state, "memcpys_per_frame", kFrameBytes);
}
BENCHMARK(BM_DrawGround);

void BM_DrawRoofs(benchmark::State& state) {
  View v;
  MemcpySeconds(kFrameBytes);
  for (auto _ : state) {
    v.map.DrawRoofs(v.back, v.roofs, 0);
    benchmark::DoNotOptimize(v.back.BackBuffer.Bits());
    benchmark::ClobberMemory();
  }
  state.SetLabel("23 x 33 roof pieces of 64 x 48");
  ReportMemcpys(state, "memcpys_per_frame", kFrameBytes);
}
BENCHMARK(BM_DrawRoofs);

// The bytes one reload across a block boundary reads (nine blocks), measured once.
int64_t ReloadBytes() {
  static const int64_t bytes = [] {
    platform::Files files(Root().string());
    world::TMap map(files);
    map.LoadMap("map.map", 79, 100);
    const int64_t before = map.BytesRead();
    map.SetCenter(80, 100);
    return map.BytesRead() - before;
  }();
  return bytes;
}

// The player steps back and forth over the boundary between block columns 1 and 2: every step
// reloads the window.
void BM_ReloadAcrossBlock(benchmark::State& state) {
  platform::Files files(Root().string());
  world::TMap map(files);
  map.LoadMap("map.map", 79, 100);
  const int64_t read_before = map.BytesRead();
  const int reloads_before = map.Reloads();
  int x = 79;
  for (auto _ : state) {
    x = x == 79 ? 80 : 79;
    map.SetCenter(x, 100);
    benchmark::DoNotOptimize(map.GetCell(x, 100));
  }
  const int reloads = map.Reloads() - reloads_before;
  state.counters["bytes_per_reload"] =
      static_cast<double>(map.BytesRead() - read_before) / std::max(reloads, 1);
  state.counters["reloads_per_step"] = static_cast<double>(reloads) / state.iterations();
  state.SetBytesProcessed(map.BytesRead() - read_before);
}
BENCHMARK(BM_ReloadAcrossBlock);

// The same number of bytes as one reload, as a file opened and read with one fread.
void BM_FreadSameBytes(benchmark::State& state) {
  const int64_t bytes = ReloadBytes();
  const fs::path path = Root() / "same_bytes.bin";
  Put(path, std::vector<uint8_t>(static_cast<size_t>(bytes), 7));
  std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FreadSameBytes);

// Resident memory of the process in MiB.
double ResidentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// 1,000 tiles (32 x 24) and 1,000 objects (64 x 96) handed out once each, then left idle while
// the sweep runs until it has looked at every entry.
template <class List>
void SweepAll(List& list, int32_t& now, int32_t interval) {
  for (int i = 0; i < kManyPictures / world::kSweepBatch + 10; ++i) {
    now += interval + 1;
    list.Sweep(now);
  }
}

void BM_PictureMemory(benchmark::State& state) {
  for (auto _ : state) {
    platform::Files files(Root().string());
    world::TTileDataList tiles(files);
    world::TObjectDataList objects(files);
    tiles.LoadFromFile("many.til");
    objects.LoadFromFile("many.obj");
    malloc_trim(0);
    const double before = ResidentMiB();
    int32_t now = 1;
    unsigned sum = 0;
    for (int id = 0; id < kManyPictures; ++id) {
      sum += tiles.GetImage(id, 0, now)->Pixel(31, 23);
      sum += objects.GetImage(id, 0, now)->Pixel(63, 95);
    }
    benchmark::DoNotOptimize(sum);
    const double drawn = ResidentMiB();
    const int loaded = tiles.LoadedEntries() + objects.LoadedEntries();
    now += world::kLibraryIdleTicks + 1;
    SweepAll(tiles, now, world::TTileDataList::kSweepInterval);
    SweepAll(objects, now, world::TObjectDataList::kSweepInterval);
    const double swept = ResidentMiB();
    const int still_loaded = tiles.LoadedEntries() + objects.LoadedEntries();
    malloc_trim(0);
    const double trimmed = ResidentMiB();
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_drawn_MiB"] = drawn;
    state.counters["rss_swept_MiB"] = swept;
    state.counters["rss_trimmed_MiB"] = trimmed;
    state.counters["pictures_in_memory_drawn"] = loaded;
    state.counters["pictures_in_memory_swept"] = still_loaded;
  }
  state.SetLabel("1000 tiles of 32 x 24 and 1000 objects of 64 x 96");
}
BENCHMARK(BM_PictureMemory)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // fread's rate over the reload's: how many freads of the same bytes one reload takes.
  bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
      {"BM_FreadSameBytes", "BM_ReloadAcrossBlock"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
