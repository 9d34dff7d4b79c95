// Text fields: editing on CP949 text with its two-byte characters and byte limit, the width
// limit and password stars of the skinned edit, its caret, and Hangul composed in place.
#include "toolkit/edit.h"

#include <gtest/gtest.h>

#include "graphics/glyph_font.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/text.h"
#include "shell/text_helpers.h"
#include "ui/a2_edit.h"

namespace ui {
namespace {

using platform::K;
namespace vk = platform::vk;

// Offsets are in bytes: a at 0, the syllables at 1 and 3, b at 5. Two steps left go from 6 to 5 to
// 3, and Backspace there must take bytes 1 and 2 together, since half a character would turn the
// rest into other text.
TEST(EditText, KeysWalkAndDeleteWholeTwoByteCharacters) {
  toolkit::TEdit e;
  e.TextInput("a" + K("가나") + "b");  // a, two Hangul syllables, b: 6 bytes
  ASSERT_EQ(e.Text().size(), 6u);
  e.KeyDown(vk::kLeft, 0);  // before b
  e.KeyDown(vk::kLeft, 0);  // before 나
  EXPECT_EQ(e.Editor().Caret(), 3u);
  e.KeyDown(vk::kBack, 0);  // removes 가
  EXPECT_EQ(e.Text(), "a" + K("나") + "b");
  e.KeyDown(vk::kDelete, 0);  // removes 나
  EXPECT_EQ(e.Text(), "ab");
  e.KeyDown(vk::kHome, 0);
  e.KeyDown(vk::kRight, platform::kShift);
  e.KeyDown(vk::kRight, platform::kShift);
  EXPECT_EQ(e.Editor().SelText(), "ab");
  e.TextInput(K("다"));
  EXPECT_EQ(e.Text(), K("다")) << "typing replaces the selection";
  e.KeyDown(vk::kEnd, 0);
  // With the selection holding the whole two-byte character, one Backspace empties the field.
  e.KeyDown(vk::kLeft, platform::kShift);
  e.KeyDown(vk::kBack, 0);
  EXPECT_EQ(e.Text(), "");
}

// The limit counts bytes, not characters. With "a" and a limit of 4, the first syllable brings the
// text to 3 bytes and the second would need 5, so it is dropped whole and one byte stays unused.
TEST(EditText, ByteLimitNeverSplitsATwoByteCharacter) {
  struct Case {
    const char* before;  // UTF-8
    const char* typed;
    size_t limit;
    const char* after;
  };
  const Case cases[] = {
      {"abc", "d", 4, "abcd"},   {"abcd", "e", 4, "abcd"},
      {"abc", "가", 4, "abc"},  // one byte left: the syllable does not fit
      {"ab", "가", 4, "ab가"},   {"a", "가나", 4, "a가"},  // only whole characters of a longer text
      {"", "가나다", 5, "가나"},
  };
  for (const Case& c : cases) {
    toolkit::TEdit e;
    e.SetMaxLength(c.limit);
    // Leaves the caret at the end, which the rows rely on: the typed text is expected after the
    // old one.
    e.SetText(K(c.before));
    e.TextInput(K(c.typed));
    EXPECT_EQ(e.Text(), K(c.after)) << c.before << " + " << c.typed;
    EXPECT_TRUE(shell::IsCharStart(e.Text(), e.Editor().Caret()));
  }
  toolkit::TEdit e;
  e.SetMaxLength(3);
  e.SetText(K("가나"));
  EXPECT_EQ(e.Text(), K("가")) << "a text set from outside is cut at a character too";
}

// The syllable fills bytes 0 and 1, and "A" is byte 2. A byte's value alone can't tell a trail
// byte from a letter, so stepping back from 2 must give 0, and a caret sent to 1 must settle on 0.
TEST(EditText, CaretMovesOntoCharacterStartsWhereTrailBytesLookLikeLetters) {
  // The second byte of many CP949 characters is an ASCII letter.
  const std::string t = K("똠") + "A";
  ASSERT_EQ(t.size(), 3u);
  EXPECT_FALSE(shell::IsCharStart(t, 1));
  EXPECT_EQ(shell::PrevCharStart(t, 2), 0u);
  toolkit::TEditText e;
  e.SetText(t);
  e.MoveCaret(1, false);
  EXPECT_EQ(e.Caret(), 0u);
}

// Members are built in the order they are declared, and that order matters: the loop takes the
// clock, the fonts take the renderer, and the painter takes the form. Time stands still until a
// test advances the loop.
struct SkinnedEdit : ::testing::Test {
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::FontRenderer renderer;
  graphics::TFonts fonts{&renderer};
  graphics::TTextCanvas& canvas = fonts.Canvas;
  toolkit::TForm form{nullptr, 200, 40};
  TA2Form painter{form};
  TA2Edit* edit = nullptr;
  void SetUp() override {
    painter.Fonts = &fonts;
    edit = form.Add<TA2Edit>(loop);
    edit->SetBounds(0, 0, 100, 16);
    edit->ADXForm = &painter;
    // The folder holds nothing to load, yet Load must succeed, so the tests need no skin files. If
    // it fails, GoogleTest doesn't run the test body.
    ASSERT_TRUE(painter.Load(platform::Files("/nonexistent")));
    form.Show();
  }
  // Gives the edit a frame between keystrokes; the picture itself is thrown away.
  void Paint() {
    graphics::TA2Image scene(200, 40);
    painter.DrawTo(scene);
  }
};

TEST_F(SkinnedEdit, AcceptsTextUpToWidthMinusEightAndUndoesTheKeystrokeThatPassesIt) {
  edit->SetFocus();
  std::string typed;
  for (int i = 0; i < 40; ++i) {
    edit->TextInput("W");
    Paint();
  }
  const int width = canvas.TextWidth(edit->Text());
  // 92 is the edit's width of 100 less 8. Forty letters are far more than fit, so the limit is
  // certainly reached.
  EXPECT_LE(width, 92);
  EXPECT_GT(canvas.TextWidth(edit->Text() + "W"), 92) << "one more would not fit";
  EXPECT_EQ(edit->Editor().Caret(), edit->Text().size()) << "caret at the end";
}

TEST_F(SkinnedEdit, PasswordShowsOneStarPerCharacterAndIsMeasuredOnTheStars) {
  edit->PassChar = '*';
  EXPECT_EQ(edit->DisplayText(), "");
  edit->TextInput("ab");
  edit->TextInput(K("가"));
  edit->PasswordChar = '*';
  // "ab" and one syllable are 3 characters in 4 bytes, so the stars must be counted by character.
  EXPECT_EQ(edit->DisplayText(), "***");
  for (int i = 0; i < 40; ++i) {
    edit->TextInput("i");  // narrow letters, wide stars
    Paint();
  }
  EXPECT_LE(canvas.TextWidth(std::string(shell::CharCount(edit->Text()), '*')), 92);
  // Without a limit the text would hold 4 + 40 = 44 bytes. Fewer than 40 shows that keystrokes
  // were refused although the narrow letters themselves take little room.
  EXPECT_LT(edit->Text().size(), 40u);
}

TEST_F(SkinnedEdit, UnfocusedEditHidesItsCaretAndRunsTheExitHandlerEveryTick) {
  int exits = 0;
  edit->OnExit = [&] { ++exits; };
  edit->SetFocus();
  EXPECT_TRUE(edit->CaretVisible());
  loop.Advance(400);
  EXPECT_FALSE(edit->CaretVisible()) << "blinks while focused";
  loop.Advance(400);
  EXPECT_TRUE(edit->CaretVisible());
  form.SetActiveControl(nullptr);
  // Losing the focus runs the handler once at once. The 1200 ms that follow hold three ticks,
  // giving 1 + 3 = 4, so a handler set here must bear being called repeatedly.
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(edit->CaretVisible());
  loop.Advance(1200);
  EXPECT_EQ(exits, 4) << "again at every 400 ms tick";
  EXPECT_FALSE(edit->CaretVisible());
}

// Each key travels as it would in the program: the input object composes, its OnEvent passes the
// result to the form, and the form hands it to the focused edit. The focus must therefore be set
// before the first key.
TEST_F(SkinnedEdit, HangulIsComposedInPlaceAndCommittedAsCp949) {
  platform::Input input;
  input.OnEvent = [&](const platform::InputEvent& e) { form.HandleInput(e); };
  edit->SetFocus();
  input.SetImeMode(platform::ImeMode::kHangul);
  // ㅎ ㅏ ㄴ on the 2-set layout: g k s
  for (char c : {'g', 'k', 's'}) {
    // The key code is the upper-case letter while the character stays lower-case, and the text
    // follows between press and release.
    input.FeedKey(true, std::toupper(c), false, c);
    input.FeedText(std::string(1, c));
    input.FeedKey(false, std::toupper(c));
  }
  EXPECT_EQ(edit->Composition(), K("한")) << "the syllable being composed";
  EXPECT_EQ(edit->Text(), "") << "not yet part of the text";
  // Drawn at the caret on its own ground.
  graphics::TA2Image scene(200, 40);
  painter.DrawTo(scene);
  // Counts pixels in the composition's own ground colour near the left edge, where the caret
  // stands while the text is still empty.
  int marked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 30; ++x) marked += scene.Pixel(x, y) == edit->CompositionBack;
  EXPECT_GT(marked, 10);
  // The next syllable commits it.
  for (char c : {'r', 'm', 'f'}) {  // ㄱ ㅡ ㄹ
    input.FeedKey(true, std::toupper(c), false, c);
    input.FeedText(std::string(1, c));
    input.FeedKey(false, std::toupper(c));
  }
  // The new consonant can't join the finished syllable as part of a double final, so it starts
  // another one and pushes the first into the text.
  EXPECT_EQ(edit->Text(), K("한"));
  EXPECT_EQ(edit->Composition(), K("글"));
  input.FeedKey(true, vk::kReturn);
  EXPECT_EQ(edit->Text(), K("한글")) << "another key commits the syllable";
  EXPECT_EQ(edit->Composition(), "");
}

}  // namespace
}  // namespace ui
