// The script format: what it reads, and the line and reason of what it cannot.
#include <gtest/gtest.h>

#include "game/script.h"
#include "platform/input.h"

namespace game {
namespace {

using Op = TScriptCommand::Op;

TEST(ScriptParser, ReadsEveryCommand) {
  const auto s = ParseScript(
      "# a comment\n"
      "wait 500\r\n"
      "await 3\n"
      "await 9 2000   # map entry\n"
      "\n"
      "move 1 2\nclick 3 4\nrclick 5 6\ndblclick 7 8\n"
      "down 9 10 right\nup 11 12\ndrag 1 2 3 4\n"
      "key Enter\nkey a shift ctrl\nkey F12 alt\n"
      "type 안녕 # not a comment\n"
      "answer OK\nshot out/a.png\nquit\n",
      nullptr, nullptr);
  ASSERT_TRUE(s);
  const auto& c = s->commands;
  ASSERT_EQ(c.size(), 17u);
  EXPECT_EQ(c[0].op, Op::kWait);
  EXPECT_EQ(c[0].a, 500);
  EXPECT_EQ(c[1].b, TScriptRunner::kDefaultAwaitMs);
  EXPECT_EQ(c[2].a, 9);
  EXPECT_EQ(c[2].b, 2000);
  EXPECT_EQ(c[2].line, 4);
  EXPECT_EQ(c[7].op, Op::kDown);
  EXPECT_TRUE(c[7].right);
  EXPECT_FALSE(c[8].right);
  EXPECT_EQ(c[9].d, 4);
  EXPECT_EQ(c[10].a, platform::vk::kReturn);
  EXPECT_EQ(c[11].a, 'A');
  EXPECT_EQ(c[11].shift, platform::kShift | platform::kCtrl);
  EXPECT_EQ(c[12].a, platform::vk::kF12);
  EXPECT_EQ(c[13].text, "안녕 # not a comment");
  EXPECT_EQ(c[14].text, "ok");
  EXPECT_EQ(c[15].text, "out/a.png");
  EXPECT_EQ(c[16].op, Op::kQuit);
}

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
    int line = 0;
    std::string why;
    EXPECT_FALSE(ParseScript(k.text, &line, &why)) << k.text;
    EXPECT_EQ(line, k.line) << k.text;
    EXPECT_FALSE(why.empty()) << k.text;
  }
}

}  // namespace
}  // namespace game
