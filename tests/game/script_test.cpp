// The script format: what it reads, and the line and reason of what it cannot.
#include "game/script.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/input.h"

namespace game {
namespace {

using Op = TScriptCommand::Op;

// Feeds one script holding a comment, a blank line, a CRLF ending and trailing text, then checks
// the fields the parser filled in by command index. The two null pointers show that a caller may
// decline the line and reason.
TEST(ScriptParser, ReadsEveryCommand) {
  const auto s = ParseScript(
      "# a comment\n"
      "wait 500\r\n"
      "await 3\n"
      "await 9 2000   # map entry\n"
      "\n"
      "move 1 2\nclick 3 4 shift\nrclick 5 6\ndblclick 7 8 ctrl\n"
      "down 9 10 right\nup 11 12\ndrag 1 2 3 4\n"
      "key Enter\nkey a shift ctrl\nkey F12 alt\n"
      "type 안녕 # not a comment\n"
      "answer OK\nshot out/a.png\nquit\n",
      nullptr, nullptr);
  ASSERT_TRUE(s);
  const auto& c = s->commands;
  // Comment and blank lines yield no command, so 17 are left. This must be an ASSERT, because the
  // checks below index up to c[16].
  ASSERT_EQ(c.size(), 17u);
  EXPECT_EQ(c[0].op, Op::kWait);
  EXPECT_EQ(c[0].a, 500);
  // An await without a time gets the runner's default already at parsing, in the same field that
  // holds 2000 for the next command.
  EXPECT_EQ(c[1].b, TScriptRunner::kDefaultAwaitMs);
  EXPECT_EQ(c[2].a, 9);
  EXPECT_EQ(c[2].b, 2000);
  EXPECT_EQ(c[2].line, 4);
  EXPECT_EQ(c[4].shift, platform::kShift) << "a click with Shift held";
  EXPECT_EQ(c[6].shift, platform::kCtrl);
  EXPECT_EQ(c[7].op, Op::kDown);
  EXPECT_TRUE(c[7].right);
  EXPECT_FALSE(c[8].right);
  EXPECT_EQ(c[9].d, 4);
  EXPECT_EQ(c[10].a, platform::vk::kReturn);
  // Key names become virtual key codes; a lower-case letter gives the code of its capital, so "a"
  // reads as 'A' with no Shift implied.
  EXPECT_EQ(c[11].a, 'A');
  EXPECT_EQ(c[11].shift, platform::kShift | platform::kCtrl);
  EXPECT_EQ(c[12].a, platform::vk::kF12);
  // The text of type runs to the end of the line, so a # in it is kept, while the one after "await
  // 9 2000" starts a comment.
  EXPECT_EQ(c[13].text, "안녕 # not a comment");
  EXPECT_EQ(c[14].text, "ok");
  EXPECT_EQ(c[15].text, "out/a.png");
  EXPECT_EQ(c[16].op, Op::kQuit);
}

// Covers missing, surplus, negative, non-numeric and oversized arguments as well as unknown words.
// 300 is refused as a message code, while 255 is accepted in the runner test below.
TEST(ScriptParser, NamesTheLineItCannotRead) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"wait\n", 1},
      {"wait -5\n", 1},
      {"wait 1\nwait x\n", 2},
      {"await 300\n", 1},
      {"awaitcell 5\n", 1},
      {"awaitcell 5 6 7 8\n", 1},
      {"click 1\n", 1},
      {"click 1 2 3\n", 1},
      {"down 1 2 middle\n", 1},
      {"drag 1 2 3\n", 1},
      {"key\n", 1},
      {"key NoSuchKey\n", 1},
      {"key A meta\n", 1},
      {"key F13\n", 1},
      {"type\n", 1},
      {"answer maybe\n", 1},
      {"shot\n", 1},
      {"quit now\n", 1},
      {"# fine\n\nfly 1 2\n", 3},
      {"wait 99999999999\n", 1},
  };
  for (const Case& k : cases) {
    // Fresh for each case, so a result left by the previous one cannot pass; 0 is no valid line
    // number.
    int line = 0;
    std::string why;
    EXPECT_FALSE(ParseScript(k.text, &line, &why)) << k.text;
    EXPECT_EQ(line, k.line) << k.text;
    EXPECT_FALSE(why.empty()) << k.text;
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Drives the runner by a hand-moved clock, so each Advance decides how far the script gets. The
// three runners share the loop, the input and the hooks' captured variables, which is why results
// are reset between them.
TEST(ScriptRunner, PlaysInputInOrderWaitsAndFailsOnTimeOut) {
  platform::ManualClock clock;
  platform::EventLoop loop(clock);
  platform::Input input;
  std::vector<std::string> seen;
  input.OnEvent = [&](const platform::InputEvent& e) {
    using K = platform::InputEvent::Kind;
    if (e.kind == K::kMouseDown)
      seen.push_back("down " + std::to_string(e.x) + "," + std::to_string(e.y));
    if (e.kind == K::kText) seen.push_back("text " + e.text);
    if (e.kind == K::kKeyDown && e.key == platform::vk::kReturn) seen.push_back("enter");
  };
  auto script = ParseScript("click 5 6\nwait 100\ntype ab\nawait 9 200\nkey Enter\nanswer ok\n",
                            nullptr, nullptr);
  ASSERT_TRUE(script);
  int failed = 0;
  std::string why;
  bool box = false;
  TScriptRunner::Hooks hooks;
  hooks.fail = [&](int status, const std::string& w) {
    failed = status;
    why = w;
  };
  // False means no box is there to answer; the runner stays on the line and asks again until it
  // gets true.
  hooks.answer = [&](bool) { return box; };
  TScriptRunner runner(std::move(*script), loop, input, hooks);
  runner.Start();
  loop.Advance(50);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 5,6"})) << "the wait holds the typing back";
  loop.Advance(100);
  // Typed text arrives one character at a time, so "ab" ends with the event "text b".
  EXPECT_EQ(seen.back(), "text b");
  runner.MessageHandled(3);  // not the awaited code
  loop.Advance(100);
  EXPECT_EQ(seen.back(), "text b");
  // 250 ms have passed. The await could not begin before the 100 ms wait ended, so its 200 ms
  // limit has not run out.
  runner.MessageHandled(9);
  loop.Advance(20);
  EXPECT_EQ(seen.back(), "enter");
  EXPECT_FALSE(runner.Done()) << "waiting for a box to answer";
  box = true;
  loop.Advance(20);
  EXPECT_TRUE(runner.Done());
  EXPECT_EQ(failed, 0);

  // An awaited message that never comes ends the program with 3, naming the line.
  auto late = ParseScript("wait 10\nawait 9 200\nclick 1 1\n", nullptr, nullptr);
  TScriptRunner runner2(std::move(*late), loop, input, hooks);
  seen.clear();
  runner2.Start();
  // Longer than the 10 ms wait and the 200 ms limit together, so the await must have expired.
  loop.Advance(300);
  EXPECT_EQ(failed, 3);
  EXPECT_NE(why.find("line 2"), std::string::npos) << why;
  EXPECT_TRUE(seen.empty()) << "nothing after the failed line";

  // A message handled at once after the start, before the first line's first step, counts for
  // that line (a server that answers the connection at once).
  failed = 0;
  auto first = ParseScript("await 255 200\nclick 2 2\n", nullptr, nullptr);
  TScriptRunner runner3(std::move(*first), loop, input, hooks);
  runner3.Start();
  runner3.MessageHandled(255);
  // Stays under the 200 ms limit: the click can only come from the early message, not from a later
  // one or a time-out.
  loop.Advance(100);
  EXPECT_EQ(failed, 0) << why;
  EXPECT_EQ(seen.back(), "down 2,2");
}

// The mouse-up between the two awaitcell lines serves as the marker that the first was passed.
TEST(ScriptRunner, AwaitCellHoldsUntilTheFigureStandsThere) {
  platform::ManualClock clock;
  platform::EventLoop loop(clock);
  platform::Input input;
  int ups = 0;
  input.OnEvent = [&](const platform::InputEvent& e) {
    ups += e.kind == platform::InputEvent::Kind::kMouseUp;
  };
  // Empty stands for no figure on the map yet, which must hold the script just as a wrong cell
  // does.
  std::optional<std::pair<int, int>> cell;
  int failed = 0;
  std::string why;
  TScriptRunner::Hooks hooks;
  hooks.cell = [&] { return cell; };
  hooks.fail = [&](int status, const std::string& w) {
    failed = status;
    why = w;
  };
  auto script =
      ParseScript("awaitcell 93 97 1000\nup 1 1 right\nawaitcell 1 1 300\n", nullptr, nullptr);
  ASSERT_TRUE(script);
  TScriptRunner runner(std::move(*script), loop, input, hooks);
  runner.Start();
  loop.Advance(100);
  EXPECT_EQ(ups, 0) << "no figure yet";
  cell = std::pair(94, 98);
  loop.Advance(100);
  EXPECT_EQ(ups, 0) << "another cell";
  cell = std::pair(93, 97);
  // About 220 ms in all, well within the 1000 ms limit, so the script went on because the cell
  // matched.
  loop.Advance(20);
  EXPECT_EQ(ups, 1);
  // Outlasts the 300 ms of the last line while the figure stays on 93,97.
  loop.Advance(400);
  EXPECT_EQ(failed, 3) << "never on 1,1";
  EXPECT_NE(why.find("line 3"), std::string::npos) << why;
}

}  // namespace
}  // namespace game
