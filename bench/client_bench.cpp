// The client measured against this machine in the same run:
// - composing one frame of the log-on screen (background, controls, the on-screen keyboard),
//   as memcpys of one 640 x 480 x 2-byte frame;
// - the Client program from its start to its first presented frame on the sample installation
//   (runs of MORVANE_FRAMES=1; the frame's time is when the program wrote its stats file right
//   after presenting it), and to its exit, minimum and median of many runs;
// - its largest resident memory while it shows the log-on screen for two seconds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assetgen/generate.h"
#include "assetgen/sample_entry.h"
#include "bench_util.h"
#include "game/client.h"
#include "game/main_window.h"
#include "logon/logon_window.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"
#include "ui/a2_edit.h"
#include "windows/attrib_window.h"
#include "windows/mini_map.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kFrameBytes = 640 * 480 * 2;

const fs::path& Installation() {
  static const fs::path* root = [] {
    std::string tmpl = (fs::temp_directory_path() / "morvane-bench-client-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    auto* p = new fs::path(tmpl);
    assetgen::Output out(p->string());
    assetgen::GenerateInstallation(out);
    // Nobody listens on port 1: the client stays at its log-on screen.
    std::FILE* f = std::fopen((*p / "addr.txt").c_str(), "wb");
    std::fputs("127.0.0.1,1,local,main\r\n", f);
    std::fclose(f);
    std::atexit([] { fs::remove_all(*root); });
    return p;
  }();
  return *root;
}

// A client on the sample installation, headless, on the given clock.
struct HeadlessClient {
  explicit HeadlessClient(platform::Clock& clock)
      : loop(clock), display(640, 480), audio(clock), files(Installation().string()) {
    display.Initialize(false);
    client = std::make_unique<game::TClient>(
        shell::TSessionServices{clock, loop, input, display, &audio, files, fonts});
  }
  ~HeadlessClient() { client.reset(); }
  platform::EventLoop loop;
  platform::Input input;
  platform::HeadlessDisplay display;
  platform::NullAudio audio;
  platform::Files files;
  platform::FontRenderer fonts;
  std::unique_ptr<game::TClient> client;
};

void BM_LogOnFrame(benchmark::State& state) {
  platform::ManualClock clock;
  HeadlessClient h(clock);
  game::TClient& client = *h.client;
  platform::EventLoop& loop = h.loop;
  client.SurfaceReady();
  client.Main().LogOn().Password().SetFocus();  // the on-screen keyboard shows
  loop.Advance(100);
  int presented = 0;
  client.Main().OnPresent = [&](const graphics::TA2Image&) { ++presented; };
  for (auto _ : state) {
    client.Main().FrameTick();
    benchmark::DoNotOptimize(client.Main().Frame().Bits());
  }
  if (presented == 0) state.SkipWithError("no frame was composed");
  bench::ReportMemcpys(state, "memcpys", kFrameBytes);
}
BENCHMARK(BM_LogOnFrame)->Unit(benchmark::kMicrosecond);

// The village plaza in full: 60 composed figures walking (all ten part layers, dyed, with
// shadows), 20 items, 10 animated objects, names and 5 speech bubbles; one whole frame of the
// loop (scene, map, windows, present) as memcpys of a frame. With effects, also 20 running
// effects on the figures and 5 flying magics always in the air. Busy adds rain, the chat
// overlay full of lines and the mini map open beside the bottom bar and the attribute window,
// and each iteration is a whole step of the program's loop on its clock (its timers, the
// frame composed and presented to the headless display).
enum class Plaza { kPlain, kEffects, kBusy };
void PlazaFrame(benchmark::State& state, Plaza level) {
  const bool effects = level != Plaza::kPlain;
  const bool busy = level == Plaza::kBusy;
  platform::ManualClock clock;
  HeadlessClient h(clock);
  game::TFrmM& m = h.client->Main();
  h.client->SurfaceReady();
  const net::SEnterMap e = assetgen::SampleMapEntry(1000001, "hero");
  m.Dispatch(net::WriteMessage(e));
  for (int i = 0; i < 60; ++i) {
    net::SCharacterEnters c;
    c.id = i == 0 ? 1000001u : static_cast<uint32_t>(500000 + i);
    c.name = "villager";
    c.x = static_cast<uint16_t>(100 + i % 12 - 6);
    c.y = static_cast<uint16_t>(104 + i / 12 - 3);
    c.direction = static_cast<uint16_t>(i % 8);
    c.feature.bytes[3] = static_cast<uint8_t>(i % 2);
    for (int p = 0; p < 10; ++p) {
      c.feature.bytes[5 + 2 * p] = static_cast<uint8_t>(1 + (i + p) % 2);
      c.feature.bytes[6 + 2 * p] = static_cast<uint8_t>(48 + (i * 7 + p) % 200);
    }
    m.Dispatch(net::WriteMessage(c));
  }
  for (int i = 0; i < 20; ++i) {
    net::SItemEnters it;
    it.id = static_cast<uint32_t>(300000 + i);
    it.name = "item";
    it.x = static_cast<uint16_t>(96 + i % 10);
    it.y = static_cast<uint16_t>(100 + i / 10 * 8);
    it.picture = static_cast<uint16_t>(i);
    m.Dispatch(net::WriteMessage(it));
  }
  for (int i = 0; i < 10; ++i) {
    net::SObjectEnters o;
    o.id = static_cast<uint32_t>(10005 + 10 * i);
    o.name = "brazier";
    o.x = static_cast<uint16_t>(94 + i * 2);
    o.y = 98;
    o.sprite = 2;
    o.mode = 1;
    o.last_frame = 5;
    m.Dispatch(net::WriteMessage(o));
  }
  for (int i = 1; i <= 5; ++i) {
    net::SSpeechBubble b;
    b.id = static_cast<uint32_t>(500000 + i * 7);
    b.text = "Hello from the plaza, traveller!";
    m.Dispatch(net::WriteMessage(b));
  }
  auto launch = [&m](int i) {
    net::SFlyingEffect fly;
    fly.source = static_cast<uint32_t>(500000 + 1 + (i * 11) % 59);
    fly.target = static_cast<uint32_t>(500000 + 1 + (i * 11 + 30) % 59);
    fly.sprite = static_cast<uint8_t>(1 + i % 2);
    fly.speed = 4;
    fly.hit_effect = 3001;
    m.Dispatch(net::WriteMessage(fly));
  };
  if (effects) {
    for (int i = 0; i < 20; ++i) {
      net::SCharacterEffect e;
      e.id = static_cast<uint32_t>(500000 + 1 + i * 2);
      e.effect = static_cast<uint16_t>(i % 2 == 0 ? 5 : 6);  // the fire aura and the slash
      e.param = 5;
      m.Dispatch(net::WriteMessage(e));
    }
    for (int i = 0; i < 5; ++i) launch(i);
  }
  if (busy) {
    net::SWeather rain;
    rain.fall_speed = 6;
    rain.max_particles = 400;
    rain.duration = 100000000;
    m.Dispatch(net::WriteMessage(rain));
    h.client->Session().ChatOverlay = true;
    for (int i = 0; i < 24; ++i) {
      net::SChatLine line;
      line.colour = static_cast<uint16_t>(0x7FFF - i * 300);
      line.text = "villager" + std::to_string(i) + " : anyone selling iron ore near the anvil?";
      m.Dispatch(net::WriteMessage(line));
    }
    net::SMapMarks marks;
    for (int i = 0; i < 40; ++i)
      marks.marks += (i ? "," : "") + std::string("mark:") + std::to_string(60 + i * 2) + ":" +
                     std::to_string(70 + i);
    m.Dispatch(net::WriteMessage(marks));
  }
  int presented = 0;
  m.OnPresent = [&](const graphics::TA2Image&) { ++presented; };
  // Where the busy frame's time goes: microseconds a frame from each step of the frame to the
  // next (the scene step holds the world, the chat overlay and the notices).
  std::map<std::string, double> step_us;
  std::string last_step;
  auto last_at = std::chrono::steady_clock::now();
  if (busy) {
    m.OnStep = [&](const char* name) {
      const auto now = std::chrono::steady_clock::now();
      if (!last_step.empty())
        step_us[last_step] += std::chrono::duration<double, std::micro>(now - last_at).count();
      last_step = name;
      last_at = now;
    };
  }
  int launched = 5;
  int32_t tick = 0;
  int step = 0;
  for (auto _ : state) {
    // Every figure takes a step now and then, so walking frames are composed and drawn.
    if (++step % 20 == 0) {
      for (int i = 1; i < 60; i += 3) {
        net::SCharacterWalks w;
        w.id = static_cast<uint32_t>(500000 + i);
        w.direction = static_cast<uint16_t>((step / 20 + i) % 8);
        w.x = static_cast<uint16_t>(100 + i % 12 - 6);
        w.y = static_cast<uint16_t>(104 + i / 12 - 3);
        m.Dispatch(net::WriteMessage(w));
      }
    }
    m.Scene().HoverChar = 500003;
    while (effects && m.Scene().FlyingMagicCount() < 5) launch(launched++);
    tick += 3;
    if (busy) {
      h.loop.Advance(30);  // the loop's own timers draw and present the frame
    } else {
      clock.Advance(30);
      m.FrameTick();
    }
    benchmark::DoNotOptimize(m.Frame().Bits());
  }
  for (const auto& [name, us] : step_us)
    if (us / static_cast<double>(state.iterations()) >= 5)
      state.counters[name] = us / static_cast<double>(state.iterations());
  if (presented < static_cast<int>(state.iterations()) * 9 / 10)
    state.SkipWithError("frames were not presented at every step");
  if (busy && !(m.MiniMap().Visible() && m.BackScreen().WeatherOn && m.Attrib().Visible()))
    state.SkipWithError("the busy frame is missing its rain, mini map or attribute window");
  if (effects) {  // what was running at the end, so the run shows it drew what it says
    size_t running = 0;
    for (const auto& c : m.Scene().Characters())
      running += c->Active ? c->Effects.Effects().size() : 0;
    state.counters["effects"] = static_cast<double>(running);
    state.counters["flying"] = static_cast<double>(m.Scene().FlyingMagicCount());
  }
  bench::ReportMemcpys(state, "memcpys", kFrameBytes);
}
void BM_PlazaFrame(benchmark::State& state) { PlazaFrame(state, Plaza::kPlain); }
BENCHMARK(BM_PlazaFrame)->Unit(benchmark::kMicrosecond);
void BM_PlazaFrameWithEffects(benchmark::State& state) { PlazaFrame(state, Plaza::kEffects); }
BENCHMARK(BM_PlazaFrameWithEffects)->Unit(benchmark::kMicrosecond);
// Goals: at most 25 memcpys of a frame, and the loop step at most 2 ms.
void BM_BusyFrameLoopStep(benchmark::State& state) { PlazaFrame(state, Plaza::kBusy); }
BENCHMARK(BM_BusyFrameLoopStep)->Unit(benchmark::kMicrosecond);

// Runs Client once on the installation; seconds of the run, seconds from its start to its
// first presented frame (the time its stats file was written then), and its largest resident
// memory.
bool RunClient(int frames, double* seconds, long* max_rss_kb, double* first_frame = nullptr) {
  const std::string install = Installation().string();  // made here, never in the child
  const std::string stats = (Installation() / "first-frame.stats").string();
  fs::remove(stats);
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setenv("MORVANE_STATS", stats.c_str(), 1);
    setenv("MORVANE_INSTALL", install.c_str(), 1);
    setenv("MORVANE_FRAMES", std::to_string(frames).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::freopen("/dev/null", "w", stderr);
    execl(CLIENT_PATH, "Client", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *max_rss_kb = usage.ru_maxrss;
  if (first_frame) {
    struct stat st {};
    if (::stat(stats.c_str(), &st) != 0) return false;
    *first_frame = static_cast<double>(st.st_mtim.tv_sec - wall.tv_sec) +
                   static_cast<double>(st.st_mtim.tv_nsec - wall.tv_nsec) / 1e9;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In this process: from making the client to its first composed frame (the files read, the
// windows made, the first frame), on a real clock and a headless display.
double InProcessStartUp() {
  platform::SteadyClock clock;
  Installation();
  const auto start = std::chrono::steady_clock::now();
  double first = 0;
  HeadlessClient h(clock);
  h.client->Main().OnPresent = [&](const graphics::TA2Image&) {
    if (first == 0)
      first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  h.client->SurfaceReady();
  h.client->Main().FrameTick();
  return first;
}

void ReportProgram() {
  std::vector<double> inside;
  for (int i = 0; i < 21; ++i) inside.push_back(InProcessStartUp());
  std::sort(inside.begin(), inside.end());
  std::printf("client made to first frame, in process (21 runs): minimum %.3f s, median %.3f s\n",
              inside.front(), inside[inside.size() / 2]);
  std::vector<double> runs, firsts;
  double s = 0, first = 0;
  long rss = 0;
  for (int i = 0; i < 41; ++i) {
    if (!RunClient(1, &s, &rss, &first)) {
      std::printf("Client did not run on %s\n", Installation().c_str());
      return;
    }
    runs.push_back(s);
    firsts.push_back(first);
  }
  std::sort(runs.begin(), runs.end());
  std::sort(firsts.begin(), firsts.end());
  std::printf(
      "Client program, start to its first presented frame (41 runs): minimum %.3f s, "
      "median %.3f s, maximum %.3f s (goal 0.3 s)\n",
      firsts.front(), firsts[firsts.size() / 2], firsts.back());
  std::printf(
      "Client program, start to first frame and exit: minimum %.3f s, median %.3f s, "
      "maximum %.3f s\n",
      runs.front(), runs[runs.size() / 2], runs.back());
  if (RunClient(66, &s, &rss))
    std::printf(
        "Client at its log-on screen for 2 s: largest resident memory %.1f MB (goal 60 MB)\n",
        rss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportProgram();
  return 0;
}
