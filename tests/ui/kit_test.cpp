// The skinned kit on pixels: how a window is put on the back screen (transparency, darkening,
// the dithered fade-in, the up-box, hints) and how each control paints and reacts.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/glyph_font.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/font.h"
#include "toolkit/desktop.h"
#include "ui/a2_controls.h"
#include "ui/a2_form.h"
#include "ui/a2_listbox.h"
#include "ui/pictures.h"

namespace ui {
namespace {

using graphics::Pack;
using graphics::TA2Image;
using Kind = platform::InputEvent::Kind;

// Channels run from 0 to 31. The grey scene sits in the middle of that range, so darkening shows
// as a lower value without reaching zero.
const uint16_t kRed = Pack(31, 0, 0), kGreen = Pack(0, 31, 0), kGrey = Pack(16, 16, 16);

TA2Image Solid(int w, int h, uint16_t c) {
  TA2Image img(w, h);
  img.Clear(c);
  return img;
}

// Everything but kind and position keeps its default, and a down and an up made this way over one
// control count as a click.
platform::InputEvent Mouse(Kind kind, int x, int y) {
  platform::InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  return e;
}

// A window of 40 x 20 at (10, 10) over a grey scene.
struct WindowFixture : ::testing::Test {
  // The painter is built on the form, so the form must be declared first: members are built in
  // this order and destroyed in reverse.
  toolkit::TForm form{nullptr, 40, 20};
  TA2Form painter{form};
  TA2Image scene = Solid(64, 48, kGrey);
  // The form starts hidden so that a test can load the painter first and choose when the window
  // appears.
  void SetUp() override {
    form.Left = 10;
    form.Top = 10;
    form.Visible = false;
  }
  // ASSERT_TRUE leaves only this helper when it fails; the calling test is marked as failed but
  // runs on.
  void Load() { ASSERT_TRUE(painter.Load(files)); }
  // The root does not exist, so nothing comes from disk: windows show only the colours and
  // pictures the tests set, and Load must still succeed.
  platform::Files files{"/nonexistent"};
};

TEST_F(WindowFixture, OpaqueWindowCoversBlackIncludedTransparentShowsTheScene) {
  painter.Color = 0;  // all black
  Load();
  form.Show();
  painter.DrawTo(scene);
  EXPECT_EQ(scene.Pixel(15, 15), 0) << "black covers the scene";
  EXPECT_EQ(scene.Pixel(9, 9), kGrey) << "outside the window";
  // The first drawing left black in the scene. Without this reset the transparent drawing would
  // leave that black in place and the check would fail.
  scene.Clear(kGrey);
  painter.TransParent = true;
  painter.DrawTo(scene);
  EXPECT_EQ(scene.Pixel(15, 15), kGrey) << "black is transparent";
}

TEST_F(WindowFixture, DarkenWindowDarkensThroughPureBlueAndShowsItsControls) {
  painter.Color = 31;
  painter.ShowMethod = TShowMethod::FSM_DARKEN;
  auto* label = form.Add<TA2Panel>();
  label->SetBounds(2, 2, 4, 4);
  label->Picture = Solid(4, 4, kRed);
  label->ADXForm = &painter;
  Load();
  form.Show();
  painter.DrawTo(scene);
  // Scene pixel (30, 20) is (20, 10) in the window, clear of the label, so the window's blue lets
  // the darkened scene through: 16 - 5 = 11 in each channel.
  EXPECT_EQ(scene.Pixel(30, 20), Pack(11, 11, 11)) << "each channel 5 darker";
  EXPECT_EQ(scene.Pixel(13, 13), kRed) << "controls are copied";
}

TEST_F(WindowFixture, DitheredWindowFadesInOverFourFramesAndFadesOutWhenHidden) {
  painter.Color = kRed;
  painter.ShowMethod = TShowMethod::FSM_DITHER;
  Load();
  form.Show();
  // Counts the window's own 40 x 20 area, so 800 means that it was drawn whole.
  auto reds = [&] {
    int n = 0;
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 50; ++x) n += scene.Pixel(x, y) == kRed;
    return n;
  };
  std::vector<int> counts;
  for (int frame = 0; frame < 4; ++frame) {
    // Clearing before each frame makes the count that frame's share alone; otherwise the pixels of
    // earlier frames would add up.
    scene.Clear(kGrey);
    painter.DrawTo(scene);
    counts.push_back(reds());
  }
  EXPECT_EQ(painter.FadeLevel(), 0);
  EXPECT_LT(counts[0], counts[1]);
  EXPECT_LT(counts[1], counts[2]);
  EXPECT_EQ(counts[3], 40 * 20) << "whole from the fourth frame on";
  // Levels 3, 2, 1 copy one pixel in 8, 4, 2 along every 8th, 4th, 2nd row.
  EXPECT_NEAR(counts[0], 40 * 20 / 64, 6);
  // Of 800 pixels, 1 in 64 is 12 after whole-number division, 1 in 16 is 50 and 1 in 4 is 200. The
  // tolerances leave room for where the pattern starts.
  EXPECT_NEAR(counts[1], 40 * 20 / 16, 8);
  EXPECT_NEAR(counts[2], 40 * 20 / 4, 12);
  // Hidden and shown again: drawn whole at once.
  form.Hide();
  // No frame is drawn between Hide and Show, so this covers only a window reopened before the
  // painter next draws.
  form.Show();
  scene.Clear(kGrey);
  painter.DrawTo(scene);
  EXPECT_EQ(reds(), 40 * 20);
}

TEST_F(WindowFixture, HiddenWindowDrawsNothingAndUpBoxSitsAboveTheTopEdge) {
  painter.Color = kRed;
  // The box is 4 rows high and the window's top is at 10, so it fills rows 6 to 9: y 7 lies in it
  // and y 5 is above it.
  painter.SetUpBoxImage(Solid(8, 4, kGreen));
  Load();
  painter.DrawTo(scene);
  EXPECT_EQ(scene.Pixel(15, 15), kGrey) << "not shown";
  form.Show();
  painter.DrawTo(scene);
  EXPECT_EQ(scene.Pixel(12, 7), kGreen) << "the up-box is 4 rows above the top";
  EXPECT_EQ(scene.Pixel(12, 5), kGrey);
}

// The fonts are built with the renderer's address, so the renderer must be declared before them
// and is destroyed after them.
struct KitWithFonts : ::testing::Test {
  platform::FontRenderer renderer;
  graphics::TFonts fonts{&renderer};
};

TEST_F(KitWithFonts, HintIsDrawnTenPixelsAboveTheHoveredControlWithAShadow) {
  toolkit::TForm form(nullptr, 100, 60);
  TA2Form painter(form);
  painter.Fonts = &fonts;
  auto* label = form.Add<TA2Label>();
  label->SetBounds(20, 30, 20, 10);
  label->Hint = "Hi";
  label->ADXForm = &painter;
  // Window and scene share one dark blue, so the white and shadow pixels counted below can come
  // only from the hint.
  painter.Color = Pack(0, 0, 8);
  ASSERT_TRUE(painter.Load(platform::Files("/nonexistent")));
  form.Show();
  TA2Image scene = Solid(100, 60, Pack(0, 0, 8));
  painter.DrawTo(scene);
  EXPECT_TRUE(painter.HintText().empty()) << "no hover, no hint";
  form.HandleInput(Mouse(Kind::kMouseMove, 25, 35));
  ASSERT_TRUE(label->Hover());
  painter.DrawTo(scene);
  EXPECT_EQ(painter.HintText(), "Hi") << "in the same frame";
  // low_y starts below the 60 rows of the scene, so a hint that was never drawn also fails the
  // upper bound of 30.
  int white = 0, shadow = 0, low_y = 100;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      if (scene.Pixel(x, y) == 32767) {
        ++white;
        low_y = std::min(low_y, y);
      }
      shadow += scene.Pixel(x, y) == 1057;
    }
  EXPECT_GT(white, 5);
  EXPECT_GT(shadow, 0);
  // The label's top is at 30 and the hint starts ten rows higher, at 20; one more row is allowed
  // for the glyphs.
  EXPECT_GE(low_y, 30 - 10 - 1);
  EXPECT_LT(low_y, 30);
}

TEST(KitButton, PressedDraggedOffAndReleasedOutsideShowsReleasedLookAndNoClick) {
  toolkit::TForm form(nullptr, 60, 40);
  TA2Form painter(form);
  auto* b = form.Add<TA2Button>();
  b->Left = 10;
  b->Top = 10;
  b->SetUpImage(Solid(20, 10, kGreen));
  b->SetDownImage(Solid(20, 10, kRed));
  b->ADXForm = &painter;
  ASSERT_EQ(b->Width, 20) << "the up picture sizes the button";
  int clicks = 0;
  b->OnClick = [&] { ++clicks; };
  ASSERT_TRUE(painter.Load(platform::Files("/nonexistent")));
  form.Show();
  // Each call draws into a new picture and reads the same point on the button, so the result is
  // the look of that moment and nothing left from before.
  auto look = [&] {
    TA2Image scene(60, 40);
    painter.DrawTo(scene);
    return scene.Pixel(15, 15);
  };
  EXPECT_EQ(look(), kGreen);
  form.HandleInput(Mouse(Kind::kMouseDown, 15, 15));
  EXPECT_EQ(look(), kRed);
  form.HandleInput(Mouse(Kind::kMouseMove, 50, 35));
  EXPECT_EQ(look(), kGreen) << "off the button: released look";
  // No new press is sent: the button still holds the mouse from the first one, so coming back over
  // it is enough to show it pressed.
  form.HandleInput(Mouse(Kind::kMouseMove, 12, 12));
  EXPECT_EQ(look(), kRed) << "back over it: pressed look";
  form.HandleInput(Mouse(Kind::kMouseMove, 50, 35));
  form.HandleInput(Mouse(Kind::kMouseUp, 50, 35));
  EXPECT_EQ(look(), kGreen);
  EXPECT_EQ(clicks, 0);
  // A normal click afterwards shows that the release outside left no pressed state behind and that
  // OnClick does fire.
  form.HandleInput(Mouse(Kind::kMouseDown, 15, 15));
  form.HandleInput(Mouse(Kind::kMouseUp, 15, 15));
  EXPECT_EQ(clicks, 1);
}

TEST(KitPictures, FillKeepsToThePictureWhereverTheRectangleLies) {
  struct Case {
    int x, y, w, h;
    int painted;  // pixels of the 8 x 6 picture
  };
  // A rectangle may start before the picture or run past its end. {-2, -1, 4, 3} keeps columns 0
  // and 1 of rows 0 and 1, so 4 pixels; {-3, 0, 3, 6} ends just before column 0 and paints none. A
  // zero or negative width also paints nothing.
  const Case cases[] = {
      {2, 1, 3, 2, 6}, {-2, -1, 4, 3, 4}, {6, 4, 5, 5, 4}, {-10, 0, 30, 1, 8}, {8, 0, 2, 2, 0},
      {0, 6, 2, 2, 0}, {-3, 0, 3, 6, 0},  {1, 1, 0, 3, 0}, {1, 1, -2, 3, 0},
  };
  for (const Case& c : cases) {
    TA2Image img = Solid(8, 6, kGrey);
    pictures::Fill(img, c.x, c.y, c.w, c.h, kRed);
    int painted = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        EXPECT_EQ(img.Row(y)[x], inside ? kRed : kGrey)
            << c.x << "," << c.y << " at " << x << "," << y;
        painted += img.Row(y)[x] == kRed;
      }
    // The table's count checks the same result without relying on the inside formula above.
    EXPECT_EQ(painted, c.painted) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST(KitProgressBar, FillsItsShareOfThePicture) {
  toolkit::TForm form(nullptr, 120, 20);
  TA2Form painter(form);
  auto* bar = form.Add<TA2ProgressBar>();
  bar->SetPicture(Solid(100, 8, kGreen));
  bar->ADXForm = &painter;
  ASSERT_TRUE(painter.Load(platform::Files("/nonexistent")));
  form.Show();
  struct Case {
    int value, max, filled;
  };
  // The filled width is value x 100 / max, rounded down: 1 of 3 gives 33. A value above the
  // maximum stops at the full 100, and a maximum of 0 fills nothing instead of dividing by it.
  for (const Case c : {Case{50, 100, 50}, Case{0, 100, 0}, Case{100, 100, 100}, Case{150, 100, 100},
                       Case{1, 3, 33}, Case{5, 0, 0}}) {
    bar->Value = c.value;
    bar->MaxValue = c.max;
    TA2Image scene(120, 20);
    painter.DrawTo(scene);
    int green = 0;
    // Row 4 lies within the bar's 8 rows, and the count runs over all 120 columns, so green beyond
    // the picture's 100 would show up too.
    for (int x = 0; x < 120; ++x) green += scene.Pixel(x, 4) == kGreen;
    EXPECT_EQ(green, c.filled) << c.value << "/" << c.max;
  }
}

TEST(KitAnimated, FramesFollowTheirTimers) {
  // Time moves only through loop.Advance, so the timers fire at exact points and the test never
  // waits.
  platform::ManualClock clock;
  platform::EventLoop loop(clock);
  // Builds a new library on each call, so the image and the button each get one of their own.
  auto make_lib = [] {
    graphics::TA2ImageLib lib;
    for (int i = 0; i < 3; ++i)
      lib.Add(std::make_unique<TA2Image>(Solid(8, 8, Pack(i * 10 + 1, 0, 0))));
    return lib;
  };
  TA2AnimateImage image(loop);
  image.QlnImageCount = 3;
  image.SetLibrary(make_lib());
  EXPECT_EQ(image.Width, 8) << "sized from image 0";
  std::vector<int> frames;
  for (int i = 0; i < 4; ++i) {
    loop.Advance(100);
    frames.push_back(image.FrameIndex());
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1})) << "a frame every 100 ms, wrapping";

  TA2AnimateButton button(loop);
  button.QlnImageCount = 3;
  button.SetLibrary(make_lib());
  loop.Advance(500);
  EXPECT_EQ(button.FrameIndex(), 0) << "idle until hovered";
  button.MouseEnter();
  // 160 ms is two steps of 80 ms, from frame 0 to frame 2, the last of three.
  loop.Advance(160);
  EXPECT_EQ(button.FrameIndex(), 2) << "forward every 80 ms while hovered";
  button.MouseLeave();
  loop.Advance(80);
  EXPECT_EQ(button.FrameIndex(), 1) << "back when the pointer left";
  // Two periods pass with only one step left, so the second must not take the frame below 0 or
  // wrap it round to 2.
  loop.Advance(160);
  EXPECT_EQ(button.FrameIndex(), 0);
  EXPECT_FALSE(button.TimerRunning()) << "the timer stops at frame 0";
}

// ---- list box

struct ListFixture : ::testing::Test {
  toolkit::TForm form{nullptr, 200, 220};
  TA2Form painter{form};
  TA2ListBox* list = nullptr;
  // The list gets the addresses of these two pictures, first the one shown while dragging. Their
  // height of 16 enters the thumb positions checked below.
  TA2Image thumb_drag = Solid(14, 16, kRed), thumb = Solid(14, 16, kGreen);
  void SetUp() override {
    list = form.Add<TA2ListBox>();
    list->Resize(144, 126);  // (126 - 6) / 12 = 10 rows
    list->ADXForm = &painter;
    list->SetThumbImages(&thumb_drag, &thumb);
  }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list->AddItem("item" + std::to_string(i));
  }
};

TEST_F(ListFixture, EndAndHomeSelectAndScroll) {
  Fill(25);
  ASSERT_EQ(list->RowCount(), 10);
  list->KeyDown(platform::vk::kEnd, 0);
  EXPECT_EQ(list->ItemIndex, 24);
  // With 25 items and 10 rows the furthest top is 25 - 10 = 15, which puts item 24 on the last
  // row.
  EXPECT_EQ(list->TopIndex, 15);
  list->KeyDown(platform::vk::kHome, 0);
  EXPECT_EQ(list->ItemIndex, 0);
  EXPECT_EQ(list->TopIndex, 0);
}

TEST_F(ListFixture, ThumbPositionInABoxOfHeight200) {
  // The margin is set before Resize and the items are counted from RowCount() after it, so 15 tops
  // remain to scroll through however many rows fit.
  list->ItemMerginY = 3;
  list->Resize(144, 200);
  Fill(list->RowCount() + 15);
  list->ScrollDown(0);
  EXPECT_EQ(list->ThumbTop(), 16);
  list->TopIndex = 15;
  // The thumb of height 16: 16 + 15 x 152 / 15 = 168.
  TA2Image drawn(200, 220);
  ASSERT_TRUE(painter.Load(platform::Files("/nonexistent")));
  form.Show();
  painter.DrawTo(drawn);
  // The 152 is the height of 200 less three times 16: the space above the track, the thumb itself
  // and the space below it.
  EXPECT_EQ(list->ThumbTop(), 168);
}

TEST_F(ListFixture, FewItemsDoNotScrollAndEmptyRowsFireNoDoubleClick) {
  Fill(3);
  // A negative wheel step scrolls down, but three items fit in ten rows, so the top stays at 0.
  list->MouseWheel(-1);
  EXPECT_EQ(list->TopIndex, 0);
  list->SelectDown(5);
  EXPECT_EQ(list->ItemIndex, 2) << "never past the last item";
  int dbl = 0;
  list->OnDblClick = [&] { ++dbl; };
  // Row 6 is empty.
  const int y = 3 + 6 * 12 + 5;
  form.HandleInput(Mouse(Kind::kMouseDown, 20, y));
  // ItemIndex can therefore point past the items, here 6 with only three of them; code that uses
  // it must check it against the item count.
  EXPECT_EQ(list->ItemIndex, 6) << "a click on an empty row goes past the last item";
  form.HandleInput(Mouse(Kind::kMouseUp, 20, y));
  form.HandleInput(Mouse(Kind::kMouseMove, 20, y));
  form.HandleInput(Mouse(Kind::kDoubleClick, 20, y));
  EXPECT_EQ(dbl, 0);
  form.HandleInput(Mouse(Kind::kMouseMove, 20, 3 + 1 * 12 + 5));
  form.HandleInput(Mouse(Kind::kDoubleClick, 20, 3 + 1 * 12 + 5));
  // Row 1 holds an item, so this double click fires. It also selects the row, though no separate
  // kMouseDown was sent for it.
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(list->ItemIndex, 1);
  EXPECT_TRUE(list->Focused()) << "a press gives the list the focus";
}

TEST_F(ListFixture, WheelScrollsThreeAndThumbDragMovesTheTop) {
  Fill(40);
  list->MouseWheel(-1);
  EXPECT_EQ(list->TopIndex, 3);
  list->MouseWheel(1);
  EXPECT_EQ(list->TopIndex, 0);
  // Drag the thumb (at 16) to the bottom of the track.
  form.HandleInput(Mouse(Kind::kMouseDown, 136, 20));
  // The press at y 20 falls on the thumb, which covers rows 16 to 31 while the list is at its top.
  ASSERT_TRUE(list->Dragging());
  form.HandleInput(Mouse(Kind::kMouseMove, 136, 500));
  // The pointer goes far below the box, but the thumb stops at 126 - 16 - 16 = 94. That is the end
  // of its track, so the top is the last possible one: 40 - 10 = 30.
  EXPECT_EQ(list->ThumbTop(), 126 - 16 - 16);
  EXPECT_EQ(list->TopIndex, 30);
  form.HandleInput(Mouse(Kind::kMouseUp, 136, 500));
  EXPECT_FALSE(list->Dragging());
}

TEST_F(ListFixture, SelectedRowUsesTheSelectionColourAndEmphasisDrawsAShadow) {
  platform::FontRenderer renderer;
  graphics::TFonts fonts(&renderer);
  painter.Fonts = &fonts;
  Fill(2);
  list->ItemIndex = 1;
  list->FontSelColor = kRed;
  list->FontEmphasis = true;
  ASSERT_TRUE(painter.Load(platform::Files("/nonexistent")));
  form.Show();
  TA2Image drawn(200, 220);
  painter.DrawTo(drawn);
  // Counts one colour within a single text row: row 0 is y 3 to 14 and row 1 is y 15 to 26.
  // Stopping at x 120 keeps the scroll bar on the right out of the count.
  auto count = [&](int row, uint16_t c) {
    int n = 0;
    for (int y = 3 + row * 12; y < 3 + row * 12 + 12; ++y)
      for (int x = 0; x < 120; ++x) n += drawn.Pixel(x, y) == c;
    return n;
  };
  EXPECT_GT(count(0, 32767), 0);
  // Item 1 is selected, so red in row 0 would mean that the selection colour had spread to an
  // unselected row.
  EXPECT_EQ(count(0, kRed), 0);
  EXPECT_GT(count(1, kRed), 0);
  EXPECT_GT(count(0, 1057), 0) << "the shadow copy";
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(KitImageLabel, GameImageIsDrawnCentredOnItsBackColourWithTheDye) {
  toolkit::TForm form(nullptr, 40, 40);
  TA2Form painter(form);
  auto* label = form.Add<TA2ILabel>();
  label->SetBounds(4, 4, 20, 20);
  label->ADXForm = &painter;
  ASSERT_TRUE(painter.Load(platform::Files("/nonexistent")));
  form.Show();
  // A 4 x 4 item: pure green (dyed) in its left half, red in its right half.
  TA2Image item(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) item.Row(y)[x] = x < 2 ? Pack(0, 31, 0) : kRed;
  int repaints = 0;
  label->OnPaint = [&] { ++repaints; };
  // The label is given the item's address, so the picture must stay alive until the label is
  // handed null further down.
  label->SetA2Image(&item);
  label->SetBackColor(Pack(0, 0, 10));
  EXPECT_EQ(repaints, 2) << "setting the image and the back colour repaint at once";
  // The dye is set after the two repaints, so the drawing below has to pick it up by itself.
  label->DyeColor = Pack(31, 0, 0);
  TA2Image scene(40, 40);
  painter.DrawTo(scene);
  // Centred: (20 - 4) / 2 = 8 into the label.
  EXPECT_EQ(scene.Pixel(4 + 8 + 3, 4 + 8 + 1), kRed) << "other pixels are copied";
  // Only the change from pure green is pinned here; the exact shade the dye gives is left open.
  EXPECT_NE(scene.Pixel(4 + 8, 4 + 8), Pack(0, 31, 0)) << "pure green takes the dye";
  EXPECT_EQ(scene.Pixel(5, 5), Pack(0, 0, 10)) << "the back colour around it";
  label->SetA2Image(nullptr);
  // The scene is grey before this drawing, so the 0 read below was painted by the window and is
  // not left over. It also shows that the label's back colour goes with its image.
  scene.Clear(kGrey);
  painter.DrawTo(scene);
  EXPECT_EQ(scene.Pixel(4 + 8 + 3, 4 + 8 + 1), 0) << "no image: the form's colour";
}

TEST(KitComboBox, DropsDownChoosesWithTheMouseAndStepsWithTheKeys) {
  toolkit::TForm form(nullptr, 200, 200);
  TA2Form painter(form);
  auto* combo = form.Add<TA2ComboBox>();
  combo->SetBounds(10, 10, 100, 18);
  combo->ADXForm = &painter;
  combo->Items = {"one", "two", "three"};
  // The first text is set before OnChange is connected, so the count below holds only what the
  // mouse and the keys change.
  combo->SetText("one");
  int changes = 0;
  combo->OnChange = [&] { ++changes; };
  form.HandleInput(Mouse(Kind::kMouseDown, 20, 15));
  form.HandleInput(Mouse(Kind::kMouseUp, 20, 15));
  ASSERT_TRUE(combo->DroppedDown());
  EXPECT_TRUE(combo->Focused());
  // The list's rows start one pixel below the box, 14 pixels each: row 2 is "three".
  const int y = 10 + 18 + 1 + 2 * TA2ComboBox::kRowHeight + 5;
  // The open list lies outside the combo's own bounds, which end at y 27: y is 62, in row 2 at 57
  // to 70. The form must still pass this press to the combo.
  form.HandleInput(Mouse(Kind::kMouseDown, 20, y));
  form.HandleInput(Mouse(Kind::kMouseUp, 20, y));
  EXPECT_EQ(combo->Text, "three");
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(changes, 1);
  combo->KeyDown(platform::vk::kUp, 0);
  EXPECT_EQ(combo->Text, "two");
  combo->KeyDown(platform::vk::kDown, 0);
  combo->KeyDown(platform::vk::kDown, 0);
  EXPECT_EQ(combo->Text, "three") << "stays on the last entry";
  // One change by mouse, one by Up and one by the first Down; the second Down finds the last entry
  // already shown and reports nothing.
  EXPECT_EQ(changes, 3);
  // Choosing the entry it shows is no change.
  combo->SetDroppedDown(true);
  // The list was opened by call this time, and the press falls on "three", which is already the
  // text, so OnChange must stay silent.
  form.HandleInput(Mouse(Kind::kMouseDown, 20, y));
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace ui
