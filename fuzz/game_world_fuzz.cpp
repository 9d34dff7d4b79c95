// Client messages with any bytes, in any order, against the game server's world on the sample
// maps with the sample world list (people, monsters, items, scenery): two players enter, the
// input is cut into messages for the first one (a length byte, then that many bytes: the code
// and its body), time moves on 60 ms a message and the world ticks in between; then both
// leave. Nothing may crash, read outside a buffer or stop the world from answering.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assetgen/world_assets.h"
#include "devserver/game_world.h"
#include "formats/world_list.h"
#include "formats/world_writers.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

struct Sink : devserver::Viewer {
  size_t records = 0;
  void Deliver(std::vector<uint8_t> record) override {
    if (record.size() < 3 || record[0] + record[1] * 256 + 2 != static_cast<int>(record.size()))
      __builtin_trap();  // every record carries its own length
    ++records;
  }
};

// The sample maps, written once into a folder of their own.
const platform::Files& Installation() {
  static const platform::Files files = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("morvane-fuzz-world-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const assetgen::MapSet& set : assetgen::MapSets()) {
      const auto bytes = formats::WriteMap(assetgen::BuildMap(set));
      platform::Files(dir.string()).WriteAll(set.map, bytes.data(), bytes.size());
    }
    const std::string list = formats::WriteWorldList(assetgen::SampleWorldList());
    platform::Files(dir.string()).WriteAll(formats::kWorldListFile, list.data(), list.size());
    const std::string village = platform::Utf8ToCp949("남부마을") + "\r\n";
    platform::Files(dir.string()).WriteAll("ect\\Village.txt", village.data(), village.size());
    return platform::Files(dir.string());
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const devserver::Log log(nullptr);
  devserver::GameWorld::Options options;
  options.seed = 7;
  devserver::GameWorld world(log, Installation(), options);
  std::string error;
  if (!world.Load(&error)) __builtin_trap();
  Sink me, other;
  devserver::CharacterRecord a, b;
  a.name = "fuzzer";
  a.items.push_back({3, "apple", 2, 5, 0});
  a.items.push_back({104, "stored", 1, 6, 0});
  b.name = "witness";
  b.map = ".\\South.map";
  b.x = world.Map(0).start_x + 2;
  b.y = world.Map(0).start_y;
  int64_t now = 1000;
  const uint32_t id = world.Enter(&me, a, now);
  world.Enter(&other, b, now);
  size_t at = 0;
  int count = 0;
  while (at < size && count < 400) {
    const size_t n = data[at++];
    const size_t take = std::min(n, size - at);
    world.Handle(id, std::span<const uint8_t>(data + at, take), now);
    at += take;
    now += 60;
    if (++count % 4 == 0) world.Tick(now);
  }
  const devserver::CharacterRecord left = world.Leave(id);
  if (left.name != a.name) __builtin_trap();
  for (const auto& item : left.items)
    if (item.slot < 0 || (item.slot >= 30 && item.slot < 100) || item.slot >= 140) __builtin_trap();
  return 0;
}
