// The real Client program, headless, playing a script against the real devserver program: it
// logs on as a new account, creates a character, selects it and enters the map; the recording
// of its connection is read back with datatool. And the script's own errors.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "common/temp_dir.h"
#include "platform/png_file.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Rgb(const platform::RgbaImage& img, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
  return (uint32_t{img.rgba[i]} << 16) | (uint32_t{img.rgba[i + 1]} << 8) | img.rgba[i + 2];
}

// Runs a shell command; its exit status, its output in *out.
int Shell(const std::string& command, std::string* out = nullptr) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ClientProgram : ::testing::Test {
  test::TempDir dir;
  fs::path bin = BIN_DIR;
  pid_t server = -1;
  int logon_port = 0;

  void SetUp() override {
    ASSERT_EQ(Shell((bin / "assetgen").string() + " " + (dir / "install").string()), 0);
  }
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  void StartServer(const std::vector<std::string>& extra = {}) {
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
      freopen((dir / "devserver.log").c_str(), "w", stderr);
      std::vector<std::string> args = {"devserver", "--install", (dir / "install").string(),
                                       "--data", (dir / "data").string(), "--div-port", "0",
                                       "--patch-port", "0", "--logon-port", "0", "--game-port", "0"};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv((bin / "devserver").c_str(), argv.data());
      _exit(127);
    }
    std::smatch m;
    std::string log;
    for (int i = 0; i < 200; ++i) {
      log = ReadText(dir / "devserver.log");
      if (std::regex_search(log, m, std::regex("log-on server listening on 127.0.0.1:(\\d+)"))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(m.empty()) << log;
    logon_port = std::stoi(m[1]);
    std::ofstream(dir / "install" / "addr.txt", std::ios::binary)
        << "127.0.0.1," << logon_port << ",local,main\r\n";
  }
  int Client(const std::string& script, std::string* out, const std::string& extra_env = "") {
    std::ofstream(dir / "script.txt") << script;
    return Shell("cd " + dir.path().string() + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                   "MORVANE_INSTALL=" + (dir / "install").string() + " MORVANE_SCRIPT=" +
                   (dir / "script.txt").string() + " " + extra_env + " timeout 60 " +
                   (bin / "Client").string(),
               out);
  }
};

TEST_F(ClientProgram, PlaysAScriptFromLogOnToTheMapAndRecordsTheConnection) {
  StartServer();
  const std::string shot = (dir / "map.png").string();
  std::string out;
  const int status = Client(
      "wait 400\n"
      "click 400 250\ntype wanderer\nclick 400 285\ntype secret\nkey Enter\n"
      "await 3\nwait 100\n"
      "click 420 183\ntype 나그네\nclick 420 322\nawait 3\nwait 100\n"
      "click 290 162\nawait 9\nwait 200\n"
      "shot " + shot + "\nquit\n",
      &out, "MORVANE_RECORD=" + (dir / "wire.rec").string());
  EXPECT_EQ(status, 0) << out;
  auto frame = platform::ReadPng(shot);
  ASSERT_TRUE(frame) << out;
  ASSERT_EQ(frame->width, 640);
  // The map around the player: many colours in the game view, the bars beside and below it.
  std::set<uint32_t> colours;
  for (int y = 0; y < 340; y += 4)
    for (int x = 0; x < 440; x += 4) colours.insert(Rgb(*frame, x, y));
  EXPECT_GT(colours.size(), 20u) << "the ground of the map";
  const std::string log = ReadText(dir / "devserver.log");
  EXPECT_NE(log.find("wanderer"), std::string::npos) << log;

  std::string trace;
  ASSERT_EQ(Shell((bin / "datatool").string() + " trace " + (dir / "wire.rec").string(), &trace), 0) << trace;
  EXPECT_NE(trace.find("log-on"), std::string::npos) << trace;
  EXPECT_NE(trace.find("enter map"), std::string::npos);
  EXPECT_EQ(trace.find("secret"), std::string::npos) << "the password is never shown";
}

TEST_F(ClientProgram, ScriptErrorsEndTheProgramWithTheirStatus) {
  std::string out;
  EXPECT_EQ(Client("wait 10\nclick here\n", &out), 2);
  EXPECT_NE(out.find("line 2"), std::string::npos) << out;
  // Nobody answers: the awaited message never comes.
  std::ofstream(dir / "install" / "addr.txt", std::ios::binary) << "127.0.0.1,1,local,main\r\n";
  EXPECT_EQ(Client("await 3 300\n", &out), 3);
  EXPECT_NE(out.find("line 1"), std::string::npos) << out;
}

TEST_F(ClientProgram, AVersionRefusalIsShownAndAnswered) {
  StartServer({"--refuse-version"});
  const std::string shot = (dir / "refused.png").string();
  std::string out;
  EXPECT_EQ(Client("await 255\nwait 100\nshot " + shot + "\nanswer ok\nwait 100\n", &out), 0) << out;
  auto frame = platform::ReadPng(shot);
  ASSERT_TRUE(frame);
  // The box in the middle of the log-on screen: parchment under the text.
  EXPECT_NE(Rgb(*frame, 320, 220), 0u);
}

}  // namespace
