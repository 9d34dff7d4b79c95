// Client: the game. It works on the installation named by MORVANE_INSTALL (default: the
// current directory) and reads no other parameters. MORVANE_SCRIPT plays input from a script,
// MORVANE_RECORD records the connection, MORVANE_REPLAY plays a recording's server side,
// MORVANE_STATS keeps a count of the frames presented in a file (README).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "game/client.h"
#include "game/main_window.h"
#include "game/message_box.h"
#include "game/script.h"
#include "logon/logon_window.h"
#include "net/client_messages.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/wire_record.h"
#include "platform/audio.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "scene/char_list.h"
#include "shell/app_host.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool WriteFramePng(const graphics::TA2Image& frame, const std::string& path) {
  return platform::WritePng555(path, frame.Bits(), 640, 480, frame.Width());
}

}  // namespace

int main() {
  const std::string install = Env("MORVANE_INSTALL").empty() ? "." : Env("MORVANE_INSTALL");
  const platform::Files files(install);

  // A script is read before anything is shown: a line it cannot read ends the program.
  std::optional<game::TScript> script;
  if (const std::string path = Env("MORVANE_SCRIPT"); !path.empty()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "Client: cannot read the script %s\n", path.c_str());
      return 2;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    int line = 0;
    std::string why;
    script = game::ParseScript(text, &line, &why);
    if (!script) {
      std::fprintf(stderr, "Client: script %s line %d: %s\n", path.c_str(), line, why.c_str());
      return 2;
    }
  }

  shell::AppHost host(640, 480, "Morvane");
  platform::FontRenderer fonts;
  std::unique_ptr<platform::Audio> audio = platform::OpenSdlAudio(host.clock());
  if (!audio) audio = std::make_unique<platform::NullAudio>(host.clock());
  if (!host.Start()) {
    std::fprintf(stderr, "Client: no display\n");
    return 1;
  }
  // A scripted run draws the same random numbers every time (its pictures are the same); a
  // player's run fresh ones (the on-screen keyboard's place among them).
  const uint32_t seed = script ? 1u : std::random_device{}();
  shell::TSessionServices services{host.clock(), host.loop(), host.input(), host.display(),
                                   audio.get(),  files,       fonts,        seed};
  game::TClient client(services);
  game::TFrmM& main_window = client.Main();
  client.Session().OpenBrowser = [](const std::string& address) {
    return (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) &&
           platform::OpenUrl(address);
  };

  std::unique_ptr<net::TWireRecorder> recorder;
  if (const std::string path = Env("MORVANE_RECORD"); !path.empty()) {
    recorder = std::make_unique<net::TWireRecorder>(host.clock(), path);
    if (recorder->Ok())
      recorder->Attach(main_window.LogOn().Connection());
    else
      std::fprintf(stderr, "Client: cannot record to %s\n", path.c_str());
  }

  // A replay plays the server's side of a recording instead of connecting anywhere.
  std::unique_ptr<net::TWireReplayer> replayer;
  if (const std::string path = Env("MORVANE_REPLAY"); !path.empty()) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "Client: cannot read the recording %s\n", path.c_str());
      return 2;
    }
    if (!net::IsWireRecording(bytes)) {
      std::fprintf(stderr, "Client: %s is not a recording of a connection\n", path.c_str());
      return 2;
    }
    replayer = std::make_unique<net::TWireReplayer>(host.loop(), main_window.LogOn().Connection(),
                                                    std::move(bytes));
    if (!replayer->Ok())
      std::fprintf(stderr, "Client: %s: %s (what came before plays)\n", path.c_str(),
                   replayer->Error().c_str());
  }

  int status = 0;
  int64_t presented = 0;
  // The frames presented so far and the program's time, written after the first frame (its
  // time tells the start-up) and then every ten seconds (the soak reads the frame rate).
  const std::string stats_path = Env("MORVANE_STATS");
  auto write_stats = [&host, &presented, &stats_path] {
    if (std::FILE* f = std::fopen(stats_path.c_str(), "w")) {
      std::fprintf(f, "frames %lld ms %lld\n", static_cast<long long>(presented),
                   static_cast<long long>(host.clock().NowMs()));
      std::fclose(f);
    }
  };
  main_window.OnPresent = [&](const graphics::TA2Image& frame) {
    host.Present(frame.Bits(), frame.Width());
    if (++presented == 1 && !stats_path.empty()) write_stats();
  };
  std::unique_ptr<platform::Timer> stats_timer;
  if (!stats_path.empty()) {
    stats_timer = std::make_unique<platform::Timer>(host.loop(), 10000);
    stats_timer->OnTimer = write_stats;
    stats_timer->SetEnabled(true);
  }
  main_window.OnClose = [&] { host.loop().Post([&] { host.Quit(); }); };

  std::unique_ptr<game::TScriptRunner> runner;
  if (script) {
    game::TScriptRunner::Hooks hooks;
    hooks.answer = [&](bool ok) { return main_window.MessageBox().Answer(ok); };
    hooks.shot = [&](const std::string& file) {
      const bool ok = WriteFramePng(main_window.Frame(), file);
      if (!ok) std::fprintf(stderr, "Client: could not write %s\n", file.c_str());
      return ok;
    };
    hooks.quit = [&] {
      client.Session().SendData(net::WriteMessage(net::CQuit{}));
      client.Session().QuitFlag = true;
    };
    hooks.cell = [&]() -> std::optional<std::pair<int, int>> {
      const scene::TCharClass* me = main_window.Scene().FindCharacter(client.Session().PlayerId);
      if (!me) return std::nullopt;
      return std::pair<int, int>(me->CellX, me->CellY);
    };
    hooks.fail = [&](int code, const std::string& why) {
      std::fprintf(stderr, "Client: %s\n", why.c_str());
      status = code;
      host.loop().Post([&] { host.Quit(); });
    };
    runner = std::make_unique<game::TScriptRunner>(std::move(*script), host.loop(), host.input(),
                                                   std::move(hooks));
    main_window.LogOn().OnMessageHandled = [&](uint8_t code) { runner->MessageHandled(code); };
  }

  host.OnDisplayReady = [&] { client.SurfaceReady(); };
  client.SurfaceReady();  // the display is ready already
  if (runner) runner->Start();
  const int rc = host.Run();
  return status != 0 ? status : rc;
}
