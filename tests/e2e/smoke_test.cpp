// The real programs together: devserver serves a patch level, Updater (headless, SDL's dummy
// drivers) brings an empty installation to it and starts Client, which shows its first frames.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include "common/temp_dir.h"
#include "platform/png_file.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

template <class Pred>
bool WaitFor(Pred pred, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

TEST(SmokeTest, DevserverUpdaterAndClientTogether) {
  const fs::path bin = BIN_DIR;
  const test::TempDir tmp("smoke");
  const fs::path dir = tmp.path();
  fs::create_directories(dir / "install");
  fs::create_directories(dir / "old");
  fs::create_directories(dir / "new");
  std::ofstream(dir / "new" / "welcome.txt") << "hello from the patch server\r\n";
  const std::string build = (bin / "devserver").string() + " build-patch " +
                            (dir / "old").string() + " " + (dir / "new").string() + " --patches " +
                            (dir / "patches").string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0);

  const pid_t server = fork();
  ASSERT_GE(server, 0);
  // The server goes whatever happens below, so that a failed check never leaves it running.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0 && kill(pid, 0) == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{server};
  if (server == 0) {
    freopen((dir / "devserver.log").c_str(), "w", stderr);
    execl((bin / "devserver").c_str(), "devserver", "--install", (dir / "install").c_str(),
          "--patches", (dir / "patches").c_str(), "--div-port", "0", "--patch-port", "0",
          "--logon-port", "0", "--game-port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::smatch div, patch;
  std::string log;
  ASSERT_TRUE(WaitFor(
      [&] {
        log = ReadText(dir / "devserver.log");
        return std::regex_search(log, div,
                                 std::regex("distribution server listening on 127.0.0.1:(\\d+)")) &&
               std::regex_search(log, patch,
                                 std::regex("patch server listening on 127.0.0.1:(\\d+)"));
      },
      10))
      << log;
  std::ofstream(dir / "install" / "CPatch.ini")
      << "[PATCH]\r\nDIV_ADDRESS=127.0.0.1\r\nDIV_PORT=" << div[1]
      << "\r\nPATCH_ADDRESS=127.0.0.1\r\nPATCH_PORT=" << patch[1] << "\r\n";

  const std::string updater =
      "cd " + dir.string() + " && MORVANE_INSTALL=" + (dir / "install").string() +
      " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MORVANE_FRAMES=300"
      " MORVANE_DUMP=" +
      (dir / "%p.png").string() + " " + (bin / "Updater").string() + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(updater.c_str()), 0);
  EXPECT_EQ(ReadText(dir / "install" / "welcome.txt"), "hello from the patch server\r\n");
  std::ifstream level(dir / "install" / "patch.dat", std::ios::binary);
  char b[4] = {};
  level.read(b, 4);
  EXPECT_EQ(b[0], 1);
  EXPECT_TRUE(fs::exists(dir / "Updater.png"));

  // Client was started by the updater and writes its last frame when it ends (whole: it is
  // renamed into place once written).
  EXPECT_TRUE(WaitFor([&] { return fs::exists(dir / "Client.png"); }, 30));
  auto frame = platform::ReadPng((dir / "Client.png").string());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  // It shows its log-on window: this bare installation has no background pictures, so the
  // window is black, with the three buttons the client draws itself on their places; and as it
  // has no animation definitions either, the data check's message box stands in the middle.
  auto lit = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const size_t i = (static_cast<size_t>(y) * frame->width + x) * 4;
        n += frame->rgba[i] | frame->rgba[i + 1] | frame->rgba[i + 2] ? 1 : 0;
      }
    return n;
  };
  for (int x : {250, 335, 427})
    EXPECT_GT(lit(x, 313, 78, 24), 78 * 24 * 9 / 10) << "a button at " << x;
  EXPECT_EQ(lit(0, 0, 640, 100), 0) << "nothing above the log-on panel and the box";
  EXPECT_GT(lit(200, 160, 240, 80), 240 * 80 / 2) << "the message box";

  kill(server, SIGTERM);
  int status = 0;
  waitpid(server, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
