// Arbitrary bytes as a tile library, as an object library (either form), and as the index
// beside a valid small tile or object library: every image handed out for the identifiers found
// has all the pixels its size says (each is read), and the sweep releases them without harm.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "platform/files.h"
#include "world/object_data.h"
#include "world/tile_data.h"
#include "world_writers.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& p, const uint8_t* data, size_t size) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A scratch directory with a valid tile library "c.til" and object library "d.obj"; each input
// goes to "a.til", "b.obj" and the indexes "c.hdf" and "d.hdf".
const fs::path& Root() {
  // Made once and never destroyed, so that the exit handler still has it.
  static const fs::path* root = [] {
    auto* p = new fs::path(fs::temp_directory_path() /
                           ("morvane-fuzz-world_libraries-" + std::to_string(getpid())));
    fs::create_directories(*p);
    std::vector<formats::TileRecord> tiles = {
        {0, 0, 1, 1, 1, 32, 24, std::vector<uint16_t>(32 * 24, 7)},
        {3, 1, 2, 1, 2, 32, 24, std::vector<uint16_t>(4 * 32 * 24, 9)}};
    const auto til = formats::WriteTileLibrary(tiles);
    Put(*p / "c.til", til.data(), til.size());
    std::vector<formats::ObjectRecord> objects = {
        {5, 1, 3, 10, 8, 12, -4, -10, 0, 0, std::vector<uint16_t>(3 * 8 * 12, 11)},
        {6, 0, 1, 0, 64, 96, 0, 0, 0, 0, std::vector<uint16_t>(64 * 96, 13)}};
    const auto obj = formats::WriteObjectLibrary(objects);
    Put(*p / "d.obj", obj.data(), obj.size());
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    });
    return p;
  }();
  return *root;
}

unsigned ReadAll(const graphics::TA2Image* image) {
  if (!image) __builtin_trap();
  unsigned sum = 0;
  for (int y = 0; y < image->Height(); ++y)
    for (int x = 0; x < image->Width(); ++x) sum += image->Row(y)[x];
  return sum;
}

template <class List>
unsigned Exercise(List& list) {
  unsigned sum = 0;
  int32_t now = 1;
  for (int i = 0; i < list.Count(); ++i) {
    const int id = static_cast<int>(list.EntryAt(i).Id);
    for (int v = -1; v <= 3; ++v) sum += ReadAll(list.GetImage(id, v, now));
  }
  for (int round = 0; round < 4 && list.Count() > 0; ++round) {
    now += 50000;
    list.Sweep(now);
  }
  if (list.Count() > 0) sum += ReadAll(list.GetImage(static_cast<int>(list.EntryAt(0).Id), 0, now));
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = Root();
  for (const char* name : {"a.til", "b.obj", "c.hdf", "d.hdf"}) Put(root / name, data, size);
  const platform::Files files(root.string());
  unsigned sum = 0;
  {
    world::TTileDataList tiles(files);
    tiles.LoadFromFile("a.til");
    sum += Exercise(tiles);
  }
  {
    world::TObjectDataList objects(files);
    objects.LoadFromFile("b.obj");
    sum += Exercise(objects);
  }
  {
    world::TTileDataList tiles(files);
    tiles.LoadFromFile("c.til");  // reads the index c.hdf
    sum += Exercise(tiles);
  }
  {
    world::TObjectDataList objects(files);
    objects.LoadFromFile("d.obj");  // reads the index d.hdf
    sum += Exercise(objects);
  }
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
