/*
 * Paints forms into an image and reads single pixels back, and feeds forms hand-made mouse events
 * to see which control reacts. The paint tests use flat colours, so one pixel tells which layer
 * won at that point; after a property changes, the form is rendered again to see its effect. The
 * button tests share a fixture with two buttons whose handlers count clicks, and send their events
 * through the form, which picks the control and tracks hover and capture. Those events depend on
 * their order, because a press decides who receives the release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font.h"
#include "toolkit/controls.h"

namespace toolkit {
namespace {

using graphics::Pack;
using Kind = platform::InputEvent::Kind;

// Each has one channel at its maximum and the others at 0, so no two can be confused and none
// equals 0, the transparent pixel value.
const uint16_t kRed = Pack(31, 0, 0), kGreen = Pack(0, 31, 0), kBlue = Pack(0, 0, 31);

graphics::TA2Image Solid(int w, int h, uint16_t c) {
  graphics::TA2Image img(w, h);
  img.Clear(c);
  return img;
}

platform::InputEvent Mouse(Kind kind, int x, int y,
                           platform::MouseButton b = platform::MouseButton::kLeft) {
  platform::InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = b;
  return e;
}

// Parent offsets add up: front covers 5 to 14, and nested at 8 inside it starts at 13 and would
// reach 22, but ends at 14 with its parent. Hence (14, 14) is red and (15, 15) shows the form.
TEST(ToolkitPaint, ChildrenPaintBackToFrontClippedToTheirParents) {
  TForm form(nullptr, 30, 20);
  form.Color = kBlue;
  auto* back = form.Add<TImage>();
  back->SetBounds(0, 0, 10, 10);
  back->SetPicture(Solid(16, 16, kRed), 16);  // larger than the control: cut at 10 x 10
  auto* front = form.Add<TImage>();
  front->SetBounds(5, 5, 10, 10);
  front->SetPicture(Solid(12, 12, kGreen), 12);
  // A grandchild that reaches past its parent is cut at the parent's edge.
  auto* nested = front->Add<TImage>();
  nested->SetBounds(8, 8, 10, 10);
  nested->SetPicture(Solid(10, 10, kRed), 10);

  const graphics::TA2Image& pic = form.Render();
  EXPECT_EQ(pic.Pixel(2, 2), kRed);
  EXPECT_EQ(pic.Pixel(9, 9), kGreen) << "the control added later is in front";
  EXPECT_EQ(pic.Pixel(10, 2), kBlue) << "the back picture is cut at its control";
  EXPECT_EQ(pic.Pixel(14, 14), kRed) << "grandchild inside its parent";
  EXPECT_EQ(pic.Pixel(15, 15), kBlue) << "grandchild cut at its parent's edge";
  EXPECT_EQ(pic.Pixel(16, 16), kBlue);

  // At (9, 9) back lies underneath and shows again. At (14, 14) there is nothing below front but
  // the form, so blue proves that nested went with its parent.
  front->Visible = false;
  EXPECT_EQ(form.Render().Pixel(9, 9), kRed);
  EXPECT_EQ(form.Render().Pixel(14, 14), kBlue) << "a hidden control hides its children";
}

// A 4 x 4 picture in a 20 x 20 control starts at (20 - 4) / 2 = 8 and ends at 11, so (8, 8) is its
// corner and (12, 12) is just past it.
TEST(ToolkitPaint, CentredPictureAndTransparency) {
  TForm form(nullptr, 20, 20);
  form.Color = kBlue;
  auto* img = form.Add<TImage>();
  img->SetBounds(0, 0, 20, 20);
  img->Center = true;
  img->Transparent = true;
  graphics::TA2Image pic = Solid(4, 4, kRed);
  pic.Row(0)[0] = 0;  // transparent pixel
  img->SetPicture(pic, 4);
  const auto& out = form.Render();
  EXPECT_EQ(out.Pixel(8, 8), kBlue);  // the transparent corner
  EXPECT_EQ(out.Pixel(9, 8), kRed);
  EXPECT_EQ(out.Pixel(11, 11), kRed);
  EXPECT_EQ(out.Pixel(12, 12), kBlue);
}

TEST(ToolkitGauge, ProgressStaysInRangeAndFillsItsShare) {
  TForm form(nullptr, 104, 10);
  auto* g = form.Add<TGauge>();
  g->SetBounds(0, 0, 102, 10);  // 100 pixels inside the border
  // Without this the percentage text could cover the pixels read below.
  g->ShowText = false;
  g->BackColor = kBlue;
  g->ForeColor = kGreen;
  g->BorderColor = kRed;

  g->SetProgress(5120);
  EXPECT_EQ(g->Progress(), 100) << "clamped to the default maximum";
  // A negative maximum becomes 0, and lowering the maximum pulls the progress down with it, from
  // 100 to 0.
  g->SetMaxValue(-5);
  EXPECT_EQ(g->MaxValue(), 0);
  EXPECT_EQ(g->Progress(), 0);
  EXPECT_EQ(g->PercentDone(), 0) << "an empty range is 0%, not a division by zero";

  // The maximum has to be raised first: while it is 0, a progress of 5120 would be clamped to 0.
  g->SetMaxValue(20480);
  g->SetProgress(5120);
  EXPECT_EQ(g->PercentDone(), 25);
  // 5120 of 20480 is 25%, or 25 of the 100 inner pixels. The border takes x = 0, so the fill runs
  // from 1 to 25 and the back colour from 26 to 100.
  const auto& pic = form.Render();
  EXPECT_EQ(pic.Pixel(0, 5), kRed);
  EXPECT_EQ(pic.Pixel(1, 5), kGreen);
  EXPECT_EQ(pic.Pixel(25, 5), kGreen);
  EXPECT_EQ(pic.Pixel(26, 5), kBlue);
  EXPECT_EQ(pic.Pixel(100, 5), kBlue);
}

TEST(ToolkitLabel, TextInItsColourInsideItsBounds) {
  platform::FontRenderer fonts;
  // The counts below mean nothing without a usable font, so the test stops here if there is none.
  ASSERT_TRUE(fonts.Usable());
  TForm form(&fonts, 80, 30);
  form.Color = kBlue;
  auto* l = form.Add<TLabel>();
  l->SetBounds(10, 5, 30, 15);  // narrower than the text: it is cut
  l->Caption = "Connecting...";
  l->Font = {"Arial", 9, true, kRed};
  l->Transparent = true;

  // Renders anew on each call, so a count reflects the label's properties as they are at that
  // moment. The right and bottom limits are exclusive.
  auto count = [&](uint16_t colour, int x0, int y0, int x1, int y1) {
    const auto& pic = form.Render();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pic.Pixel(x, y) == colour;
    return n;
  };
  EXPECT_GT(count(kRed, 10, 5, 40, 20), 20);
  // Equal counts for the whole form and for the label's rectangle mean that no text pixel escaped
  // the cut.
  EXPECT_EQ(count(kRed, 0, 0, 80, 30), count(kRed, 10, 5, 40, 20)) << "ink outside the label";
  EXPECT_EQ(count(kGreen, 10, 5, 40, 20), 0);

  l->Transparent = false;
  l->Color = kGreen;
  // Ink and ground together must fill all 450 pixels, which also rules out blended edge pixels of
  // some third colour.
  EXPECT_EQ(count(kGreen, 10, 5, 40, 20) + count(kRed, 10, 5, 40, 20), 30 * 15);
  // The width is that of the full caption, not of the part that fits, and shows that the cut above
  // was really put to the test.
  EXPECT_GT(l->TextWidth(), 30);

  // Bold is a different face: the same text inks more pixels.
  const int bold = count(kRed, 10, 5, 40, 20);
  l->Font.Bold = false;
  EXPECT_LT(count(kRed, 10, 5, 40, 20), bold);
}

// At y = 20, x from 10 to 39 is a, 60 to 89 is b, and 50 lies in the gap. GoogleTest builds a new
// fixture for each test, so counters and capture start fresh.
struct ButtonFixture : ::testing::Test {
  TForm form{nullptr, 100, 50};
  TButton* a = nullptr;
  TButton* b = nullptr;
  int a_clicks = 0, b_clicks = 0;
  void SetUp() override {
    a = form.Add<TButton>();
    a->SetBounds(10, 10, 30, 20);
    a->OnClick = [this] { ++a_clicks; };
    b = form.Add<TButton>();
    b->SetBounds(60, 10, 30, 20);
    b->OnClick = [this] { ++b_clicks; };
  }
  void Event(Kind k, int x, int y, platform::MouseButton btn = platform::MouseButton::kLeft) {
    form.HandleInput(Mouse(k, x, y, btn));
  }
};

// The press takes the capture and the release clicks just if it lands on the capturing button. The
// form is reused across the rows, so each must end without a capture or it would spoil the next.
TEST_F(ButtonFixture, ClickNeedsPressAndReleaseOverTheSameButton) {
  struct Case {
    const char* what;
    int down_x, up_x;
    platform::MouseButton button;
    int want_a, want_b;
  } cases[] = {
      {"press and release on a", 20, 25, platform::MouseButton::kLeft, 1, 0},
      {"press on a, release outside", 20, 50, platform::MouseButton::kLeft, 0, 0},
      {"press on a, release on b", 20, 70, platform::MouseButton::kLeft, 0, 0},
      {"press outside, release on b", 50, 70, platform::MouseButton::kLeft, 0, 0},
      {"right button", 70, 70, platform::MouseButton::kRight, 0, 0},
  };
  for (const auto& c : cases) {
    a_clicks = b_clicks = 0;
    Event(Kind::kMouseMove, c.down_x, 20);
    Event(Kind::kMouseDown, c.down_x, 20, c.button);
    Event(Kind::kMouseMove, c.up_x, 20);
    Event(Kind::kMouseUp, c.up_x, 20, c.button);
    EXPECT_EQ(a_clicks, c.want_a) << c.what;
    EXPECT_EQ(b_clicks, c.want_b) << c.what;
    EXPECT_EQ(form.CaptureControl(), nullptr) << c.what;
  }
}

TEST_F(ButtonFixture, CaptureAndLooks) {
  EXPECT_EQ(a->CurrentLook(), TButton::Look::kUp);
  Event(Kind::kMouseMove, 20, 20);
  EXPECT_EQ(a->CurrentLook(), TButton::Look::kHover);
  Event(Kind::kMouseDown, 20, 20);
  EXPECT_EQ(form.CaptureControl(), a);
  EXPECT_EQ(a->CurrentLook(), TButton::Look::kDown);
  // Held: moving over b neither hovers b nor keeps a looking pressed.
  Event(Kind::kMouseMove, 70, 20);
  EXPECT_EQ(b->CurrentLook(), TButton::Look::kUp);
  EXPECT_EQ(a->CurrentLook(), TButton::Look::kUp);
  Event(Kind::kMouseMove, 20, 20);
  EXPECT_EQ(a->CurrentLook(), TButton::Look::kDown);
  // The pointer is still over a when the button comes up, so the look returns to hover and not to
  // up.
  Event(Kind::kMouseUp, 20, 20);
  EXPECT_EQ(a_clicks, 1);
  EXPECT_EQ(a->CurrentLook(), TButton::Look::kHover);

  // The looks differ on screen: pressed is darker than hovered, which is lighter than up.
  a->Color = Pack(10, 10, 10);
  a->HoverColor = Pack(20, 20, 20);
  a->DownColor = Pack(5, 5, 5);
  // The last move left the pointer on a, so the first render shows the hover colour. The point
  // (20, 25) lies inside a, which spans y 10 to 29.
  EXPECT_EQ(form.Render().Pixel(20, 25), a->HoverColor);
  Event(Kind::kMouseDown, 20, 20);
  EXPECT_EQ(form.Render().Pixel(20, 25), a->DownColor);
  Event(Kind::kMouseUp, 20, 20);
  Event(Kind::kMouseMove, 5, 5);
  EXPECT_EQ(form.Render().Pixel(20, 25), a->Color);
}

TEST_F(ButtonFixture, DisabledOverlappedAndRemovedControls) {
  // The control added last is in front and gets the mouse.
  auto* top = form.Add<TButton>();
  int top_clicks = 0;
  // Covers 0 to 29 both ways and so overlaps a from 10 to 29; (15, 15) is in both.
  top->SetBounds(0, 0, 30, 30);
  top->OnClick = [&] { ++top_clicks; };
  Event(Kind::kMouseDown, 15, 15);
  Event(Kind::kMouseUp, 15, 15);
  EXPECT_EQ(top_clicks, 1);
  EXPECT_EQ(a_clicks, 0);

  // A disabled control is passed through to what lies behind it.
  top->Enabled = false;
  Event(Kind::kMouseDown, 15, 15);
  Event(Kind::kMouseUp, 15, 15);
  EXPECT_EQ(top_clicks, 1);
  EXPECT_EQ(a_clicks, 1);

  // A control removed while it holds the mouse lets go of it.
  Event(Kind::kMouseDown, 70, 20);
  ASSERT_EQ(form.CaptureControl(), b);
  // The form must drop its capture and hover pointers here, or the release below would go to a
  // control that is no longer its child. From here on the test reads b's counter and leaves b
  // itself alone.
  form.Remove(b);
  EXPECT_EQ(form.CaptureControl(), nullptr);
  EXPECT_EQ(form.HoverControl(), nullptr);
  Event(Kind::kMouseUp, 70, 20);
  EXPECT_EQ(b_clicks, 0);
}

}  // namespace
}  // namespace toolkit
