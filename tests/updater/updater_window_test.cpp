/*
 * Tests the updater's window through the positions and captions of its controls and through single
 * pixels of the picture that Render returns. The session is fed by direct calls, Sync carries its
 * state into the controls, and Render draws them, so a test calls Sync before it looks at the
 * result. Skins are read from the installation folder by LoadSkins. Mouse events enter through
 * HandleInput and come out as OnCloseClick, which the test ties to the session's Close.
 */
#include "updater/updater_window.h"

#include <gtest/gtest.h>

#include "image_writers.h"
#include "platform/font.h"
#include "session_fixture.h"

namespace updater {
namespace {

using graphics::Pack;
namespace fs = std::filesystem;

// Inside namespace updater, testing means updater::testing from the session fixture; GoogleTest's
// own namespace needs the leading ::.
struct WindowTest : testing::SessionTest {
  platform::FontRenderer fonts;
  void WriteBytes(const char* name, const std::vector<uint8_t>& b) {
    std::ofstream(inst / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
  }
  // Counts exact matches only, so a pixel of a blended shade is left out. Right and Bottom are
  // themselves outside the area.
  static int Count(const graphics::TA2Image& pic, uint16_t colour, const toolkit::TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += pic.Pixel(x, y) == colour;
    return n;
  }
};

TEST_F(WindowTest, ControlsStandWhereTheTableSays) {
  TFrmMain w(&fonts);
  struct Case {
    toolkit::TControl* c;
    int l, t, wd, h;
  } cases[] = {
      {w.Image2(), 0, 0, 294, 206},        {w.Image1(), 10, 10, 274, 54},
      {w.StatusLabel(0), 12, 71, 269, 15}, {w.StatusLabel(4), 12, 135, 269, 15},
      {w.Gauge1(), 9, 155, 191, 17},       {w.BtnClose(), 205, 156, 79, 16},
      {w.LbStatus(), 10, 179, 154, 15},    {w.LbByte(), 170, 179, 63, 15},
      {w.LbCompany(), 239, 179, 44, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.c->BoundsRect().Left, c.l) << c.c->Name;
    EXPECT_EQ(c.c->BoundsRect().Top, c.t) << c.c->Name;
    EXPECT_EQ(c.c->Width, c.wd) << c.c->Name;
    EXPECT_EQ(c.c->Height, c.h) << c.c->Name;
  }
  // The labels stand 16 apart: 71 + 2 * 16 = 103 here, and 71 + 4 * 16 = 135 for the fifth.
  EXPECT_EQ(w.StatusLabel(2)->Top, 103);
  EXPECT_EQ(w.Form().Caption, "Morvane");
  EXPECT_EQ(w.LbStatus()->Caption, "Connecting...");
  EXPECT_EQ(w.LbByte()->Caption, "0 Byte");
  EXPECT_EQ(w.LbCompany()->Caption, "Quellon");
  EXPECT_EQ(w.BtnClose()->Caption, "Close");
  EXPECT_TRUE(w.StatusLabel(0)->Font.Bold);
  EXPECT_EQ(w.Gauge1()->BackColor, 0);
  EXPECT_EQ(w.Gauge1()->ForeColor, Pack(16, 16, 0));
}

TEST_F(WindowTest, ShowsTheSessionsState) {
  // The white pixels counted below are drawn letters, so the test means nothing without a font.
  ASSERT_TRUE(fonts.Usable());
  MakeSession();
  TFrmMain w(&fonts);
  const uint16_t white = Pack(31, 31, 31);
  const toolkit::TRect label3 = toolkit::TRect::Bounds(12, 103, 269, 15);
  w.Sync(*session);
  EXPECT_EQ(Count(w.Render(), white, label3), 0);
  session->ExecuteCommand("Patching files");
  session->ExecuteCommand("@FileSize 10240");
  // A single frame with index 5 counts as 5 blocks of 1024 bytes, 5120 of 10240: the index sets
  // the progress, not the number of frames received.
  session->HandleMessage(testing::BlockFrame(1, 5, {}));
  w.Sync(*session);
  const auto& pic = w.Render();
  EXPECT_GT(Count(pic, white, label3), 30);
  EXPECT_EQ(w.StatusLabel(2)->Caption, "Patching files");
  EXPECT_EQ(w.LbByte()->Caption, "5KB");
  EXPECT_EQ(w.Gauge1()->PercentDone(), 50);
  // The olive bar fills the left half of the gauge and no more.
  const uint16_t olive = Pack(16, 16, 0);
  // The gauge spans x 9 to 199, so its half ends near 104; 20 lies well inside the bar and 180
  // well beyond it.
  EXPECT_EQ(pic.Pixel(20, 165), olive);
  EXPECT_EQ(pic.Pixel(180, 165), 0);
}

TEST_F(WindowTest, SkinFilesReplaceTheBuiltInPictures) {
  const uint16_t red = Pack(31, 0, 0), green = Pack(0, 31, 0);
  // The 2000 pixels are 100 x 20. A 24-bit 255 has to arrive as 31, the value Pack takes for full
  // red.
  WriteBytes("ShowBmp.BMP",
             formats::WriteBmp24(100, 20, std::vector<formats::Rgb>(2000, {255, 0, 0})));
  WriteBytes("skinbmp.bmp", formats::WriteBmp16(294, 206, std::vector<uint16_t>(294 * 206, green)));
  platform::SafeDir dir(inst.string());
  TFrmMain w(&fonts);
  EXPECT_EQ(w.LoadSkins(dir), 2);
  const auto& pic = w.Render();
  EXPECT_EQ(pic.Pixel(1, 1), green);
  // The banner is centred in its 274 x 54 place: 87 pixels in from the left, 17 down.
  EXPECT_EQ(pic.Pixel(10 + 87, 10 + 17), red);
  EXPECT_EQ(pic.Pixel(10 + 86, 10 + 17), green);
  // The banner's last pixel: 87 + 99 = 186 across and 17 + 19 = 36 down. One further right shows
  // the skin behind it.
  EXPECT_EQ(pic.Pixel(10 + 186, 10 + 36), red);
  EXPECT_EQ(pic.Pixel(10 + 187, 10 + 36), green);

  // A damaged file leaves the built-in picture.
  WriteBytes("ShowBmp.BMP", {'B', 'M', 1, 2, 3});
  fs::remove(inst / "skinbmp.bmp");
  // A new form, since w already carries both skins. Neither the damaged file nor the missing one
  // may count as loaded.
  TFrmMain plain(&fonts);
  EXPECT_EQ(plain.LoadSkins(dir), 0);
  EXPECT_NE(plain.Render().Pixel(10 + 87, 10 + 17), red);
}

TEST_F(WindowTest, CloseButtonClosesWithTheMouse) {
  MakeSession();
  TFrmMain w(&fonts);
  w.OnCloseClick = [&] { session->Close(); };
  auto mouse = [&](platform::InputEvent::Kind k, int x, int y) {
    platform::InputEvent e;
    e.kind = k;
    e.x = x;
    e.y = y;
    w.HandleInput(e);
  };
  // The button covers x 205 to 283 and y 156 to 171, so the press is on it and the release is not.
  mouse(platform::InputEvent::Kind::kMouseDown, 240, 163);
  mouse(platform::InputEvent::Kind::kMouseUp, 150, 100);  // released elsewhere: no click
  EXPECT_FALSE(ended);
  mouse(platform::InputEvent::Kind::kMouseMove, 240, 163);
  EXPECT_EQ(w.BtnClose()->CurrentLook(), toolkit::TButton::Look::kHover);
  mouse(platform::InputEvent::Kind::kMouseDown, 240, 163);
  EXPECT_EQ(w.BtnClose()->CurrentLook(), toolkit::TButton::Look::kDown);
  // One pixel away from the press but still on the button, which is enough for a click.
  mouse(platform::InputEvent::Kind::kMouseUp, 241, 164);
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace updater
