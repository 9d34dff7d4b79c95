// The Windows Client (cross-built, run under Wine with SDL's dummy drivers) against the Linux
// devserver: log-on, a new character, the map and a walk; every screenshot equals, pixel for
// pixel, the Linux Client's on the same script against a fresh server of its own.
#include <cstring>

#include "programs.h"

namespace {

using e2e::ClientProgram;
using e2e::ReadText;

namespace fs = std::filesystem;

std::string Script(const fs::path& shots) {
  const std::string s = shots.string();
  return "wait 600\nshot " + s +
         "/logon.png\n"
         "click 400 250\ntype walker01\nclick 400 285\ntype morvane\nkey Enter\nawait 3\n"
         "wait 600\nshot " +
         s +
         "/select.png\n"
         "click 420 183\ntype 걷는이\nclick 420 322\nawait 3\nwait 600\n"
         "shot " +
         s +
         "/created.png\n"
         "click 290 162\nawait 9\nwait 1500\nshot " +
         s +
         "/map.png\n"
         // Three cells to the right, held until the server has put the figure there.
         "down 330 170 right\nawaitcell 103 104 15000\nup 330 170 right\nwait 1500\nshot " +
         s + "/walked.png\nquit\n";
}

TEST_F(ClientProgram, TheWindowsClientUnderWineDrawsWhatTheLinuxClientDraws) {
  const fs::path windows_client = fs::path(WINDOWS_BIN_DIR) / "Client.exe";
  if (!fs::exists(windows_client))
    GTEST_SKIP() << "no Windows build at " << WINDOWS_BIN_DIR << " (tools/scripts/test_windows.sh)";

  // The Linux Client first, against a server of its own where only the players move.
  fs::create_directories(dir / "linux");
  StartServer({"--still"});
  std::string out;
  ASSERT_EQ(Client(Script(dir / "linux"), &out), 0) << out;
  ASSERT_EQ(StopServer(), 0);

  // Then the Windows Client, against a fresh server in a fresh data folder.
  fs::rename(dir / "data", dir / "linux-data");
  fs::rename(dir / "devserver.log", dir / "linux-devserver.log");  // the new port is read from it
  fs::create_directories(dir / "windows");
  StartServer({"--still"});
  client_program = std::string(WINE_RUN) + " " + windows_client.string();
  ASSERT_EQ(Client(Script(dir / "windows"), &out), 0) << out;
  const std::string log = ReadText(dir / "devserver.log");
  EXPECT_NE(log.find("walker01"), std::string::npos) << log;

  // Before the map every frame is still and must be the same to the pixel, but for the caret
  // of the name field, which keeps the focus after the character is made and blinks by the
  // wall clock (its few pixels may show in one run and not in the other). On the map the
  // animated scenery (fire, water, glints) takes its frame from the wall clock, which two runs
  // never share, and the chat line's caret blinks by it: there a few hundred pixels of the
  // 300,000 may differ, where a fault in drawing, text or colour would change thousands.
  struct Shot {
    const char* name;
    size_t may_differ;
  };
  for (const Shot& shot : {Shot{"logon.png", 0}, Shot{"select.png", 0}, Shot{"created.png", 12},
                           Shot{"map.png", 600}, Shot{"walked.png", 600}}) {
    SCOPED_TRACE(shot.name);
    const auto linux_frame = platform::ReadPng(dir / "linux" / shot.name);
    const auto windows_frame = platform::ReadPng(dir / "windows" / shot.name);
    ASSERT_TRUE(linux_frame && windows_frame) << out;
    ASSERT_EQ(windows_frame->width, linux_frame->width);
    ASSERT_EQ(windows_frame->height, linux_frame->height);
    size_t differing = 0;
    for (size_t i = 0; i < linux_frame->rgba.size(); i += 4)
      differing += std::memcmp(&linux_frame->rgba[i], &windows_frame->rgba[i], 3) != 0;
    EXPECT_LE(differing, shot.may_differ) << "pixels that differ";
  }
}

}  // namespace
