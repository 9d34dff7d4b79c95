// The figures of the generated installation, read back with the client's animation and image
// library readers: every action the scene plays exists in eight directions, and every frame it
// names exists in every library a figure is drawn from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "common/temp_dir.h"
#include "data/animater.h"
#include "figure_assets.h"
#include "generate.h"
#include "graphics/animation.h"
#include "graphics/image_lib.h"
#include "platform/files.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// Action codes the scene can ask an animation set for: DIE .. HELLO, every TURN, MOVE, HIT and
// TURNNING variant, and the blows 50..61 (51 is the one the log-on check looks for).
std::vector<int32_t> SceneActions() {
  std::vector<int32_t> codes;
  for (int32_t c = 1; c <= 5; ++c) codes.push_back(c);
  for (int32_t c = 10; c <= 61; ++c) codes.push_back(c);
  return codes;
}

class Figures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new ::test::TempDir("figures");
    root_ = new fs::path(tmp_->path());
    Output out(root_->string());
    GenerateInstallation(out);
    ASSERT_TRUE(out.Ok());
    files_ = new platform::Files(root_->string());
    animater_ = new data::TAnimater;
    animater_->Create(*files_);
    libraries_ = new std::map<std::string, std::unique_ptr<graphics::TA2ImageLib>>;
  }
  static void TearDownTestSuite() {
    delete libraries_;
    delete animater_;
    delete files_;
    delete root_;
    delete tmp_;
  }

  // A sprite library, loaded once; fails the test unless it loads completely.
  static const graphics::TA2ImageLib& Sprite(const std::string& name) {
    auto& slot = (*libraries_)[name];
    if (!slot) {
      slot = std::make_unique<graphics::TA2ImageLib>();
      std::string error;
      const auto result = slot->LoadFromFile(*files_, ".\\sprite\\" + name, &error);
      EXPECT_EQ(result, graphics::TA2ImageLib::Load::kComplete) << name << " " << error;
    }
    return *slot;
  }

  static const graphics::TAnimationSet& Set(int number) {
    const graphics::TAnimationSet* set = animater_->SetNamed(std::to_string(number) + ".qld");
    EXPECT_NE(set, nullptr) << number;
    static const graphics::TAnimationSet kEmpty;
    return set ? *set : kEmpty;
  }

  // Every image index the set names.
  static std::set<int32_t> ImagesOf(const graphics::TAnimationSet& set) {
    std::set<int32_t> images;
    for (const auto& r : set)
      for (int i = 0; i < r.FrameCount; ++i) images.insert(r.Images[static_cast<size_t>(i)]);
    return images;
  }

  // The libraries a composed figure of part family `family` draws image group g from, by the
  // naming rule: part letter from "a" (or "n"), sprite number and group; the shadow "0" (or
  // "1") with the body's number and group.
  static std::vector<std::string> ComposedLibraries(int family, int g) {
    std::vector<std::string> names;
    for (const auto& part : assetgen::Figures().parts)
      for (int number : part.numbers)
        names.push_back(std::string(1, static_cast<char>((family ? 'n' : 'a') + part.layer)) +
                        std::to_string(number) + std::to_string(g) + ".qln");
    for (int number : assetgen::Figures().parts.front().numbers)
      names.push_back(std::to_string(family) + std::to_string(number) + std::to_string(g) + ".qln");
    return names;
  }

  static ::test::TempDir* tmp_;
  static fs::path* root_;
  static platform::Files* files_;
  static data::TAnimater* animater_;
  static std::map<std::string, std::unique_ptr<graphics::TA2ImageLib>>* libraries_;
};
::test::TempDir* Figures::tmp_ = nullptr;
fs::path* Figures::root_ = nullptr;
platform::Files* Figures::files_ = nullptr;
data::TAnimater* Figures::animater_ = nullptr;
std::map<std::string, std::unique_ptr<graphics::TA2ImageLib>>* Figures::libraries_ = nullptr;

bool PureGreen(uint16_t p) { return p != 0 && (p & 0x7C1F) == 0; }

TEST_F(Figures, EverySetHoldsEverySceneActionInEightDirectionsAndPassesTheLogOnCheck) {
  EXPECT_TRUE(animater_->HasAction(51));
  for (int number : {assetgen::Figures().person_set, assetgen::Figures().monster_set}) {
    const auto& set = Set(number);
    for (int32_t action : SceneActions())
      for (int32_t d = 0; d < 8; ++d) {
        const graphics::TAnimationRecord* r = graphics::FindAnimation(set, action, d);
        ASSERT_NE(r, nullptr) << "set " << number << " action " << action << " direction " << d;
        EXPECT_GT(r->FrameCount, 0);
        EXPECT_LE(r->FrameCount, graphics::kMaxAnimationFrames);
        EXPECT_GT(r->FrameTime, 0);
      }
  }
}

// A move starts one cell behind (MoveTo places the figure on its new cell at once) and walks
// in: the offsets point against the step and shrink to nothing on the last frame.
TEST_F(Figures, MovesWalkInFromTheCellBehind) {
  const int step[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (int number : {assetgen::Figures().person_set, assetgen::Figures().monster_set})
    for (int32_t action : {20, 21, 22}) {
      for (int d = 0; d < 8; ++d) {
        const auto* r = graphics::FindAnimation(Set(number), action, d);
        ASSERT_NE(r, nullptr);
        const int last = r->FrameCount - 1;
        EXPECT_TRUE(r->OffsetX[0] * step[d][0] < 0 || step[d][0] == 0)
            << number << "/" << action << "/" << d;
        EXPECT_TRUE(r->OffsetY[0] * step[d][1] < 0 || step[d][1] == 0)
            << number << "/" << action << "/" << d;
        EXPECT_GE(std::abs(r->OffsetX[0]), 16 * std::abs(step[d][0]));
        EXPECT_GE(std::abs(r->OffsetY[0]), 12 * std::abs(step[d][1]));
        EXPECT_EQ(r->OffsetX[static_cast<size_t>(last)], 0);
        EXPECT_EQ(r->OffsetY[static_cast<size_t>(last)], 0);
        if (step[d][0] == 0) {
          EXPECT_EQ(r->OffsetX[0], 0);
        }
        if (step[d][1] == 0) {
          EXPECT_EQ(r->OffsetY[0], 0);
        }
      }
    }
}

TEST_F(Figures, EveryFrameOfAComposedFigureExistsInEveryLayerOfBothFamilies) {
  const auto images = ImagesOf(Set(assetgen::Figures().person_set));
  std::set<int> groups_used;
  for (int32_t i : images) groups_used.insert(i / 500);
  EXPECT_EQ(groups_used, (std::set<int>{0, 2, 3, 4}));  // the groups the back-layer table names
  for (int family : {0, 1})
    for (int g : groups_used)
      for (const std::string& name : ComposedLibraries(family, g)) {
        const auto& lib = Sprite(name);
        for (int32_t i : images)
          if (i / 500 == g) {
            EXPECT_NE(lib.Images(i % 500), nullptr) << name << " image " << i % 500;
          }
      }
}

TEST_F(Figures, MonstersAndTheirOverlaysHoldEveryFrameTheirSetNames) {
  const auto images = ImagesOf(Set(assetgen::Figures().monster_set));
  for (int m : assetgen::Figures().monsters)
    for (const std::string& name :
         {"z" + std::to_string(m) + ".qln", "z" + std::to_string(m) + "m.qln"}) {
      const auto& lib = Sprite(name);
      for (int32_t i : images) {
        ASSERT_LT(i, 500);
        EXPECT_NE(lib.Images(i), nullptr) << name << " image " << i;
      }
    }
}

// Standing figures are 40..60 pixels tall with their feet 24 pixels below the anchor (the
// middle of their cell); the shadow layer holds only shadow marker pixels.
TEST_F(Figures, FiguresStandInTheMiddleOfTheirCell) {
  const auto& set = Set(assetgen::Figures().person_set);
  for (int family : {0, 1}) {
    const std::string f = std::to_string(family);
    const auto& body = Sprite(std::string(family ? "n" : "a") + "10.qln");
    const auto& shadow = Sprite(f + "10.qln");
    for (int d = 0; d < 8; ++d) {
      const int32_t stand = graphics::FindAnimation(set, 10, d)->Images[0];
      const auto* image = body.Images(stand);
      ASSERT_NE(image, nullptr);
      EXPECT_GE(image->Height(), 40) << family << "/" << d;
      EXPECT_LE(image->Height(), 60) << family << "/" << d;
      const int feet = image->PivotY + image->Height();
      EXPECT_GE(feet, 24) << family << "/" << d;
      EXPECT_LE(feet, 28) << family << "/" << d;
      const auto* s = shadow.Images(stand);
      ASSERT_NE(s, nullptr);
      int marked = 0;
      for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) {
          const uint16_t p = s->Pixel(x, y);
          EXPECT_TRUE(p == 0 || p == 31);
          marked += p == 31;
        }
      EXPECT_GT(marked, 50);
    }
  }
  for (int m : assetgen::Figures().monsters) {
    const auto* image = Sprite("z" + std::to_string(m) + ".qln").Images(0);
    ASSERT_NE(image, nullptr);
    const int feet = image->PivotY + image->Height();
    EXPECT_GE(feet, 24);
    EXPECT_LE(feet, 30);
  }
}

// Clothes carry recolourable pure-green areas in every direction; the other layers none at all,
// or a dye would recolour skin, hair or steel.
TEST_F(Figures, DyeAreasOnlyWhereTheClothesAre) {
  const auto& set = Set(assetgen::Figures().person_set);
  for (int family : {0, 1})
    for (const auto& part : assetgen::Figures().parts)
      for (int number : part.numbers) {
        const std::string name =
            std::string(1, static_cast<char>((family ? 'n' : 'a') + part.layer)) +
            std::to_string(number) + "0.qln";
        const auto& lib = Sprite(name);
        for (int d = 0; d < 8; ++d) {
          const auto* image = lib.Images(graphics::FindAnimation(set, 10, d)->Images[0]);
          ASSERT_NE(image, nullptr);
          int green = 0, drawn = 0;
          for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x) {
              green += PureGreen(image->Pixel(x, y));
              drawn += image->Pixel(x, y) != 0;
            }
          EXPECT_GT(drawn, 0) << name << " direction " << d;
          if (part.dyed) {
            EXPECT_GT(green, 20) << name << " direction " << d;
          } else {
            EXPECT_EQ(green, 0) << name << " direction " << d;
          }
        }
      }
}

// Swing trails are shown for image n of the figure during HIT actions: they hold every such
// image and draw a trail after the first frame of each blow.
TEST_F(Figures, SwingTrailsFollowEveryBlow) {
  const auto& set = Set(assetgen::Figures().person_set);
  for (const std::string& name : assetgen::Figures().swings) {
    const auto& lib = Sprite(name);
    for (const auto& r : set) {
      if (r.Action < 30 || r.Action > 39) continue;
      for (int i = 0; i < r.FrameCount; ++i) {
        const auto* image = lib.Images(r.Images[static_cast<size_t>(i)] % 500);
        ASSERT_NE(image, nullptr) << name;
        int drawn = 0;
        for (int y = 0; y < image->Height(); ++y)
          for (int x = 0; x < image->Width(); ++x) drawn += image->Pixel(x, y) != 0;
        if (i > 0) {
          EXPECT_GT(drawn, 0) << name << " action " << r.Action << " frame " << i;
        }
      }
    }
  }
}

TEST_F(Figures, DynamicObjectsAnimateAndMagicFliesInEightDirections) {
  for (int x : assetgen::Figures().dynamic_objects)
    EXPECT_GE(Sprite("x" + std::to_string(x) + ".qln").Count(), 4) << x;
  for (int y : assetgen::Figures().magic) {
    const auto& lib = Sprite("y" + std::to_string(y) + ".qln");
    ASSERT_EQ(lib.Count(), 80) << y;  // direction x 10 + step
    // Facing right and facing left are mirror images, not the same picture.
    const auto *right = lib.Images(2 * 10), *left = lib.Images(6 * 10);
    EXPECT_NE(
        std::vector<uint16_t>(right->Bits(), right->Bits() + right->Width() * right->Height()),
        std::vector<uint16_t>(left->Bits(), left->Bits() + left->Width() * left->Height()));
  }
}

}  // namespace
}  // namespace assetgen
