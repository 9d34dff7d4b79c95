// The real programs run as processes for the end-to-end tests: a fresh sample installation
// (assetgen), a devserver on free ports with its data in the test's folder, and headless Client
// processes playing scripts against it, one at a time or side by side.
#pragma once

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
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"
#include "platform/png_file.h"

namespace e2e {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline uint32_t Rgb(const platform::RgbaImage& img, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
  return (uint32_t{img.rgba[i]} << 16) | (uint32_t{img.rgba[i + 1]} << 8) | img.rgba[i + 2];
}

// Runs a shell command; its exit status, its output in *out.
inline int Shell(const std::string& command, std::string* out = nullptr) {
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
  std::vector<pid_t> clients;  // started with Start and not yet finished
  // The program Client and Start run: the Linux Client, or a command that runs another build
  // of it (the Windows Client under Wine).
  std::string client_program = (bin / "Client").string();

  void SetUp() override {
    ASSERT_EQ(Shell((bin / "assetgen").string() + " " + (dir / "install").string()), 0);
  }
  void TearDown() override {
    for (pid_t c : clients) {
      kill(c, SIGKILL);
      waitpid(c, nullptr, 0);
    }
    StopServer();
  }
  void StartServer(const std::vector<std::string>& extra = {}) {
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
      freopen((dir / "devserver.log").c_str(), "w", stderr);
      std::vector<std::string> args = {"devserver",
                                       "--install",
                                       (dir / "install").string(),
                                       "--data",
                                       (dir / "data").string(),
                                       "--div-port",
                                       "0",
                                       "--patch-port",
                                       "0",
                                       "--logon-port",
                                       "0",
                                       "--game-port",
                                       "0"};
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
      if (std::regex_search(log, m, std::regex("log-on server listening on 127.0.0.1:(\\d+)")))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(m.empty()) << log;
    logon_port = std::stoi(m[1]);
    std::ofstream(dir / "install" / "addr.txt", std::ios::binary)
        << "127.0.0.1," << logon_port << ",local,main\r\n";
  }
  // Ends the server as an operator would (it keeps what the players left with); its status.
  int StopServer() {
    if (server <= 0) return -1;
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    server = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Command(const std::string& script_file, const std::string& extra_env) const {
    return "cd " + dir.path().string() + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
           "MORVANE_INSTALL=" + (dir / "install").string() + " MORVANE_SCRIPT=" + script_file +
           " " + extra_env + " exec timeout 300 " + client_program;
  }
  // Runs Client on a script to its end; its exit status, its output in *out.
  int Client(const std::string& script, std::string* out, const std::string& extra_env = "") {
    std::ofstream(dir / "script.txt") << script;
    return Shell(Command((dir / "script.txt").string(), extra_env), out);
  }
  // Starts Client on a script (kept as NAME.txt, its output in NAME.out) and goes on.
  pid_t Start(const std::string& name, const std::string& script,
              const std::string& extra_env = "") {
    std::ofstream(dir / (name + ".txt")) << script;
    const std::string command = Command((dir / (name + ".txt")).string(), extra_env) + " > " +
                                (dir / (name + ".out")).string() + " 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid > 0) clients.push_back(pid);
    return pid;
  }
  // Waits for a client Start began; its exit status (-1 when it was killed by a signal).
  int Finish(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    std::erase(clients, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

}  // namespace e2e
