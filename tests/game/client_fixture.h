// The whole client in-process on a ManualClock, a HeadlessDisplay and NullAudio, against the
// devserver's log-on and game servers on the same event loop, over real sockets on loopback.
// Tests step the loop, click and type through the platform's input, and read the frame, the
// windows and what the servers logged.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "assetgen/generate.h"
#include "common/closed_port.h"
#include "common/share.h"
#include "common/temp_dir.h"
#include "devserver/account_store.h"
#include "devserver/character_store.h"
#include "devserver/game_server.h"
#include "devserver/game_world.h"
#include "devserver/log.h"
#include "devserver/logon_server.h"
#include "devserver/transfer_desk.h"
#include "game/client.h"
#include "game/main_window.h"
#include "game/message_box.h"
#include "logon/logon_window.h"
#include "logon/selchar_window.h"
#include "net/transport.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"

namespace game::test {

namespace fs = std::filesystem;

// The sample installation, made once per test program.
inline const fs::path& SampleInstallation() {
  static const ::test::TempDir dir("client-install");
  static const bool generated = [] {
    assetgen::Output out(dir.path().string());
    assetgen::GenerateInstallation(out);
    return out.Ok();
  }();
  EXPECT_TRUE(generated);
  return dir.path();
}

// An installation of the test's own: the sample's files linked in, and its own "addr.txt" and
// settings.
inline void LinkInstallation(const fs::path& to, int logon_port) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(SampleInstallation())) {
    const std::string name = entry.path().filename().string();
    if (name == "addr.txt" || name == "ClientIni.ini") continue;
    ::test::ShareEntry(entry.path(), to / name);
  }
  fs::copy_file(SampleInstallation() / "ClientIni.ini", to / "ClientIni.ini");
  std::ofstream(to / "addr.txt", std::ios::binary)
      << "127.0.0.1," << logon_port << "," << platform::K("로컬") << "," << platform::K("창조")
      << "\r\n";
}

// The client's messages as a peer of the test's own reads them off its socket: each the code
// byte and its body, in order.
struct ClientMessages {
  std::vector<std::vector<uint8_t>>& Read(platform::ClientSocket& peer) {
    uint8_t buf[4096];
    for (int n; (n = peer.ReceiveBuf(buf, sizeof buf)) > 0;) receiver.PutData(buf, n);
    receiver.Process(0);
    std::vector<uint8_t> packet(net::kMaxPacket);
    uint32_t n = 0;
    // Packet header (8 bytes), the message's length field (2), then the message.
    while (receiver.GetPacket(packet.data(), &n))
      if (n > 10) got.emplace_back(packet.begin() + 10, packet.begin() + n);
    return got;
  }
  // The messages of that code read so far.
  std::vector<std::vector<uint8_t>> OfCode(uint8_t code) const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& m : got)
      if (m[0] == code) out.push_back(m);
    return out;
  }
  net::TPacketReceiver receiver{"peer", 1 << 16};
  std::vector<std::vector<uint8_t>> got;
};

// Little-endian fields of a message as the layouts place them.
inline uint16_t U16At(const std::vector<uint8_t>& m, size_t at) {
  return at + 1 < m.size() ? static_cast<uint16_t>(m[at] | m[at + 1] << 8) : 0;
}
inline uint32_t U32At(const std::vector<uint8_t>& m, size_t at) {
  return U16At(m, at) | static_cast<uint32_t>(U16At(m, at + 2)) << 16;
}

// The log-on and game servers on `install` (the sample installation unless given).
struct Servers {
  Servers(platform::EventLoop& loop, const fs::path& data, devserver::LogOnServer::Options lo = {},
          const fs::path& install = SampleInstallation())
      : files(install.string()) {
    accounts = std::make_unique<devserver::AccountStore>(data.string());
    characters = std::make_unique<devserver::CharacterStore>(accounts->Path());
    devserver::GameWorld::Options wo;
    wo.wanderers = false;
    world = std::make_unique<devserver::GameWorld>(log, files, wo);
    std::string error;
    EXPECT_TRUE(world->Load(&error)) << error;
    devserver::GameServer::Options go;
    go.challenge_every_ms = 0;
    go.status_every_ms = 0;
    game = std::make_unique<devserver::GameServer>(loop, log, desk, *characters, *world, go);
    EXPECT_TRUE(game->Start("127.0.0.1", 0, &error)) << error;
    lo.game_port = game->Port();
    logon = std::make_unique<devserver::LogOnServer>(loop, log, *accounts, desk, lo);
    EXPECT_TRUE(logon->Start("127.0.0.1", 0, &error)) << error;
  }
  ~Servers() { Stop(); }
  void Stop() {
    if (game) game->SaveAll();
    logon.reset();
    game.reset();
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }
  std::vector<std::string> lines;
  devserver::Log log{[this](const std::string& l) { lines.push_back(l); }};
  platform::Files files;
  devserver::TransferDesk desk;
  std::unique_ptr<devserver::AccountStore> accounts;
  std::unique_ptr<devserver::CharacterStore> characters;
  std::unique_ptr<devserver::GameWorld> world;
  std::unique_ptr<devserver::GameServer> game;
  std::unique_ptr<devserver::LogOnServer> logon;
};

// One client on its own installation.
struct Client {
  Client(platform::ManualClock& clock, platform::EventLoop& loop, const fs::path& install)
      : files(install.string()), audio(clock), display(640, 480) {
    display.Initialize(false);
    shell::TSessionServices services{clock, loop, input, display, &audio, files, Fonts()};
    client = std::make_unique<TClient>(services);
    client->Main().OnPresent = [this](const graphics::TA2Image& f) {
      display.Present(f.Bits(), f.Width());
    };
    client->Main().OnClose = [this] { closed = true; };
    client->Main().LogOn().Random = [](int) { return 0; };
    client->SurfaceReady();
  }
  static platform::FontRenderer& Fonts() {
    static platform::FontRenderer fonts;
    return fonts;
  }
  TFrmM& Main() { return client->Main(); }
  shell::TSession& Session() { return client->Session(); }
  // The point of the game view over a cell's middle.
  std::pair<int, int> ScreenOf(int cx, int cy) {
    const scene::TBackScreen& b = Main().BackScreen();
    return {cx * 32 + 16 - b.CameraX + b.ViewWidth / 2,
            cy * 24 + 12 - b.CameraY + b.ViewHeight / 2};
  }

  void Click(int x, int y) {
    input.FeedMouseMove(x, y);
    input.FeedMouseButton(true, platform::MouseButton::kLeft, x, y, 1);
    input.FeedMouseButton(false, platform::MouseButton::kLeft, x, y, 1);
  }
  void Key(int vk) {
    input.FeedKey(true, vk);
    input.FeedKey(false, vk);
  }
  // ASCII typed key by key; anything else as committed text.
  void Type(const std::string& utf8) {
    for (char c : utf8) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        input.FeedText(utf8);
        return;
      }
    }
    for (char c : utf8) {
      const int vk = c >= 'a' && c <= 'z' ? c - 32 : c;
      input.FeedKey(true, vk, false, c);
      input.FeedText(std::string(1, c));
      input.FeedKey(false, vk);
    }
  }

  platform::Files files;
  platform::Input input;
  platform::NullAudio audio;
  platform::HeadlessDisplay display;
  std::unique_ptr<TClient> client;
  bool closed = false;
};

struct ClientTest : ::testing::Test {
  ::test::TempDir tmp;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  std::unique_ptr<Servers> servers;

  void StartServers(devserver::LogOnServer::Options lo = {},
                    const fs::path& install = SampleInstallation()) {
    servers = std::make_unique<Servers>(loop, tmp / "data", lo, install);
  }
  // `made` sees the client before any time passes (to record it from the start, say).
  std::unique_ptr<Client> MakeClient(const std::string& name = "client",
                                     const std::function<void(Client&)>& made = {}) {
    LinkInstallation(tmp / name, servers->logon->Port());
    auto c = std::make_unique<Client>(clock, loop, tmp / name);
    if (made) made(*c);
    // A code goes out at most once per 250 ms, counted from the start of the program: a
    // player never types that fast, a test has to wait for it.
    RunFor(260);
    return c;
  }
  // Program time passes in 10 ms steps while real time lets the sockets work; false when the
  // condition did not come within 15 s of real time.
  bool RunUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      loop.Advance(10);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  void RunFor(int ms) {
    for (int t = 0; t < ms; t += 10) {
      loop.Advance(10);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
};

// A client whose "addr.txt" names a closed port: no server, the messages are fed
// to it straight.
struct OfflineTest : ::testing::Test {
  ::test::TempDir tmp;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  std::unique_ptr<Client> c;
  void SetUp() override {
    LinkInstallation(tmp / "install", ::test::ClosedPort());
    c = std::make_unique<Client>(clock, loop, tmp / "install");
    loop.Advance(300);
  }
  void TearDown() override { c.reset(); }
};

// A client without a server whose sends, sounds, chat lines and queued pointer events are
// recorded.
struct RecordingTest : OfflineTest {
  std::vector<std::vector<uint8_t>> sent;
  std::vector<std::string> sounds;
  std::vector<std::pair<std::string, uint16_t>> chat;
  std::vector<std::tuple<int, int, int>> queued;  // code, window, slot

  void SetUp() override {
    OfflineTest::SetUp();
    shell::TSession& s = c->Session();
    s.SendHook = [this](const std::vector<uint8_t>& m) {
      sent.push_back(m);
      return true;
    };
    s.PlayEffect = [this](const std::string& name) { sounds.push_back(name); };
    s.AddChatLine = [this](const std::string& text, uint16_t colour, uint16_t) {
      chat.push_back({text, colour});
    };
    c->Main().WindowOf("TFrmBottom")->Show();
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const auto& m : sent) codes.push_back(m[0]);
    return codes;
  }
};

// Players on a running world.
struct WorldTest : ClientTest {
  // Logs on, makes a character and enters the map.
  // A `before_select` that stores the character made by Player() at a cell of the village.
  std::function<void()> StoredAt(const std::string& name, int x, int y) {
    return [this, name, x, y] {
      auto r = servers->characters->Load(name, name);
      ASSERT_TRUE(r);
      r->map = ".\\South.map";
      r->x = x;
      r->y = y;
      ASSERT_TRUE(servers->characters->Save(*r));
    };
  }
  // `before_select`: after the character was made, before it is chosen.
  std::unique_ptr<Client> Player(const std::string& account, const std::string& name,
                                 const std::function<void(Client&)>& made = {},
                                 const std::function<void()>& before_select = {}) {
    auto c = MakeClient(account, made);
    EXPECT_TRUE(RunUntil([&] { return c->Session().ConnectPhase == 1; }));
    c->Main().LogOn().Account().SetText(account);
    c->Main().LogOn().Password().SetText("secret");
    c->Main().LogOn().LogOnRequest();
    EXPECT_TRUE(RunUntil([&] { return c->Main().SelChar().Window().Form().Visible; }));
    c->Main().SelChar().NameEdit().SetText(name);
    c->Main().SelChar().Create();
    EXPECT_TRUE(RunUntil([&] { return c->Main().SelChar().List().ItemCount() == 1; }));
    RunFor(300);
    if (before_select) before_select();
    c->Main().SelChar().Select();
    EXPECT_TRUE(RunUntil([&] { return c->Main().MapEntered(); }));
    EXPECT_TRUE(RunUntil(
        [&] { return c->Main().Scene().FindCharacter(c->Session().PlayerId) != nullptr; }));
    return c;
  }
};

}  // namespace game::test
