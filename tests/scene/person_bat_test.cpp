/*
 * These tests drive the duel status bar and its announcements from server messages through to
 * pixels and chat lines. The fixture writes a small picture library to disk before it makes the
 * TPersonBat, since that is where the pictures come from. Each test then passes messages through
 * the wire layout to HandleMessage, draws onto a cleared 640 x 480 image at a chosen tick, and
 * looks for the pieces by colour. Announcements also reach the chat callback, so the chat list
 * shows when each one was taken from the queue.
 */
#include "scene/person_bat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <utility>

#include "common/temp_dir.h"
#include "formats/image_writers.h"
#include "graphics/glyph_font.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/text.h"

namespace scene {
namespace {

using graphics::Pack;
using graphics::TA2Image;

// Plain pictures, each of its own colour, so every piece is found on the frame. The frame
// pieces are one row high (row 23 is above the bars) and the emblem stands apart, so that
// nothing covers the bars, the markers or the names.
const uint16_t kFramePiece = Pack(3, 3, 3);
const uint16_t kEmblem = Pack(4, 4, 4);
const uint16_t kNotWon = Pack(5, 5, 5);
const uint16_t kWon = Pack(6, 6, 6);
const uint16_t kBox = Pack(2, 2, 9);
const uint16_t kBoxEnd = Pack(7, 7, 7);
// Rows 0 to 7 give red 20 to 27, so no two rows share a colour and none matches another picture.
uint16_t BarRow(int r) { return Pack(20 + r, 1, 1); }

// The position in the list is the picture's number, so the order must stay: 0 to 3 the frame
// pieces, 4 the emblem, 5 the bar colours, 6 and 7 the markers not won and won, 8 the box and 9
// its end piece.
std::vector<uint8_t> Persw() {
  auto plain = [](int w, int h, uint16_t c) {
    return formats::LibraryPicture{w, h, 0, 0,
                                   std::vector<uint16_t>(static_cast<size_t>(w * h), c)};
  };
  std::vector<formats::LibraryPicture> p = {plain(8, 1, kFramePiece), plain(8, 1, kFramePiece),
                                            plain(8, 1, kFramePiece), plain(8, 1, kFramePiece),
                                            plain(4, 4, kEmblem)};
  // A single column whose row r colours row r of both bars, whatever their length.
  formats::LibraryPicture colours{1, 8, 0, 0, {}};
  for (int r = 0; r < 8; ++r) colours.samples.push_back(BarRow(r));
  p.push_back(colours);
  p.push_back(plain(12, 12, kNotWon));
  p.push_back(plain(12, 12, kWon));
  p.push_back(plain(252, 66, kBox));
  p.push_back(plain(8, 60, kBoxEnd));
  return formats::WriteQln1(p);
}

// The bounding box of the pixels of one colour inside a rectangle; empty (x0 > x1) when none.
struct Box {
  // The first matching pixel replaces all four values through min and max. Columns are never
  // negative here, so x1 still at -1 means that nothing matched.
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < 0; }
};
// The right and bottom limits are excluded, while the corners returned are included, so a width is
// x1 - x0 + 1.
Box Find(const TA2Image& img, uint16_t colour, int left, int top, int right, int bottom) {
  Box b;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (img.Pixel(x, y) == colour) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

struct PersonBatTest : ::testing::Test {
  ::test::TempDir dir{"person-bat"};
  // Members are destroyed in reverse order, so the renderer outlives the font that points to it,
  // and the panel goes before the font and files it was given.
  platform::FontRenderer renderer;
  graphics::TA2FontClass font{&renderer};
  std::unique_ptr<platform::Files> files;
  std::unique_ptr<TPersonBat> bat;
  TA2Image frame{640, 480};
  std::vector<std::pair<std::string, uint16_t>> chat;

  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "ect");
    const std::vector<uint8_t> bytes = Persw();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the panel reads it.
    std::ofstream(dir.path() / "ect" / "persw.qln", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    files = std::make_unique<platform::Files>(dir.path().string());
    bat = std::make_unique<TPersonBat>(*files, &font);
    ASSERT_EQ(bat->Pictures.Count(), 10);
    bat->OnChatLine = [this](const std::string& t, uint16_t c) { chat.emplace_back(t, c); };
  }

  // A message as the server sends it, read back through its layout.
  template <class T>
  static T Wire(const T& m) {
    return net::ReadMessage<T>(net::WriteMessage(m));
  }
  // In these tests code 54 gives a one-line box in the middle and code 58 a two-line box at the
  // top left.
  void Announce(uint8_t code, const std::string& text) {
    net::SDuelMessage m;
    m.code = code;
    m.text = text;
    bat->HandleMessage(Wire(m));
  }
  // Clearing first means that each pixel found was drawn in this frame, and that untouched ones
  // read 0. Announcing is tested before the call that may reset it, so the last announcement is
  // still drawn in the frame that ends it.
  void Frame(int32_t now) {
    frame.Clear(0);
    if (bat->DuelShown) bat->DrawDuel(frame);
    if (bat->Announcing) bat->DrawAnnouncements(frame, now);
  }
};

TEST_F(PersonBatTest, StatusBarShowsNamesHealthAndBoutsWon) {
  net::SDuelPanel p;
  p.bouts = 3;
  p.left_name = "alpha";
  p.left_wins = 2;
  p.left_health = 50;
  p.right_name = "beta";
  p.right_wins = 1;
  p.right_health = 150;
  EXPECT_FALSE(bat->DuelShown);
  bat->HandleMessage(Wire(p));
  ASSERT_TRUE(bat->DuelShown);
  Frame(0);

  // Markers from x 192 leftwards: won, won, not won; from 256 rightwards: won, not, not.
  const std::pair<int, uint16_t> left[] = {{192, kWon}, {176, kWon}, {160, kNotWon}, {144, 0}};
  // Column x + 6 lies in the middle of a 12-pixel marker. With three bouts the fourth place, x 144
  // here and 304 on the right, stays empty.
  for (const auto& [x, want] : left)
    EXPECT_EQ(frame.Pixel(x + 6, 41), want) << "left marker at " << x;
  const std::pair<int, uint16_t> right[] = {{256, kWon}, {272, kNotWon}, {288, kNotWon}, {304, 0}};
  for (const auto& [x, want] : right)
    EXPECT_EQ(frame.Pixel(x + 6, 41), want) << "right marker at " << x;

  // Bars: every row in its own colour; 50 % fills 70 columns from the left, 150 % all 140.
  for (int r = 0; r < 8; ++r) {
    const Box l = Find(frame, BarRow(r), 0, 24 + r, 240, 25 + r);
    EXPECT_EQ(l.x0, 71) << r;
    EXPECT_EQ(l.x1, 71 + 70 - 1) << r;
    const Box rb = Find(frame, BarRow(r), 240, 24 + r, 640, 25 + r);
    EXPECT_EQ(rb.x0, 250) << r;
    EXPECT_EQ(rb.x1, 250 + 140 - 1) << r;
  }
  EXPECT_EQ(frame.Pixel(218, 14), kEmblem);
  EXPECT_EQ(frame.Pixel(20, 10), kFramePiece) << "picture 0";
  EXPECT_EQ(frame.Pixel(8 + 14, 23), kFramePiece) << "picture 1 after picture 0's width";
  EXPECT_EQ(frame.Pixel(8 + 244, 10), kFramePiece) << "picture 3 after picture 2's width";

  // The left name ends at x 212, the right one starts at 250.
  const Box lname = Find(frame, TPersonBat::kWhite, 0, 0, 230, 24);
  const Box rname = Find(frame, TPersonBat::kWhite, 230, 0, 640, 24);
  ASSERT_FALSE(lname.Empty());
  ASSERT_FALSE(rname.Empty());
  // A range and not an exact column, because the last pixel set depends on the glyph.
  EXPECT_LT(lname.x1, 212);
  EXPECT_GE(lname.x1, 206);
  EXPECT_GE(lname.y0, 6);
  EXPECT_GE(rname.x0, 250);
  EXPECT_LE(rname.x0, 252);
  EXPECT_GE(rname.y0, 6);
}

// The share of the 140 columns is rounded down and capped: 1 % is 1.4, so 1; 99 % is 138.6, so
// 138; 150 % stays at 140. The left bar grows rightwards from x 71 and the right one leftwards
// from x 389, so 50 % on the right covers 320 to 389.
TEST_F(PersonBatTest, HealthFillsItsShareOfTheBarFromTheFightersOuterEdge) {
  struct Case {
    int percent, columns;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{50, 70}, Case{99, 138}, Case{100, 140},
                       Case{150, 140}, Case{255, 140}}) {
    net::SDuelPanel p;
    p.bouts = 0;
    p.left_health = static_cast<uint8_t>(c.percent);
    p.right_health = static_cast<uint8_t>(c.percent);
    bat->HandleMessage(Wire(p));
    Frame(0);
    const Box l = Find(frame, BarRow(3), 0, 27, 240, 28);
    const Box r = Find(frame, BarRow(3), 240, 27, 640, 28);
    // An empty box still holds its starting values, so its edges must not be compared.
    if (c.columns == 0) {
      EXPECT_TRUE(l.Empty() && r.Empty()) << c.percent;
      continue;
    }
    EXPECT_EQ(l.x0, 71) << c.percent;
    EXPECT_EQ(l.x1 - l.x0 + 1, c.columns) << c.percent;
    EXPECT_EQ(r.x1, 250 + 139) << c.percent;
    EXPECT_EQ(r.x1 - r.x0 + 1, c.columns) << c.percent;
  }
}

TEST_F(PersonBatTest, AnnouncementsTakeTurnsEvery300TicksInArrivalOrder) {
  const std::string one = "start";
  const std::string two_a = platform::K("첫째"), two_b = platform::K("둘째, 셋째");
  Announce(54, one);
  Announce(58, two_a + "," + two_b);  // split at the first comma only
  ASSERT_TRUE(bat->Announcing);

  // The first is taken at once, in the middle, one line centred under x 104 + 126.
  Frame(1000);
  EXPECT_EQ(frame.Pixel(104, 145), kBox);
  EXPECT_EQ(frame.Pixel(103, 145), 0);
  // The box covers x 104 to 355, so its own colour would show at 354 if the end piece were not
  // drawn over it.
  EXPECT_EQ(frame.Pixel(104 + 252 - 2, 147), kBoxEnd) << "the end piece two pixels into the box";
  Box text = Find(frame, TPersonBat::kWhite, 0, 0, 640, 480);
  ASSERT_FALSE(text.Empty());
  EXPECT_NEAR((text.x0 + text.x1) / 2.0, 230, 2.5);
  EXPECT_GE(text.y0, 145 + 26);
  EXPECT_LT(text.y1, 145 + 26 + 18);
  // Both announcements have arrived, but only the one taken by a frame has reached the chat.
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0], std::make_pair(one, TPersonBat::kWhite));

  // Still the first at 300 ticks; the second just after, at the top-left, as two lines.
  Frame(1300);
  EXPECT_EQ(frame.Pixel(104, 145), kBox);
  EXPECT_EQ(chat.size(), 1u);
  // The time runs from the frame that took the announcement and must exceed 300 ticks: taken at
  // 1000, the first still shows at 1300. The second, taken at 1301, lasts through 1601 and ends at
  // 1602.
  Frame(1301);
  EXPECT_EQ(frame.Pixel(0, 0), kBox);
  // This point lies inside the middle box but outside the top-left one, which ends at x 251 and y
  // 65.
  EXPECT_EQ(frame.Pixel(200, 160), 0) << "the middle box is gone";
  const Box first = Find(frame, TPersonBat::kWhite, 0, 0, 640, 36);
  const Box second = Find(frame, TPersonBat::kWhite, 0, 36, 640, 480);
  ASSERT_FALSE(first.Empty());
  ASSERT_FALSE(second.Empty());
  EXPECT_GE(first.y0, 18);
  EXPECT_GE(first.x0, 10);
  EXPECT_LE(first.x0, 12);
  EXPECT_GE(second.x0, 10);
  EXPECT_LE(second.x0, 12);
  EXPECT_GT(second.x1, first.x1) << "the second line holds the rest, comma and all";
  ASSERT_EQ(chat.size(), 3u);
  EXPECT_EQ(chat[1].first, two_a);
  EXPECT_EQ(chat[2].first, two_b);

  // Queue empty after another 300 ticks: announcing stops, the last is still drawn this frame.
  Frame(1601);
  EXPECT_TRUE(bat->Announcing);
  Frame(1602);
  EXPECT_FALSE(bat->Announcing);
  EXPECT_EQ(frame.Pixel(0, 0), kBox);
  EXPECT_EQ(chat.size(), 3u);

  // A later one is taken at its first frame.
  Announce(54, "again,");
  Frame(5000);
  EXPECT_EQ(frame.Pixel(104, 145), kBox);
  ASSERT_EQ(chat.size(), 4u);
  EXPECT_EQ(chat[3].first, "again") << "a trailing comma leaves one line";
}

// The lines are drawn as second, third, first, with the first text set in at x 150. The chat gets
// only two lines, as the third and first texts are joined by a dash.
TEST_F(PersonBatTest, ResultShowsItsThreeLinesInTheirOrderAndColour) {
  net::SDuelResult r;
  r.first = "winner";
  r.second = "Bout 2";
  r.third = "won in twelve blows";
  bat->HandleMessage(Wire(r));
  Frame(50);
  const uint16_t c = Pack(31, 24, 24);
  EXPECT_EQ(frame.Pixel(0, 0), kBox);
  const Box l1 = Find(frame, c, 0, 10, 640, 28);
  const Box l2 = Find(frame, c, 0, 28, 640, 46);
  const Box l3 = Find(frame, c, 0, 46, 640, 70);
  ASSERT_FALSE(l1.Empty() || l2.Empty() || l3.Empty());
  EXPECT_LE(l1.x0, 12);
  EXPECT_LE(l2.x0, 12);
  EXPECT_GE(l3.x0, 150);
  EXPECT_LE(l3.x0, 152);
  EXPECT_GT(l2.x1, l1.x1) << "the third text is the longest line";
  EXPECT_TRUE(Find(frame, TPersonBat::kWhite, 0, 0, 640, 480).Empty());
  ASSERT_EQ(chat.size(), 2u);
  EXPECT_EQ(chat[0], std::make_pair(std::string("Bout 2"), c));
  EXPECT_EQ(chat[1], std::make_pair(std::string("won in twelve blows - winner"), c));
}

}  // namespace
}  // namespace scene
