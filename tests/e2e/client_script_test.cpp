// The real Client program, headless, playing a script against the real devserver program: it
// logs on as a new account, creates a character, selects it and enters the map; the recording
// of its connection is read back with datatool. And the script's own errors.
#include <set>

#include "programs.h"

namespace {

using e2e::ClientProgram;
using e2e::ReadText;
using e2e::Rgb;
using e2e::Shell;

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
      "shot " +
          shot + "\nquit\n",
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
  ASSERT_EQ(Shell((bin / "datatool").string() + " trace " + (dir / "wire.rec").string(), &trace), 0)
      << trace;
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
  EXPECT_EQ(Client("await 255\nwait 100\nshot " + shot + "\nanswer ok\nwait 100\n", &out), 0)
      << out;
  auto frame = platform::ReadPng(shot);
  ASSERT_TRUE(frame);
  // The box in the middle of the log-on screen: parchment under the text.
  EXPECT_NE(Rgb(*frame, 320, 220), 0u);
}

}  // namespace
