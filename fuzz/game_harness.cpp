#include "game_harness.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "assetgen/generate.h"
#include "assetgen/sample_entry.h"
#include "game/main_window.h"
#include "graphics/image.h"
#include "logon/logon_window.h"
#include "net/connection.h"
#include "net/server_messages.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

struct Installation {
  fs::path dir;
  std::string path;
  const pid_t owner = ::getpid();
  Installation() {
    dir = fs::temp_directory_path() / ("morvane-fuzz-" + std::to_string(owner));
    fs::remove_all(dir);
    assetgen::Output out(dir.string());
    assetgen::GenerateInstallation(out);
    // A file where the captures' folder would be stops them (and runs that path).
    std::ofstream(dir / "capture") << "not a folder";
    // An empty preload list: the figures' libraries are loaded when first drawn, not all at
    // the first map entry, which would cost a copy that enters a map a tenth of a second.
    std::ofstream(dir / "sprite" / "Qln.b");
    path = dir.string();
  }
  ~Installation() {
    // Only the process that made it removes it, not a copy of it that ends.
    std::error_code ec;
    if (::getpid() == owner) fs::remove_all(dir, ec);
  }
};

}  // namespace

const std::string& FuzzInstallation() {
  static const Installation installation;
  return installation.path;
}

uint64_t FrameDigest(const graphics::TA2Image& frame) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < frame.Height(); ++y) {
    const uint16_t* row = frame.Row(y);
    for (int x = 0; x < frame.Width(); ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  return h;
}

HeadlessGame::HeadlessGame() : files(FuzzInstallation()) {
  display.Initialize(false);
  client = std::make_unique<game::TClient>(
      shell::TSessionServices{clock, loop, input, display, &audio, files, fonts});
  client->Main().OnPresent = [this](const graphics::TA2Image& frame) {
    ++frames_;
    if (keep_digests_) digests_.push_back(FrameDigest(frame));
  };
  // The connection replays: connects and bytes come only from the harness.
  client->Main().LogOn().Connection().SetReplay(true);
  client->SurfaceReady();
  client->Main().LogOn().Connection().ReplayConnect();
}

HeadlessGame::~HeadlessGame() = default;

void HeadlessGame::EnterWorld() {
  Dispatch(net::WriteMessage(assetgen::SampleMapEntry(kPlayer, "hero")));
  for (uint32_t id : {kPlayer, kFigure, kMonster}) {
    net::SCharacterEnters c;
    c.id = id;
    c.name = "figure";
    c.x = static_cast<uint16_t>(100 + id % 3);
    c.y = 104;
    c.feature.bytes[0] = id == kMonster ? 3 : 0;
    c.feature.bytes[37] = 1;
    for (int p = 0; p < 10; ++p) c.feature.bytes[5 + 2 * p] = 1;
    Dispatch(net::WriteMessage(c));
  }
}

void HeadlessGame::Advance(int ms) {
  const int64_t before = frames_;
  loop.Advance(ms);
  CheckFramesCame(before, ms);
}

void HeadlessGame::Stall(int ms) {
  const int64_t before = frames_;
  clock.Set(clock.NowMs() + ms);
  loop.Advance(0);
  CheckFramesCame(before, ms);
}

void HeadlessGame::CheckFramesCame(int64_t before, int ms) const {
  if (ms >= game::TFrmM::kFrameMs && frames_ == before && !client->Main().Closed())
    __builtin_trap();  // the frames stopped
}

void HeadlessGame::Receive(const std::vector<uint8_t>& record) {
  net::TConnection& c = client->Main().LogOn().Connection();
  if (c.OnMessage) c.OnMessage(record);
}

void HeadlessGame::Dispatch(const std::vector<uint8_t>& record) { client->Main().Dispatch(record); }

RecordHints HeadlessGame::Hints() const {
  RecordHints h;
  h.ids = {kPlayer, kFigure, kMonster};
  h.cell_x = 100;
  h.cell_y = 104;
  return h;
}

}  // namespace fuzz
