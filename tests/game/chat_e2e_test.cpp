// Chat end to end: two clients on one devserver talk, shout, whisper and answer with "//",
// switch a kind of line off, get a notice; Print Screen brings back a capture written as a
// bitmap and a capture record.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client_fixture.h"
#include "data/archive.h"
#include "windows/bottom_bar.h"
#include "windows/chat_manager.h"
#include "windows/screen_capture.h"

namespace game::test {
namespace {

using platform::K;
namespace vk = platform::vk;

struct ChatE2E : WorldTest {
  // Types a line into the chat line and sends it, as a player does (English input); a quarter
  // of a second after the last line, as the connection sends one of a kind at most that often.
  void Say(Client& c, const std::string& utf8) {
    RunFor(260);
    c.input.SetImeMode(platform::ImeMode::kAlpha);
    c.Type(utf8);
    c.Key(vk::kReturn);
  }
  static bool HasLine(Client& c, const std::string& cp949) {
    for (const auto& l : c.Main().Chat().Lines())
      if (l.text == cp949) return true;
    return false;
  }
  static const windows::TChatLine* Line(Client& c, const std::string& cp949) {
    for (const auto& l : c.Main().Chat().Lines())
      if (l.text == cp949) return &l;
    return nullptr;
  }
};

TEST_F(ChatE2E, TwoPlayersTalkWhisperAndAnswerWithSlashSlash) {
  StartServers();
  auto a = Player("alpha", "alpha");
  auto b = Player("bravo", "bravo");
  RunFor(300);

  Say(*a, "hello all");
  ASSERT_TRUE(RunUntil([&] { return HasLine(*b, "alpha :hello all"); })) << "B reads A";
  EXPECT_TRUE(HasLine(*a, "alpha :hello all")) << "A reads itself";

  // A whispers to B; B answers with "//".
  Say(*a, "@쪽지 bravo psst");
  ASSERT_TRUE(RunUntil([&] { return HasLine(*b, "alpha\" psst"); })) << [&] {
    std::string all = "A's line: " + a->Main().Bottom().ChatEdit().Text() + "\nA:\n";
    for (const auto& l : a->Main().Chat().Lines()) all += l.text + "\n";
    all += "B:\n";
    for (const auto& l : b->Main().Chat().Lines()) all += l.text + "\n";
    return all + servers->All();
  }();
  EXPECT_EQ(b->Main().Chat().LastSender(), "alpha");
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, "bravo> psst"); })) << "A sees what it sent";
  EXPECT_EQ(Line(*a, "bravo> psst")->Colour(), graphics::Pack(22, 22, 0));
  b->input.SetImeMode(platform::ImeMode::kAlpha);
  b->Type("//");
  EXPECT_EQ(b->Main().Bottom().ChatEdit().Text(), K("@쪽지") + " alpha ");
  b->Type("back at you");
  b->Key(vk::kReturn);
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, "bravo\" back at you"); }));
  EXPECT_EQ(Line(*a, "bravo\" back at you")->Colour(), graphics::Pack(18, 17, 0));

  // A shout reaches B; with shouts switched off in B's sound window, the next one does not.
  Say(*a, "!can you hear");
  ASSERT_TRUE(RunUntil([&] { return HasLine(*b, "[alpha] can you hear"); }));
  b->Session().ShowShout = false;
  RunFor(300);
  Say(*a, "!and now");
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, "[alpha] and now"); }));
  RunFor(300);
  EXPECT_FALSE(HasLine(*b, "[alpha] and now"));

  // A notice: the notice line over the game view and a notice in the chat.
  RunFor(300);
  Say(*a, "/notice the bridge is open");
  ASSERT_TRUE(RunUntil([&] { return b->Main().Chat().Notices()[2] == "the bridge is open"; }));
  ASSERT_TRUE(RunUntil([&] { return HasLine(*b, "the bridge is open"); }));
  EXPECT_EQ(Line(*b, "the bridge is open")->Background(), windows::TChatManager::kNoticeBackground);

  // What B saw is in B's chat log of the day.
  bool logged = false;
  for (const auto& e : std::filesystem::directory_iterator(tmp / "bravo" / "capture")) {
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    logged = logged || text.str().find(" alpha :hello all\n") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(ChatE2E, PrintScreenBringsBackACaptureInBothFiles) {
  StartServers();
  auto a = Player("alpha", "alpha");
  Say(*a, "before the picture");
  ASSERT_TRUE(RunUntil([&] { return HasLine(*a, "alpha :before the picture"); }));
  a->Key(vk::kSnapshot);
  ASSERT_TRUE(RunUntil([&] { return !a->Main().Capture().LastCapture().empty(); }));
  const std::string name = a->Main().Capture().LastCapture();
  const auto bmp = a->files.ReadAll(".\\capture\\" + name + ".bmp");
  const auto cib = a->files.ReadAll(".\\capture\\" + name + ".cib");
  ASSERT_TRUE(bmp && cib);
  std::vector<uint8_t> picture;
  std::string text, error;
  ASSERT_TRUE(data::TCIBFile::Read(*cib, &picture, &text, &error)) << error;
  EXPECT_EQ(picture, *bmp);
  EXPECT_NE(text.find("alpha :before the picture\r\n"), std::string::npos);
  EXPECT_NE(text.find("devserver "), std::string::npos) << "the server's words";
  EXPECT_NE(text.find("ID : alpha\r\n"), std::string::npos);
  EXPECT_NE(text.find("Map : "), std::string::npos);
  EXPECT_TRUE(HasLine(*a, K("화면을 캡쳐했습니다. 파일(") + name + ")"));
}

}  // namespace
}  // namespace game::test
