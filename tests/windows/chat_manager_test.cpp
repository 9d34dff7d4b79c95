// The chat manager's rules: lines cut at carriage returns, the four kinds of lines switched on
// and off, the 501-line limit, whisper partners, notices scrolling away, who a line names; and
// the day's chat log.
#include "windows/chat_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/temp_dir.h"
#include "graphics/image.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "windows/chat_log.h"

namespace windows {
namespace {

using platform::K;

// The manager is given the addresses of the four switches, so they have to live as long as it
// does. Their order is shout, guild, notice, normal; as all are bools, the compiler would not
// notice two of them swapped.
struct Chat : ::testing::Test {
  bool shout = true, guild = true, notice = true, normal = true;
  TChatManager chat{TChatSwitches{&shout, &guild, &notice, &normal}};
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& l : chat.Lines()) out.push_back(l.text);
    return out;
  }
};

// The empty piece between the two carriage returns ends the second text, so "second" is lost. An
// empty text is an empty first line and adds nothing.
TEST_F(Chat, TextsAreCutAtCarriageReturnsAndStopAtTheFirstEmptyLine) {
  chat.AddLine("one\rtwo", 31, 0);
  chat.AddLine("first\r\rsecond", 31, 0);
  chat.AddLine("", 31, 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"one", "two", "first"}));
  // Colour and background are kept with each line.
  chat.AddLine("x", 0x1234, 0x0421);
  EXPECT_EQ(chat.Lines().back().Colour(), 0x1234);
  EXPECT_EQ(chat.Lines().back().Background(), 0x0421);
}

// Lines are tested in order until one passes; those before it are dropped one by one, those after
// it are kept untested. That is why the first two cases, with the same two lines in opposite
// order, keep two lines and one.
TEST_F(Chat, SwitchesDecideWhichLinesPassAndOnePassedLinePassesTheRest) {
  struct Case {
    bool shout, guild, notice, normal;
    const char* text;
    uint16_t background;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      // A shout passes and takes the normal line after it along; a normal line first does not.
      {true, true, true, false, "[kim] hi\rplain", 0, {"[kim] hi", "plain"}},
      {true, true, true, false, "plain\r[kim] hi", 0, {"[kim] hi"}},
      {false, true, true, true, "[kim] hi", 0, {}},
      {true, false, true, true, "<guild> hi", 0, {}},
      {true, true, true, false, "<guild> hi", 0, {"<guild> hi"}},
      // A notice is told by its background, not by its words.
      {true, true, false, true, "notice", TChatManager::kNoticeBackground, {}},
      {false, false, true, false, "notice", TChatManager::kNoticeBackground, {"notice"}},
      {true, true, true, false, "notice-looking", 16, {}},
  };
  for (const Case& c : cases) {
    // Variables local to the pass give m switches of its own that outlive it.
    bool s = c.shout, g = c.guild, n = c.notice, o = c.normal;
    TChatManager m(TChatSwitches{&s, &g, &n, &o});
    int changed = 0;
    m.OnChanged = [&] { ++changed; };
    m.AddLine(c.text, 31, c.background);
    std::vector<std::string> kept;
    for (const auto& l : m.Lines()) kept.push_back(l.text);
    EXPECT_EQ(kept, c.kept) << c.text;
    // OnChanged comes once for a text that kept something, not once a line: the first case keeps
    // two lines and still counts 1. A text that was dropped whole stays silent.
    EXPECT_EQ(changed, c.kept.empty() ? 0 : 1) << c.text;
  }
}

TEST_F(Chat, The502ndLineDropsTheFirst) {
  int dropped = 0, added = 0;
  chat.OnOldestDropped = [&] { ++dropped; };
  chat.OnLineAdded = [&](const TChatLine&) { ++added; };
  for (int i = 0; i < 502; ++i) chat.AddLine("line " + std::to_string(i), 31, 0);
  ASSERT_EQ(chat.Lines().size(), 501u);
  EXPECT_EQ(chat.Lines().front().text, "line 1");
  EXPECT_EQ(chat.Lines().back().text, "line 501");
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(added, 502);
}

// The list runs from oldest to newest. The second argument of AddWhisperName tells whether the
// name sent a whisper to the player; only then does LastSender change.
TEST_F(Chat, WhisperNamesMoveToTheNewestPlaceAndStepThroughTheList) {
  EXPECT_EQ(chat.LastWhisperName(), "");
  EXPECT_EQ(chat.PreviousWhisperName("kim"), "") << "an empty list has nothing to give";
  chat.AddWhisperName("kim", true);
  chat.AddWhisperName("lee", false);
  chat.AddWhisperName("park", false);
  EXPECT_EQ(chat.LastSender(), "kim");
  // Letter case does not matter: "KIM" is kim, who moves to the newest place.
  chat.AddWhisperName("KIM", false);
  // The name is moved, not doubled, and takes the newest spelling.
  EXPECT_EQ(chat.WhisperNames(), (std::deque<std::string>{"lee", "park", "KIM"}));
  EXPECT_EQ(chat.LastSender(), "kim") << "only a sender changes the last sender";
  struct Step {
    const char* from;
    bool previous;
    const char* to;
  };
  // Previous goes towards the oldest name and next towards the newest, and both stay put at the
  // end: "lee" gives "lee", "kim" gives "KIM". A name that is not in the list gives the newest one
  // in either direction.
  const Step steps[] = {{"KIM", true, "park"},   {"park", true, "lee"}, {"lee", true, "lee"},
                        {"lee", false, "park"},  {"kim", false, "KIM"}, {"nobody", true, "KIM"},
                        {"nobody", false, "KIM"}};
  for (const Step& s : steps)
    EXPECT_EQ(s.previous ? chat.PreviousWhisperName(s.from) : chat.NextWhisperName(s.from), s.to)
        << s.from << (s.previous ? " previous" : " next");
}

// 0x41 and 0x61 are "A" and "a" in ASCII. Folding case byte by byte would make these two names
// one, so a byte that follows a lead byte such as 0x81 must be left alone.
TEST_F(Chat, KoreanNamesAreComparedByteForByteAndThe501stNameDropsTheOldest) {
  // Two characters whose second bytes differ only as letters would in case.
  chat.AddWhisperName("\x81\x41", false);
  chat.AddWhisperName("\x81\x61", false);
  EXPECT_EQ(chat.WhisperNames().size(), 2u);
  // A second manager, so that the two names above do not count towards the limit of 500. Of n0 to
  // n500 only n0 has to go.
  TChatManager many(TChatSwitches{&shout, &guild, &notice, &normal});
  for (int i = 0; i < 501; ++i) many.AddWhisperName("n" + std::to_string(i), false);
  EXPECT_EQ(many.WhisperNames().size(), 500u);
  EXPECT_EQ(many.WhisperNames().front(), "n1");
  EXPECT_EQ(many.LastWhisperName(), "n500");
}

// Three places are kept, and a new notice enters at the last one and pushes the others up.
// Scrolling is done by DrawNotices from the tick it is given, so the test needs no clock.
TEST_F(Chat, NoticesScrollAwayOneEvery250TicksWithoutNews) {
  graphics::TA2Image frame(640, 480);
  chat.AddNotice("first", 1000);
  chat.AddNotice("second", 1100);
  EXPECT_EQ(chat.Notices(), (std::array<std::string, 3>{"", "first", "second"}));
  chat.DrawNotices(frame, 1350);  // 250 after the last: not yet
  EXPECT_EQ(chat.Notices()[1], "first");
  // 1351 - 1100 = 251 is the first tick past the limit. The later draws at 1602 and 1853 each come
  // 251 after the one before, and each moves the notices up one place until none is left.
  chat.DrawNotices(frame, 1351);
  EXPECT_EQ(chat.Notices(), (std::array<std::string, 3>{"first", "second", ""}));
  chat.DrawNotices(frame, 1602);
  chat.DrawNotices(frame, 1853);
  EXPECT_EQ(chat.Notices(), (std::array<std::string, 3>{"", "", ""}));
}

// A shout's name stands between the brackets, a speech line's before the first " :", so a second "
// :" belongs to the words. A bracket that is never closed names no one.
TEST(SpeakerOf, ShoutsAndSpeechNameTheirSpeakerNoticesAndOtherLinesNoOne) {
  struct Case {
    const char* text;
    uint16_t background;
    const char* name;
  };
  const Case cases[] = {
      {"[kim] hello", 0, "kim"},
      {"lee :hello", 0, "lee"},
      {"lee :a :b", 0, "lee"},
      {"[kim] hello", TChatManager::kNoticeBackground, ""},
      {"lee :hello", TChatManager::kNoticeBackground, ""},
      {"just words", 0, ""},
      {"[unclosed", 0, ""},
  };
  for (const Case& c : cases) {
    // Colour and background share one number, the colour in the low 16 bits and the background in
    // the high 16. The unsigned factors keep a large background from overflowing.
    TChatLine line{c.text, 31u + static_cast<uint32_t>(c.background) * 65536u};
    EXPECT_EQ(SpeakerOf(line), c.name) << c.text;
  }
}

TEST(ChatLog, LinesGoToTheFileOfTheDayInUtf8WithTheirTime) {
  ::test::TempDir dir("chatlog");
  platform::Files files(dir.path().string());
  TChatLog log(files);
  // Single digits on purpose: 9, 5 and 7 must be written as 09:05:07.
  const platform::DateTime when{2026, 12, 14, 9, 5, 7};
  log.AppendAt(K("나그네 :안녕"), when);
  // The carriage return becomes a space, so one text stays one line in the file.
  log.AppendAt("two\rlines", when);
  log.Enabled = false;
  log.AppendAt("not written", when);
  // Read while log still exists, so each AppendAt must have put its line on disk by the time it
  // returns.
  std::ifstream in(dir.path() / "capture" / "chat-2026-12-14.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "09:05:07 나그네 :안녕\n09:05:07 two lines\n");
}

TEST(ChatLog, AFolderThatCannotBeMadeIsReportedOnceAndStopsOnlyTheLog) {
  ::test::TempDir dir("chatlog-blocked");
  // A plain file takes the folder's name, so making the folder fails on any system and for any
  // user.
  std::ofstream(dir.path() / "capture") << "a file where the folder would be";
  platform::Files files(dir.path().string());
  TChatLog log(files);
  std::vector<std::string> problems;
  log.OnError = [&](const std::string& p) { problems.push_back(p); };
  log.AppendAt("one", {2026, 1, 2, 3, 4, 5});
  log.AppendAt("two", {2026, 1, 2, 3, 4, 5});
  // Both lines fail to be written, but only the first failure is reported, so a busy chat does not
  // repeat the message for each line.
  EXPECT_EQ(problems.size(), 1u);
  // The file in the way must be neither removed nor replaced.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "capture"));
}

}  // namespace
}  // namespace windows
