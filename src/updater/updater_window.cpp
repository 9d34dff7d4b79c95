/*
 * Paints the patcher's two built-in pictures pixel by pixel and puts together the toolkit form
 * that shows them with the status texts, gauge and button. Colours are computed as floats and pass
 * through ToPixel, which dithers them down to five bits per channel. The TFrmMain constructor
 * creates the controls and gives them the built-in pictures; LoadSkins can then replace those with
 * bitmaps from the directory. After that the owner calls Sync to copy the session's state into the
 * controls and Render to paint them. The raw control pointers come from form_, so they must not be
 * used after the form is gone.
 */
#include "updater/updater_window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "graphics/xdib.h"
#include "platform/font.h"
#include "platform/safe_dir.h"
#include "shell/bytes.h"
#include "updater/patch_session.h"

namespace updater {

namespace {

using graphics::Pack;

const uint16_t kWhite = Pack(31, 31, 31);
const uint16_t kOlive = Pack(16, 16, 0);  // olive, 128,128,0

// Colours of the built-in look, as 0..31 channel values kept in floats so gradients can be
// dithered instead of showing bands.
struct Rgbf {
  // Values may leave 0..31 while colours are being mixed; ToPixel clamps them at the end.
  float r, g, b;
};
// t is not clamped here: 0 gives a, 1 gives b, and a value outside that range extrapolates.
Rgbf Lerp(Rgbf a, Rgbf b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Depends on the coordinates alone, so grain and stars fall on the same pixels at every run. The
// arithmetic is unsigned and wraps on overflow, which is part of the mixing.
uint32_t Hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// A 4 x 4 ordered dither threshold, -0.5 .. 0.5.
float Dither(int x, int y) {
  // The table holds 0..15 once each, so results run from -0.46875 to 0.46875 and average to zero
  // over a 4 x 4 block. Masking with 3 repeats the block across the picture.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kBayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
}

// Rounds to the nearest step after shifting by the dither threshold. A channel of 6.5 becomes 6 on
// half of the cells and 7 on the other half, while a whole value such as 8 gives 8 on every cell.
// Whole-number colours can therefore be converted with any x and y.
uint16_t ToPixel(Rgbf c, int x, int y) {
  const float d = Dither(x, y);
  auto q = [&](float v) { return std::clamp(static_cast<int>(std::floor(v + 0.5f + d)), 0, 31); };
  return Pack(q(c.r), q(c.g), q(c.b));
}

// Points outside the picture are dropped, so shapes may overhang its edges.
void Put(graphics::TA2Image& img, int x, int y, uint16_t p) {
  if (x >= 0 && y >= 0 && x < img.Width() && y < img.Height()) img.Row(y)[x] = p;
}

// Mixes into what is already in the picture, so the order of drawing matters. An alpha of zero or
// less leaves the pixel alone, and anything above 1 counts as 1.
void Blend(graphics::TA2Image& img, int x, int y, Rgbf c, float alpha) {
  if (x < 0 || y < 0 || x >= img.Width() || y >= img.Height() || alpha <= 0) return;
  const uint16_t p = img.Row(y)[x];
  const Rgbf was{static_cast<float>(graphics::Red(p)), static_cast<float>(graphics::Green(p)),
                 static_cast<float>(graphics::Blue(p))};
  img.Row(y)[x] = ToPixel(Lerp(was, c, std::min(alpha, 1.0f)), x, y);
}

// The right and bottom bounds are exclusive: passing the picture's width and height puts the frame
// on its outermost pixels.
void Frame(graphics::TA2Image& img, int l, int t, int r, int b, uint16_t p) {
  for (int x = l; x < r; ++x) {
    Put(img, x, t, p);
    Put(img, x, b - 1, p);
  }
  for (int y = t; y < b; ++y) {
    Put(img, l, y, p);
    Put(img, r - 1, y, p);
  }
}

// Fills the points whose horizontal and vertical distances add up to at most `radius`; a radius of
// 2 gives rows of 1, 3, 5, 3 and 1 pixels.
void Diamond(graphics::TA2Image& img, int cx, int cy, int radius, uint16_t p) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (std::abs(dx) + std::abs(dy) <= radius) Put(img, cx + dx, cy + dy, p);
}

const Rgbf kBronze{22, 16, 7};
const Rgbf kGoldLight{31, 29, 17};
const Rgbf kGoldDark{22, 14, 4};

// Text drawn at three times its size and scaled down, so its edges are smooth; each pixel is
// mixed towards a colour that runs from `top` to `bottom`.
void SmoothText(graphics::TA2Image& img, platform::FontRenderer* fonts, const std::string& text,
                const std::string& font, int point_size, int cx, int top, Rgbf top_colour,
                Rgbf bottom_colour, int shadow) {
  // Without a font renderer the picture simply stays without its text.
  if (!fonts) return;
  constexpr int k = 3;
  const platform::TextBitmap big = fonts->Render(text, font, point_size * k);
  if (big.width == 0) return;
  // Rows without ink are trimmed so the text's visible height sets its place.
  int first = big.height, last = -1;
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      if (big.pixels[static_cast<size_t>(y) * big.width + x]) {
        first = std::min(first, y);
        last = std::max(last, y);
      }
  // A bitmap with a width but no ink, such as one of blanks, draws nothing.
  if (last < first) return;
  // Both sizes are rounded up so a partly filled last block keeps its place. Ink on rows 10 to 20
  // is 11 rows, and (20 - 10 + 3) / 3 gives 4.
  const int w = (big.width + k - 1) / k;
  const int h = (last - first + k) / k;
  std::vector<float> cover(static_cast<size_t>(w) * h, 0.0f);
  // Each inked pixel adds a ninth to its 3 x 3 block, so a full block reaches a coverage of 1 and
  // a block on an edge gets a fraction that serves as alpha.
  for (int y = first; y <= last; ++y)
    for (int x = 0; x < big.width; ++x)
      if (big.pixels[static_cast<size_t>(y) * big.width + x])
        cover[static_cast<size_t>((y - first) / k) * w + x / k] += 1.0f / (k * k);
  const int left = cx - w / 2;
  // Pass 0 lays down the whole shadow before pass 1 draws the text, so the shadow of one letter
  // cannot darken its neighbour. With no shadow the loop starts at pass 1.
  for (int pass = shadow > 0 ? 0 : 1; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y) {
      // A text one row high takes the top colour, which avoids dividing by zero.
      const Rgbf c = Lerp(top_colour, bottom_colour, h > 1 ? static_cast<float>(y) / (h - 1) : 0);
      for (int x = 0; x < w; ++x) {
        const float a = cover[static_cast<size_t>(y) * w + x];
        if (pass == 0)
          Blend(img, left + x + shadow, top + y + shadow, {0, 0, 1}, a * 0.85f);
        else
          Blend(img, left + x, top + y, c, a);
      }
    }
  }
}

// A missing file, a failed read and a bitmap the loader rejects all give nullopt, so the caller
// has one case to handle.
std::optional<graphics::TXDib> LoadBitmap(platform::SafeDir& dir, const char* name) {
  if (!dir.IsRegularFile(name)) return std::nullopt;
  auto bytes = dir.ReadAll(name);
  if (!bytes) return std::nullopt;
  shell::ByteReader r(*bytes);
  graphics::TXDib dib;
  if (!dib.LoadFromStream(r)) return std::nullopt;
  return dib;
}

// Copies row by row because the bitmap's rows lie exactly Width() pixels apart, while the image's
// rows are reached through Row().
graphics::TA2Image ImageOf(const graphics::TXDib& dib) {
  graphics::TA2Image img(dib.Width(), dib.Height());
  for (int y = 0; y < dib.Height(); ++y)
    std::copy_n(dib.Bits() + static_cast<size_t>(y) * dib.Width(), dib.Width(), img.Row(y));
  return img;
}

}  // namespace

// The height must be above 1, since the gradient divides by height - 1. The panel and the line use
// fixed rows that suit the 206-pixel window and the controls placed in the constructor.
graphics::TA2Image DefaultBackground(int width, int height) {
  graphics::TA2Image img(width, height);
  const Rgbf top{6.5f, 8.0f, 12.5f}, bottom{1.5f, 2.0f, 4.0f};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgbf c = Lerp(top, bottom, static_cast<float>(y) / (height - 1));
      // A faint diagonal weave and a little grain.
      const float weave = ((x + y) % 7 == 0 || (x - y + 700) % 7 == 0) ? 0.35f : 0.0f;
      // The low byte of the hash becomes an offset of -0.3 to 0.3 of a channel step. It is the
      // same for the three channels, so it changes brightness and not hue.
      const float grain = (static_cast<float>(Hash(x, y) & 255) / 255.0f - 0.5f) * 0.6f;
      // Darker towards the edges.
      const float dx = (x - width / 2.0f) / (width / 2.0f),
                  dy = (y - height / 2.0f) / (height / 2.0f);
      // The factor is 1 in the centre, 0.72 at the middle of an edge and 0.44 in a corner.
      const float vignette = 1.0f - 0.28f * (dx * dx + dy * dy);
      c = {c.r * vignette + weave + grain, c.g * vignette + weave + grain,
           c.b * vignette + weave * 1.3f + grain};
      Put(img, x, y, ToPixel(c, x, y));
    }
  }
  // The panel behind the status lines, and the line above the bottom labels.
  for (int y = 68; y < 152; ++y)
    for (int x = 8; x < width - 8; ++x) Blend(img, x, y, {0, 0.5f, 1.5f}, 0.55f);
  Frame(img, 8, 68, width - 8, 152, Pack(7, 8, 11));
  // Painted after the frame so that it replaces the frame's top line, except at the two end
  // pixels.
  for (int x = 9; x < width - 9; ++x) Put(img, x, 68, Pack(9, 10, 14));
  for (int x = 8; x < width - 8; ++x) {
    // t runs from 0 at x = 8 to 1 in the middle, so the line's strength grows from 0.25 to 0.85.
    // Row 176 lies between the gauge and the labels that start at 179.
    const float t = 1.0f - std::abs((x - width / 2.0f) / (width / 2.0f - 8));
    Blend(img, x, 176, kBronze, 0.25f + 0.6f * t);
  }
  // The frame: a dark outer line, a bronze line, and a dark inner line, with corner studs.
  Frame(img, 0, 0, width, height, Pack(1, 1, 2));
  Frame(img, 1, 1, width - 1, height - 1, ToPixel(kBronze, 0, 0));
  Frame(img, 2, 2, width - 2, height - 2, Pack(2, 2, 4));
  // Brightens the bronze line's top row, so it has to follow the Frame call that draws that line.
  for (int x = 2; x < width - 2; ++x) Blend(img, x, 1, kGoldLight, 0.45f);
  // Each stud reaches two pixels from its centre, from 2 to 6 at the top left corner. It covers
  // part of the inner line, so the studs come after the frames.
  for (auto [cx, cy] :
       {std::pair{4, 4}, {width - 5, 4}, {4, height - 5}, {width - 5, height - 5}}) {
    Diamond(img, cx, cy, 2, ToPixel(kBronze, 0, 0));
    Put(img, cx, cy, ToPixel(kGoldLight, 0, 0));
  }
  return img;
}

graphics::TA2Image DefaultBanner(platform::FontRenderer* fonts, int width, int height) {
  graphics::TA2Image img(width, height);
  // A dark night-blue field with a warm glow behind the title.
  const float cx = width / 2.0f, cy = height / 2.0f;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The glow is an ellipse that fades to nothing at 0.42 of the width and 0.75 of the height
      // from the centre. It thus ends before the sides but still reaches the top and bottom edges.
      const float dx = (x - cx) / (width * 0.42f), dy = (y - cy) / (height * 0.75f);
      const float glow = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
      Rgbf c = Lerp({3.0f, 3.5f, 7.5f}, {1.0f, 1.2f, 3.0f}, static_cast<float>(y) / (height - 1));
      // Squaring the glow softens its fall; at the centre the warm colour makes up three quarters
      // of the mix.
      c = Lerp(c, {12.0f, 8.0f, 5.0f}, glow * glow * 0.75f);
      // A few faint stars.
      const uint32_t h = Hash(x + 991, y + 17);
      if ((h & 1023) < 5) c = Lerp(c, {26, 26, 31}, 0.25f + (h >> 28) / 30.0f);
      Put(img, x, y, ToPixel(c, x, y));
    }
  }
  // Fine lines that lead towards the title from both sides.
  const int line_y = height / 2 + 1;
  for (int x = 6; x < width - 6; ++x) {
    // d is 0 at the centre and close to 1 at the sides. Pixels below 0.36 are skipped to leave
    // room for the title; the line then holds an alpha of 0.8 up to d = 0.5 and fades out towards
    // the side.
    const float d = std::abs(x - cx) / (width / 2.0f);
    if (d < 0.36f) continue;
    const float a = std::clamp((1.0f - d) * 1.6f, 0.0f, 0.8f);
    Blend(img, x, line_y, kGoldDark, a);
  }
  for (int side : {-1, 1}) {
    const int dx = static_cast<int>(cx + side * width * 0.34f);
    Diamond(img, dx, line_y, 2, ToPixel(kGoldDark, 0, 0));
    Put(img, dx, line_y, ToPixel(kGoldLight, 0, 0));
  }
  SmoothText(img, fonts, "Morvane", "Liberation Serif:bold", 21, width / 2, 11, kGoldLight,
             kGoldDark, 1);
  // Border: bronze with a light top edge.
  Frame(img, 0, 0, width, height, ToPixel(kBronze, 0, 0));
  for (int x = 1; x < width - 1; ++x) Blend(img, x, 1, kGoldLight, 0.25f);
  Frame(img, 1, 1, width - 1, height - 1, Pack(1, 1, 3));
  return img;
}

TFrmMain::TFrmMain(platform::FontRenderer* fonts)
    : form_(std::make_unique<toolkit::TForm>(fonts, kWindowWidth, kWindowHeight)) {
  form_->Caption = "Morvane";
  form_->Name = "FrmMain";

  image2_ = form_->Add<toolkit::TImage>();
  image2_->Name = "Image2";
  image2_->SetBounds(0, 0, 294, 206);
  image2_->SetPicture(DefaultBackground(294, 206), 294);

  image1_ = form_->Add<toolkit::TImage>();
  image1_->Name = "Image1";
  image1_->SetBounds(10, 10, 274, 54);
  image1_->Center = true;
  // The second argument is the width of the picture itself, so it has to change with the picture,
  // as it does in LoadSkins.
  image1_->SetPicture(DefaultBanner(fonts, 274, 54), 274);

  toolkit::TFont status_font{"Arial", 9, true, kWhite};
  // The tops run from 71 to 135 in steps of 16 and the last label ends at 150, inside the panel
  // that DefaultBackground paints from row 68 to 151. The names count from 1, the array from 0.
  for (int i = 0; i < 5; ++i) {
    auto* l = form_->Add<toolkit::TLabel>();
    l->Name = "Label" + std::to_string(i + 1);
    l->SetBounds(12, 71 + 16 * i, 269, 15);
    l->Font = status_font;
    l->Shadow = true;
    labels_[static_cast<size_t>(i)] = l;
  }

  gauge1_ = form_->Add<toolkit::TGauge>();
  gauge1_->Name = "Gauge1";
  gauge1_->SetBounds(9, 155, 191, 17);
  gauge1_->BackColor = 0;
  gauge1_->ForeColor = kOlive;
  gauge1_->BorderColor = Pack(12, 10, 6);
  gauge1_->Font = {"Arial", 8, true, kWhite};

  btn_close_ = form_->Add<toolkit::TButton>();
  btn_close_->Name = "BtnClose";
  btn_close_->SetBounds(205, 156, 79, 16);
  btn_close_->Caption = "Close";
  btn_close_->Font = {"Arial", 8, true, kWhite};
  btn_close_->Color = Pack(7, 7, 10);
  btn_close_->HoverColor = Pack(12, 10, 8);
  btn_close_->DownColor = Pack(4, 4, 6);
  btn_close_->BorderColor = Pack(18, 13, 6);
  // The callback is tested when the click comes, so the owner may set OnCloseClick after
  // construction or leave it empty.
  btn_close_->OnClick = [this] {
    if (OnCloseClick) OnCloseClick();
  };

  const toolkit::TFont small{"Arial", 9, false, kWhite};
  auto bottom = [&](const char* name, int left, int width, const char* text) {
    auto* l = form_->Add<toolkit::TLabel>();
    l->Name = name;
    l->SetBounds(left, 179, width, 15);
    l->Font = small;
    l->Caption = text;
    l->Shadow = true;
    return l;
  };
  // These captions stand until the first Sync, which replaces the first two. The company label is
  // not touched by Sync.
  lb_status_ = bottom("LbStatus", 10, 154, "Connecting...");
  lb_byte_ = bottom("LbByte", 170, 63, "0 Byte");
  lb_company_ = bottom("LbCompany", 239, 44, "Quellon");
  lb_company_->Font.Color = Pack(27, 22, 12);
}

TFrmMain::~TFrmMain() = default;

// The two files are independent: whichever is missing or unreadable leaves the current picture in
// place. The result is 0, 1 or 2.
int TFrmMain::LoadSkins(platform::SafeDir& dir) {
  int loaded = 0;
  if (auto dib = LoadBitmap(dir, ".\\showbmp.bmp")) {
    image1_->SetPicture(ImageOf(*dib), dib->Width());
    ++loaded;
  }
  if (auto dib = LoadBitmap(dir, ".\\skinbmp.bmp")) {
    image2_->SetPicture(ImageOf(*dib), dib->Width());
    ++loaded;
  }
  return loaded;
}

// Copies the values once and keeps no link to the session, so it has to be called again after the
// session changes and before the next Render.
void TFrmMain::Sync(const TPatchSession& s) {
  for (int i = 0; i < 5; ++i)
    labels_[static_cast<size_t>(i)]->Caption = s.StatusLines()[static_cast<size_t>(i)];
  lb_status_->Caption = s.StatusText();
  lb_byte_->Caption = s.ByteText();
  // The maximum goes first so that the progress set next belongs to the new range.
  gauge1_->SetMaxValue(s.GaugeMax());
  gauge1_->SetProgress(s.GaugeProgress());
}

const graphics::TA2Image& TFrmMain::Render() { return form_->Render(); }

void TFrmMain::HandleInput(const platform::InputEvent& e) { form_->HandleInput(e); }

}  // namespace updater
