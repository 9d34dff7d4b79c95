// Server messages with any bytes through the client's whole dispatcher in the game phase: a
// headless client on the sample installation has entered the village with its character and
// some figures around; the input is cut into records (a length byte, then that many bytes: the
// code and its body, written behind a two-byte length field as the connection hands them
// over); after every record time moves on and the frame loop runs. Nothing may crash, read
// outside a buffer or stop the frames.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assetgen/generate.h"
#include "assetgen/sample_entry.h"
#include "game/client.h"
#include "game/main_window.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"

namespace {

struct Game {
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::Input input;
  platform::HeadlessDisplay display{640, 480};
  platform::NullAudio audio{clock};
  std::unique_ptr<platform::Files> files;
  platform::FontRenderer fonts;
  std::unique_ptr<game::TClient> client;
  int64_t frames = 0;

  Game() {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("morvane-fuzz-client-" + std::to_string(::getpid()));
    if (!std::filesystem::exists(dir / "South.map")) {
      assetgen::Output out(dir.string());
      assetgen::GenerateInstallation(out);
    }
    // Captures and the chat log would fill the disk over a long run: a file where their
    // folder would be stops them (and runs that path).
    if (!std::filesystem::exists(dir / "capture")) std::ofstream(dir / "capture") << "not a folder";
    files = std::make_unique<platform::Files>(dir.string());
    display.Initialize(false);
    client = std::make_unique<game::TClient>(
        shell::TSessionServices{clock, loop, input, display, &audio, *files, fonts});
    client->Main().OnPresent = [this](const graphics::TA2Image&) { ++frames; };
    client->SurfaceReady();
  }

  void Enter() {
    const net::SEnterMap e = assetgen::SampleMapEntry(1000001, "hero");
    client->Main().Dispatch(net::WriteMessage(e));
    for (uint32_t id : {1000001u, 500001u, 500002u}) {
      net::SCharacterEnters c;
      c.id = id;
      c.name = "figure";
      c.x = static_cast<uint16_t>(100 + id % 3);
      c.y = 104;
      c.feature.bytes[0] = id == 500002u ? 3 : 0;
      c.feature.bytes[37] = 1;
      for (int p = 0; p < 10; ++p) c.feature.bytes[5 + 2 * p] = 1;
      client->Main().Dispatch(net::WriteMessage(c));
    }
  }
};

Game& TheGame() {
  static Game* g = new Game();
  return *g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game& g = TheGame();
  g.Enter();
  size_t at = 0;
  while (at < size) {
    const size_t n = data[at++];
    const size_t take = std::min(n, size - at);
    std::vector<uint8_t> record(2 + take);
    record[0] = static_cast<uint8_t>(take & 0xFF);
    record[1] = static_cast<uint8_t>(take >> 8);
    std::copy(data + at, data + at + take, record.begin() + 2);
    at += take;
    g.client->Main().Dispatch(record);
    const int64_t before = g.frames;
    g.loop.Advance(30);
    if (g.frames == before && !g.client->Main().Closed()) __builtin_trap();  // the frames stopped
  }
  return 0;
}

// The installation is made before the fuzzing starts, outside the time limit of each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheGame();
  return 0;
}
