// The interface pictures of the generated installation, read back with the client's own
// loaders: every window background at its window's size, every library index a window or
// control names, at the size the control gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "generate.h"
#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "graphics/sprite_cache.h"
#include "platform/files.h"
#include "world_assets.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;
using graphics::TA2Image;
using graphics::TA2ImageLib;

class InterfacePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new ::test::TempDir("ui");
    root_ = new fs::path(tmp_->path());
    Output out(root_->string());
    GenerateInstallation(out);
    ASSERT_TRUE(out.Ok());
    files_ = new platform::Files(root_->string());
  }
  static void TearDownTestSuite() {
    delete files_;
    delete root_;
    delete tmp_;
  }
  static TA2Image Bitmap(const std::string& name) {
    TA2Image image;
    std::string error;
    EXPECT_TRUE(image.LoadFromBitmap(*files_, name, &error)) << name << ": " << error;
    return image;
  }
  static ::test::TempDir* tmp_;
  static fs::path* root_;
  static platform::Files* files_;
};
::test::TempDir* InterfacePictures::tmp_ = nullptr;
fs::path* InterfacePictures::root_ = nullptr;
platform::Files* InterfacePictures::files_ = nullptr;

// Names exactly as the windows give them (the loader ignores letter case, as "mess.bmp" and
// "Mess.bmp" name the same file).
struct Background {
  const char* name;
  int width, height;
  bool transparent;  // the window is drawn with transparency: its corners must be clear
};
const Background kBackgrounds[] = {
    {"logon.bmp", 640, 480, false},
    {"selectchar.bmp", 640, 480, false},
    {".\\ect\\base.bmp", 388, 276, false},
    {"Mess.bmp", 400, 195, true},
    {"mess.bmp", 400, 195, true},
    {"Search.bmp", 208, 92, false},
    {"Deposi.bmp", 371, 233, false},
    {"CharAttrib.bmp", 248, 298, false},
    {"magicwnd.bmp", 256, 256, false},
    {"manufacture.bmp", 236, 336, false},
    {"mubase.bmp", 400, 329, true},
    {"skill.bmp", 148, 167, false},
    {".\\ect\\itembase2.bmp", 256, 187, false},
};

TEST_F(InterfacePictures, BackgroundsLoadAtTheirWindowsSizeWithoutHoles) {
  for (const auto& b : kBackgrounds) {
    SCOPED_TRACE(b.name);
    const TA2Image image = Bitmap(b.name);
    ASSERT_EQ(image.Width(), b.width);
    ASSERT_EQ(image.Height(), b.height);
    // Pixel 0 is see-through wherever the window is drawn with transparency: only the rounded
    // corners of those windows may hold it, and nothing inside any window.
    int clear_inside = 0;
    for (int y = 16; y < b.height - 16; ++y)
      for (int x = 16; x < b.width - 16; ++x) clear_inside += image.Pixel(x, y) == 0;
    EXPECT_EQ(clear_inside, 0);
    EXPECT_EQ(image.Pixel(0, 0) == 0, b.transparent);
    EXPECT_EQ(image.Pixel(b.width - 1, b.height - 1) == 0, b.transparent);
  }
}

TEST_F(InterfacePictures, FrameDecorationsFitTheBarsTheyEdge) {
  const TA2Image bottom = Bitmap("upbottom.bmp");
  EXPECT_EQ(bottom.Width(), 640);  // the bottom bar's width
  EXPECT_GT(bottom.Height(), 0);
  // Drawn just above the bar (at 363): the lowest notice line of the game view ends at 355.
  EXPECT_LE(bottom.Height(), 363 - 355);
  // Between the game view, 448 wide while the attribute window shows, and that window at 460.
  const TA2Image left = Bitmap("attribleft.bmp");
  EXPECT_EQ(left.Width(), 640 - 180 - 448);
  EXPECT_EQ(left.Height(), 363);  // the attribute window's height
}

int Brightness(uint16_t p) { return graphics::Red(p) + graphics::Green(p) + graphics::Blue(p); }

// White text (the labels' default colour) needs a dark ground; the colours 1057 and 3171 the
// message box, password and magic creation windows write in need a light one.
TEST_F(InterfacePictures, TextGroundsContrastWithTheTextColours) {
  struct Spot {
    const char* name;
    int x, y;
    bool light;
  };
  const Spot spots[] = {
      {"Mess.bmp", 60, 80, true},                 // message lines at 31,74, colour 1057
      {"Mess.bmp", 200, 20, false},               // the caption in white
      {"mubase.bmp", 60, 238, true},              // A2LabelMsg1 at 42,232, colour 3171
      {"mubase.bmp", 200, 140, true},             // battle list rows, colour 3171
      {"Search.bmp", 40, 22, false},              // Lbshow, white
      {"CharAttrib.bmp", 100, 36, false},         // lblEnergy, white
      {"magicwnd.bmp", 120, 30, false},           // lblMagicName, white
      {"skill.bmp", 40, 12, false},               // lblJobKind, white
      {"manufacture.bmp", 150, 80, false},        // material lines, white
      {".\\ect\\base.bmp", 200, 66, false},       // the trade and help text lines, white
      {".\\ect\\itembase2.bmp", 100, 80, false},  // the item text list, white
      {"Deposi.bmp", 100, 15, false},             // the storage caption, white
  };
  for (const auto& s : spots) {
    SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(s.x) + "," + std::to_string(s.y));
    const int v = Brightness(Bitmap(s.name).Pixel(s.x, s.y));
    if (s.light)
      EXPECT_GT(v, 50);
    else
      EXPECT_LT(v, 30);
  }
}

TEST_F(InterfacePictures, StorageSlotAreaDarkensTheSceneAndItsFrameDoesNot) {
  const TA2Image image = Bitmap("Deposi.bmp");
  // Slots k at (16 + 34 (k mod 10), 32 + 34 (k div 10)), 32 x 32; between them the scene too.
  for (int k : {0, 9, 30, 39}) {
    const int x = 16 + 34 * (k % 10), y = 32 + 34 * (k / 10);
    EXPECT_EQ(image.Pixel(x + 16, y + 16), graphics::kShadowMarker) << k;
    EXPECT_EQ(image.Pixel(x + 33, y + 16), graphics::kShadowMarker) << k;
  }
  EXPECT_NE(image.Pixel(3, 3), graphics::kShadowMarker);
  EXPECT_NE(image.Pixel(20, 210), graphics::kShadowMarker);  // the cancel button's place
}

TEST_F(InterfacePictures, MiniMapPicturesLieBesideEveryMapWithinTheWindowLimit) {
  for (const MapSet& set : MapSets()) {
    std::string name = set.map;
    name.replace(name.size() - 4, 4, ".bmp");
    SCOPED_TRACE(name);
    const TA2Image image = Bitmap(name);
    EXPECT_GT(image.Width(), 100);
    EXPECT_LE(image.Width(), 460);
    EXPECT_GT(image.Height(), 100);
    EXPECT_LE(image.Height(), 345);
  }
}

struct LibraryCount {
  const char* name;
  int count;  // the highest index a window names, plus one
};
const LibraryCount kLibraries[] = {
    {".\\ect\\view.qln", 25},  {".\\ect\\munetc.qln", 112}, {".\\ect\\persw.Qln", 10},
    {"ect\\energy10.qln", 76}, {".\\ect\\funcimg.qln", 18}, {".\\ect\\Deposi.qln", 2},
};

TEST_F(InterfacePictures, LibrariesLoadCompletelyWithoutGaps) {
  for (const auto& l : kLibraries) {
    SCOPED_TRACE(l.name);
    TA2ImageLib lib;
    std::string error;
    ASSERT_EQ(lib.LoadFromFile(*files_, l.name, &error), TA2ImageLib::Load::kComplete) << error;
    ASSERT_EQ(lib.Count(), l.count);
    for (int i = 0; i < l.count; ++i) {
      const TA2Image* image = lib.Images(i);
      ASSERT_NE(image, nullptr) << i;
      EXPECT_GT(image->Width() * image->Height(), 0) << i;
    }
  }
  // The main window's two interface sets, as it opens them.
  EXPECT_EQ(graphics::TEtcQlnClass(*files_, ".\\ect\\munetc.qln").Count(), 112);
  EXPECT_EQ(graphics::TEtcQlnClass(*files_, ".\\ect\\view.qln").Count(), 25);
}

class Library {
 public:
  Library(const platform::Files& files, const char* name) {
    EXPECT_EQ(lib_.LoadFromFile(files, name), TA2ImageLib::Load::kComplete) << name;
  }
  const TA2Image& operator[](int i) const {
    static const TA2Image none;
    const TA2Image* image = lib_.Images(i);
    EXPECT_NE(image, nullptr) << i;
    return image ? *image : none;
  }

 private:
  TA2ImageLib lib_;
};

// Sizes the windows give the pictures (library widths are stored rounded up to 4).
TEST_F(InterfacePictures, NamedPicturesHaveTheirControlsSize) {
  struct Sized {
    const char* library;
    int index, width, height;
    const char* what;
  };
  const Sized sized[] = {
      {".\\ect\\view.qln", 13, 460, 20, "history frame top"},
      {".\\ect\\view.qln", 14, 16, 320, "history frame left"},
      {".\\ect\\view.qln", 15, 16, 320, "history frame right"},
      {".\\ect\\view.qln", 16, 460, 23, "history frame bottom"},
      {".\\ect\\munetc.qln", 41, 44, 25, "magic creation cancel"},
      {".\\ect\\munetc.qln", 47, 48, 25, "message box OK"},
      {".\\ect\\munetc.qln", 49, 48, 25, "message box cancel"},
      {".\\ect\\munetc.qln", 58, 68, 26, "battle list 20 OK"},
      {".\\ect\\munetc.qln", 60, 67, 25, "battle list cancel"},
      {".\\ect\\munetc.qln", 62, 68, 26, "battle list 21 OK"},
      {".\\ect\\munetc.qln", 64, 61, 26, "battle list fight"},
      {".\\ect\\munetc.qln", 66, 61, 26, "battle list watch"},
      {".\\ect\\munetc.qln", 74, 173, 20, "magic creation caption"},
      {".\\ect\\munetc.qln", 77, 45, 14, "magic kind 0"},
      {".\\ect\\munetc.qln", 81, 45, 14, "magic kind 4"},
      {".\\ect\\munetc.qln", 97, 44, 25, "magic creation OK"},
      {".\\ect\\munetc.qln", 99, 19, 15, "magic kind marker"},
      {".\\ect\\munetc.qln", 106, 67, 24, "battle list 20 ranking"},
      {".\\ect\\munetc.qln", 108, 68, 26, "battle list 22 OK"},
      {".\\ect\\munetc.qln", 110, 67, 24, "battle list 22 ranking"},
      {"ect\\energy10.qln", 0, 36, 36, "energy window"},
      {"ect\\energy10.qln", 75, 36, 36, "energy window"},
      {".\\ect\\Deposi.qln", 1, 32, 32, "storage slot"},
  };
  for (const auto& s : sized) {
    SCOPED_TRACE(std::string(s.library) + " " + std::to_string(s.index) + " (" + s.what + ")");
    const Library lib(*files_, s.library);
    EXPECT_EQ(lib[s.index].Width(), graphics::RoundWidth(s.width));
    EXPECT_EQ(lib[s.index].Height(), s.height);
  }
}

TEST_F(InterfacePictures, ListBoxPartsFitTheScrollBarColumn) {
  // view: help and trade lists (4..9), item help (18..23), history track (17); munetc: the
  // battle list (52..57). Buttons sit in 16 x 16 cells and everything in the 16-wide column.
  const Library view(*files_, ".\\ect\\view.qln"), munetc(*files_, ".\\ect\\munetc.qln");
  for (int i : {4, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23}) EXPECT_LE(view[i].Width(), 16) << i;
  for (int i : {6, 7, 8, 9, 18, 19, 20, 21}) EXPECT_LE(view[i].Height(), 16) << i;
  for (int i : {52, 53, 54, 55, 56, 57, 68, 69}) EXPECT_LE(munetc[i].Width(), 16) << i;
  for (int i : {52, 53, 54, 55}) EXPECT_LE(munetc[i].Height(), 16) << i;
  // Back and track pictures of the help window's two layouts and of the trade list.
  EXPECT_EQ(view[0].Width(), 364);
  EXPECT_EQ(view[0].Height(), 140);
  EXPECT_EQ(view[1].Width(), 240);
  EXPECT_EQ(view[1].Height(), 108);
  EXPECT_EQ(view[2].Height(), 140);
  EXPECT_EQ(view[3].Height(), 108);
  EXPECT_EQ(view[17].Height(), 320);  // the history list's height
  // The battle list's track is composed of 68 over 69 and must fill the list's 168 rows.
  EXPECT_EQ(munetc[68].Height() + munetc[69].Height(), 168);
}

// The battle list composes its back picture from pieces 70..73, as its window lays them out;
// the frame they make must run unbroken along the top, the left and the bottom.
TEST_F(InterfacePictures, BattleListFramePiecesJoinUp) {
  const Library munetc(*files_, ".\\ect\\munetc.qln");
  const int W = 300 - 16, H = 168;
  TA2Image back(W, H);
  const TA2Image &top_left = munetc[70], &bottom_left = munetc[71], &edge = munetc[72],
                 &side = munetc[73];
  back.Draw(&top_left, 0, -1, true);
  const int n = W / edge.Width() + 2;
  for (int i = 0; i < n; ++i)
    back.Draw(&edge, top_left.Width() - 4 + i * (edge.Width() - 2), -1, true);
  back.Draw(&bottom_left, 0, H - bottom_left.Height(), true);
  for (int i = 0; i < n; ++i)
    back.Draw(&edge, bottom_left.Width() - 4 + i * (edge.Width() - 2), H - edge.Height(), true);
  const int y0 = top_left.Height() - 2;
  back.Draw(&side, 0, y0, true);
  back.Draw(&side, 0, y0 + side.Height(), true);
  int gaps_top = 0, gaps_bottom = 0, gaps_left = 0;
  for (int x = 1; x < W; ++x)
    gaps_top += back.Pixel(x, 1) == 0, gaps_bottom += back.Pixel(x, H - 3) == 0;
  for (int y = 1; y < H - 2; ++y) gaps_left += back.Pixel(1, y) == 0;
  EXPECT_EQ(gaps_top, 0);
  EXPECT_EQ(gaps_bottom, 0);
  EXPECT_EQ(gaps_left, 0);
  // The list's rows show through the middle.
  EXPECT_EQ(back.Pixel(W / 2, H / 2), 0);
}

TEST_F(InterfacePictures, ButtonsLookDifferentPressed) {
  const Library view(*files_, ".\\ect\\view.qln"), munetc(*files_, ".\\ect\\munetc.qln");
  auto differ = [](const TA2Image& a, const TA2Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    int changed = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) changed += a.Pixel(x, y) != b.Pixel(x, y);
    return changed > a.Width() * a.Height() / 4;
  };
  // (pressed or dragging, normal) as the windows hand them to the list boxes.
  for (const auto& [p, n] :
       std::vector<std::pair<int, int>>{{4, 5}, {6, 7}, {8, 9}, {18, 19}, {20, 21}, {22, 23}})
    EXPECT_TRUE(differ(view[p], view[n])) << p << "/" << n;
  for (const auto& [p, n] : std::vector<std::pair<int, int>>{{52, 53}, {54, 55}, {56, 57}})
    EXPECT_TRUE(differ(munetc[p], munetc[n])) << p << "/" << n;
  // (released, pressed) of the buttons.
  for (int r : {41, 47, 49, 58, 60, 62, 64, 66, 97, 106, 108, 110})
    EXPECT_TRUE(differ(munetc[r], munetc[r + 1])) << r << "/" << r + 1;
}

TEST_F(InterfacePictures, OnScreenKeyboardCoversEveryKeyArea) {
  const Library view(*files_, ".\\ect\\view.qln");
  const TA2Image& keyboard = view[24];
  // The right and bottom edges of the areas the log-on window hit-tests, and the keyboard must
  // fit on the screen wherever it is placed (x up to 8 + 286, y up to 344 + 19).
  EXPECT_GE(keyboard.Width(), 334);
  EXPECT_GE(keyboard.Height(), 105);
  EXPECT_LE(8 + 286 + keyboard.Width(), 640);
  EXPECT_LE(344 + 19 + keyboard.Height(), 480);
  // The caps lie where the keys are hit: the middle of "1" (30..51) differs from the gap
  // before "2" (56..77) on the first row (4..26).
  EXPECT_NE(keyboard.Pixel(40, 15), keyboard.Pixel(53, 15));
}

TEST_F(InterfacePictures, DuelBarPiecesPlayTheirRoles) {
  const Library persw(*files_, ".\\ect\\persw.Qln");
  // Picture 5's first column gives one colour per row of the 8-row health bars.
  ASSERT_GE(persw[5].Height(), 8);
  for (int y = 0; y < 8; ++y) EXPECT_NE(persw[5].Pixel(0, y), 0) << y;
  // The bar frames are drawn over the bars: their middle is see-through.
  EXPECT_EQ(persw[1].Pixel(70, persw[1].Height() / 2), 0);
  EXPECT_EQ(persw[2].Pixel(70, persw[2].Height() / 2), 0);
  // Won and not-won bout markers differ.
  EXPECT_NE(persw[6].Pixel(6, 6), persw[7].Pixel(6, 6));
  // The announcement box holds the texts placed up to 46 + a line below its top and 150 + a
  // few words right of its left edge.
  EXPECT_GE(persw[8].Width(), 252);
  EXPECT_GE(persw[8].Height(), 60);
}

TEST_F(InterfacePictures, EnergyAndFunctionKeyPicturesFitTheirPlaces) {
  const Library energy(*files_, "ect\\energy10.qln"), keys(*files_, ".\\ect\\funcimg.qln");
  // Index 0 shows the last picture, an unlit orb; the lit levels differ from it.
  int differing = 0;
  for (int i = 0; i < 75; ++i) differing += energy[i].Pixel(18, 18) != energy[75].Pixel(18, 18);
  EXPECT_EQ(differing, 75);
  // Markers of F5..F12 are drawn at (1, 1) of a 32 x 32 slot and must stay inside it, and
  // each key has its own marker.
  for (int i = 10; i <= 17; ++i) {
    EXPECT_LE(keys[i].Width(), 31) << i;
    EXPECT_LE(keys[i].Height(), 31) << i;
  }
  auto same = [](const TA2Image& a, const TA2Image& b) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return a.Width() == b.Width() && a.Height() == b.Height();
  };
  for (int i = 10; i < 17; ++i) EXPECT_FALSE(same(keys[i], keys[i + 1])) << i;
}

// The field captions of the magic creation window and the names on the character sheet are
// pictures: they carry their words (light lettering on the dark plates), which blank plates would
// not.
TEST_F(InterfacePictures, CaptionPicturesCarryTheirWords) {
  auto light = [](const TA2Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint16_t p = img.Pixel(x, y);
        n += ((p >> 10) & 31) >= 24 && ((p >> 5) & 31) >= 20;
      }
    return n;
  };
  const Library munetc(*files_, ".\\ect\\munetc.qln");
  for (int i = 74; i <= 96; ++i) {
    const TA2Image& plate = munetc[i];
    // Inside the bevel: the words, not just the frame.
    EXPECT_GT(light(plate, 2, 2, plate.Width() - 2, plate.Height() - 2), 8) << "caption " << i;
  }
  const TA2Image sheet = Bitmap("CharAttrib.bmp");
  for (const int y : {59, 121, 198, 266})  // rows of names left of the value boxes at x 75
    EXPECT_GT(light(sheet, 20, y - 2, 72, y + 12), 8) << "row " << y;
}

}  // namespace
}  // namespace assetgen
