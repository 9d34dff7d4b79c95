// Load on the local game server: the devserver program runs as its own process, and this program
// logs on 200 clients over loopback, spreads their characters over both maps, and lets them walk
// (about three steps a second each, as a player holding the mouse button) and chat for 60
// seconds. It reports the messages a second the server handled and sent, the server's share of
// one CPU, and whether any client was dropped.
//
//   bench_devserver_load [--clients=N] [--seconds=N]   (other arguments are ignored)
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assetgen/generate.h"
#include "devserver/character_store.h"
#include "devserver/protocol_client.h"
#include "devserver/server_map.h"
#include "net/client_messages.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Gives the whole file as a string, or an empty string when it cannot be opened. The start-up poll
// counts on that: the log may not exist yet when it is first read, and an empty text simply
// matches no port.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// User and system time of a process, in seconds.
double CpuSeconds(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  // The second field is the program's name in brackets, which may itself hold spaces or brackets,
  // so the count starts after the last ')'. Skipping ") " lands on field 3, the process state.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // i is the field's number in the stat line; 14 is user time and 15 system time, both in clock
  // ticks. At 100 ticks a second, 250 + 50 ticks give 3.0 s.
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// For use once the server runs: it stops the child, reaps it, and returns the exit code, so that
// main can leave with "return Fail(...)".
int Fail(pid_t server, const char* what) {
  std::fprintf(stderr, "load run stopped: %s\n", what);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return 1;
}

// What the load knows of one client. x and y are a prediction: set on entering the map, moved on
// with each step sent, and set back when the server refuses one. next_walk and next_say are clock
// times in milliseconds.
struct Player {
  std::unique_ptr<devserver::ProtocolClient> client;
  uint32_t id = 0;
  int map = 0, x = 0, y = 0;
  int64_t next_walk = 0, next_say = 0;
  uint64_t received = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int clients = 200, seconds = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Both option names are ten characters long with their "=", hence substr(10). Values below 1
    // become 1; text that is not a number makes stoi throw.
    if (a.rfind("--clients=", 0) == 0) clients = std::max(1, std::stoi(a.substr(10)));
    if (a.rfind("--seconds=", 0) == 0) seconds = std::max(1, std::stoi(a.substr(10)));
  }
  const fs::path root = fs::temp_directory_path() / "morvane-devserver-load";
  const fs::path install = root / "install", data = root / "data", patches = root / "patches";
  // The accounts start empty in every run, so each character can be created anew under the same
  // names. The installation is kept: a South.map already there means it is used again as it is.
  fs::remove_all(data);
  fs::create_directories(patches);
  if (!fs::exists(install / "South.map")) {
    fs::create_directories(install);
    assetgen::Output out(install.string());
    assetgen::GenerateInstallation(out);
  }
  const platform::Files files(install.string());
  devserver::ServerMap maps[2];
  std::string error;
  // The maps are read here as well as by the server, so that walkable cells can be chosen without
  // asking it. Player::map is the index: 0 is South, 1 is North.
  if (!maps[0].Load(files, ".\\South.map", &error) ||
      !maps[1].Load(files, ".\\North.map", &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  // A character's home village: the first of the installation's list.
  const std::string villages = ReadText(install / "ect" / "Village.txt");
  const std::string village = villages.substr(0, villages.find_first_of("\r\n"));

  const fs::path log_path = root / "devserver.log";
  // The child sends its stderr to the log, where the parent looks for the ports. It leaves by
  // _exit when something fails, so that it does not run the parent's exit handlers or flush its
  // copied buffers.
  const pid_t server = fork();
  if (server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives this program
    if (!freopen(log_path.c_str(), "w", stderr)) _exit(126);
    execl(DEVSERVER_PATH, "devserver", "--install", install.c_str(), "--data", data.c_str(),
          "--patches", patches.c_str(), "--div-port", "0", "--patch-port", "0", "--logon-port", "0",
          "--game-port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  int logon_port = 0, game_port = 0;
  // At most 500 looks 20 ms apart, about 10 seconds, ending as soon as both ports are known. The
  // ports were given as 0, so the real numbers stand only in the log.
  for (int i = 0; i < 500 && (logon_port == 0 || game_port == 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string log = ReadText(log_path);
    std::smatch m;
    if (std::regex_search(log, m, std::regex("log-on server listening on [0-9.]+:(\\d+)")))
      logon_port = std::stoi(m[1]);
    if (std::regex_search(log, m, std::regex("game server listening on [0-9.]+:(\\d+)")))
      game_port = std::stoi(m[1]);
  }
  if (!logon_port || !game_port) {
    std::fprintf(stderr, "devserver did not start:\n%s\n", ReadText(log_path).c_str());
    kill(server, SIGTERM);
    return 1;
  }

  platform::SteadyClock clock;
  platform::EventLoop loop(clock);
  std::mt19937 rng(42);
  devserver::CharacterStore store((data / "accounts.db").string());
  std::vector<Player> players(static_cast<size_t>(clients));
  auto until = [&](const std::function<bool()>& done) { return loop.RunUntil(done, 20000); };

  // Log-ons one after the other (the server hands one log-on per address at a time to the game
  // server), each character placed somewhere walkable before it is selected.
  const auto setup_start = clock.NowMs();
  for (int i = 0; i < clients; ++i) {
    Player& p = players[static_cast<size_t>(i)];
    char account[16];
    std::snprintf(account, sizeof account, "load%03d", i);
    p.client = std::make_unique<devserver::ProtocolClient>(loop);
    p.client->keep_records = false;
    auto* c = p.client.get();
    // The first record of each code since the last request.
    std::map<int, std::vector<uint8_t>> got;
    // Byte 2 of a record is its code, and emplace keeps the first record of a code. The handler
    // refers to got, which lives for one turn of the loop, so it must be replaced before the turn
    // ends.
    c->OnRecord = [&](const std::vector<uint8_t>& r) { got.emplace(r[2], r); };
    auto await = [&](int code) { return until([&] { return got.count(code) > 0; }); };
    c->Connect("127.0.0.1", logon_port);
    // A closed connection ends the wait too, so that a refusal is reported at once and not after
    // the 20 seconds of until.
    if (!until([&] { return c->connected() || c->closed(); }) || c->closed())
      return Fail(server, "cannot reach the log-on server");
    net::CLogOn logon;
    logon.account = account;
    logon.password = "loadpass";
    c->Send(logon);
    if (!await(254)) {
      return Fail(server, "no transfer to the game server");
    }
    c->Close();
    c->Connect("127.0.0.1", game_port);
    if (!until([&] { return c->connected() || c->closed(); }) || c->closed())
      return Fail(server, "cannot reach the game server");
    // Cleared before a request, so that an earlier record with the same code cannot pass for its
    // answer.
    got.clear();
    c->Send(net::CGameHello{});
    if (!await(3)) return Fail(server, "no character list");
    net::CCreateCharacter create;
    create.name = account;
    create.village = village;
    got.clear();
    c->Send(create);
    if (!await(2)) return Fail(server, "no answer to the creation");
    // The answer alone does not tell whether the creation succeeded; finding the character in the
    // store does. Account and character share one name.
    auto rec = store.Load(account, account);
    if (!rec) {
      return Fail(server, "character not made");
    }
    p.map = i % 2;
    const devserver::ServerMap& m = maps[p.map];
    // Draws cells until one is walkable, staying five cells off each edge: on a map 200 wide, x
    // runs from 5 to 194. It would not end on a map without a walkable cell in that area.
    do {
      p.x = std::uniform_int_distribution<int>(5, m.Width() - 6)(rng);
      p.y = std::uniform_int_distribution<int>(5, m.Height() - 6)(rng);
    } while (!m.CanMove(p.x, p.y));
    rec->map = p.map ? ".\\North.map" : ".\\South.map";
    rec->x = p.x;
    rec->y = p.y;
    // Must come before the selection, which is when the character enters the map at the stored
    // place.
    store.Save(*rec);
    net::CSelectCharacter select;
    select.name = std::string(account) + ":x";
    got.clear();
    c->Send(select);
    if (!await(9)) return Fail(server, "no map entry");
    const auto entered = net::ReadMessage<net::SEnterMap>(got[9]);
    p.id = entered.id;
    // The server's word on the position replaces the cell drawn above, since each walk message
    // states where the step starts.
    p.x = entered.x;
    p.y = entered.y;
    // Takes the place of the set-up handler and its reference to got. Holding a reference to p is
    // possible because the vector got its full size at the start and does not grow.
    c->OnRecord = [&p](const std::vector<uint8_t>& r) {
      ++p.received;
      if (r[2] == 15) {  // put back: a refused step
        const auto placed = net::ReadMessage<net::SCharacterPlaced>(r);
        if (placed.id == p.id) {
          p.x = placed.x;
          p.y = placed.y;
        }
      }
    };
  }
  const double setup_s = static_cast<double>(clock.NowMs() - setup_start) / 1000.0;

  // The load: walking and chatting.
  uint64_t walks = 0, says = 0;
  const int64_t start = clock.NowMs();
  // Taken after the set-up, so that the log-ons do not count in the server's CPU share; the
  // received counts are reset below for the same reason.
  const double cpu_start = CpuSeconds(server);
  for (auto& p : players) {
    // Random first times spread the clients out; otherwise all would send in the same tick.
    p.next_walk = start + std::uniform_int_distribution<int>(0, 350)(rng);
    p.next_say = start + std::uniform_int_distribution<int>(0, 5000)(rng);
    p.received = 0;
  }
  platform::Timer pace(loop, 10);
  pace.OnTimer = [&] {
    const int64_t now = clock.NowMs();
    for (auto& p : players) {
      if (now >= p.next_walk) {
        // Counted from now and not from the time that was due, so a late tick causes no burst of
        // steps to catch up. The mean of 340 ms gives nearly three steps a second, or some 590 a
        // second for 200 clients.
        p.next_walk = now + std::uniform_int_distribution<int>(300, 380)(rng);
        const devserver::ServerMap& m = maps[p.map];
        // Up to eight random directions, which may repeat. If all of them are blocked, the player
        // stands still until its next turn.
        for (int tries = 0; tries < 8; ++tries) {
          const int d = std::uniform_int_distribution<int>(0, 7)(rng);
          const int nx = p.x + devserver::kStepX[d], ny = p.y + devserver::kStepY[d];
          if (!m.CanMove(nx, ny)) continue;
          net::CWalk w;
          // The message names the cell the step starts from, so it is filled in before x and y
          // move on. The step is then taken as done without waiting; this map does not show other
          // characters, so the server may still refuse it and send code 15.
          w.direction = static_cast<uint16_t>(d);
          w.x = static_cast<uint16_t>(p.x);
          w.y = static_cast<uint16_t>(p.y);
          p.client->Send(w);
          p.x = nx;
          p.y = ny;
          ++walks;
          break;
        }
      }
      if (now >= p.next_say) {
        p.next_say = now + std::uniform_int_distribution<int>(4000, 6000)(rng);
        net::CSay say;
        say.text = "hello from load " + std::to_string(p.id);
        p.client->Send(say);
        ++says;
      }
    }
  };
  pace.SetEnabled(true);
  // The condition is never true, so the loop runs for the full time.
  loop.RunUntil([] { return false; }, seconds * 1000);
  pace.SetEnabled(false);
  const double elapsed = static_cast<double>(clock.NowMs() - start) / 1000.0;
  // Read while the server still runs, because its /proc entry is gone once it has been reaped.
  const double cpu = CpuSeconds(server) - cpu_start;
  int dropped = 0;
  uint64_t received = 0;
  for (const auto& p : players) {
    // closed() adds 1 for each lost connection. It must be asked before the clients are destroyed
    // below.
    dropped += p.client->closed();
    received += p.received;
  }
  players.clear();
  loop.RunUntil([] { return false; }, 300);
  kill(server, SIGTERM);
  int status = 0;
  // Waiting for the end before reading the log makes sure that the totals, if the server writes
  // them on its way out, are in the file.
  waitpid(server, &status, 0);
  const std::string log = ReadText(log_path);
  std::smatch m;
  // -1 stays, and is printed, when the log has no line of totals.
  long long handled = -1, refused = -1;
  if (std::regex_search(log, m,
                        std::regex("game server handled (\\d+) messages, refused (\\d+)"))) {
    handled = std::stoll(m[1]);
    refused = std::stoll(m[2]);
  }

  std::printf("clients: %d logged on, characters chosen and placed in %.1f s\n", clients, setup_s);
  std::printf("load: %.1f s, %llu walks and %llu chat lines sent: %.0f client messages/s\n",
              elapsed, static_cast<unsigned long long>(walks),
              static_cast<unsigned long long>(says), static_cast<double>(walks + says) / elapsed);
  std::printf(
      "server: %lld messages handled in all (%lld refused: steps onto taken cells and "
      "the like), %.0f server messages/s received by the clients\n",
      handled, refused, static_cast<double>(received) / elapsed);
  std::printf("server CPU: %.2f s in %.1f s = %.1f %% of one core\n", cpu, elapsed,
              100.0 * cpu / elapsed);
  std::printf("clients dropped: %d\n", dropped);
  // Success needs every client still connected and a server that ended by itself with code 0; one
  // killed by the signal fails WIFEXITED.
  return dropped == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
