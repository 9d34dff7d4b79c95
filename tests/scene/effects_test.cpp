// Running effects: how they step by kind, share their data, which parts are drawn before and
// after a figure; flying magic: its flight, turning, arrival and the effect it leaves.
#include "scene/effects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "data/effect_data.h"
#include "formats/effect_writer.h"
#include "formats/image_writers.h"
#include "platform/files.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"

namespace scene {
namespace {

namespace fs = std::filesystem;

// A frame of one tick showing main image `main` at (mx, my) and back image `back` at (bx, by),
// both drawn plain.
std::array<uint8_t, 38> Frame(int main, int mx, int my, int back = -1, int bx = 0, int by = 0) {
  data::EffectFrame f;
  f.bytes[1] = 1;
  f.SetI16(2, main);
  f.SetI16(4, mx);
  f.SetI16(6, my);
  f.bytes[10] = 1;
  f.SetI16(11, back);
  f.SetI16(13, bx);
  f.SetI16(15, by);
  f.bytes[19] = 1;
  f.SetI16(20, -1);
  f.SetI16(29, -1);
  return f.bytes;
}

struct EffectFixture : ::testing::Test {
  test::TempDir dir{"effects"};
  std::unique_ptr<platform::Files> files;
  std::unique_ptr<data::TEffectDataList> list;

  void SetUp() override {
    fs::create_directories(dir / "effect");
    files = std::make_unique<platform::Files>(dir.path().string());
    list = std::make_unique<data::TEffectDataList>(files.get());
  }
  void Write(int number, const formats::EffectFile& e) {
    const auto bytes = formats::WriteEffect("EFD2", e);
    std::ofstream(dir / "effect" / ("_" + std::to_string(number) + ".eft"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteFrames(int number, int frames) {
    formats::EffectFile e;
    for (int i = 0; i < frames; ++i) e.frames.push_back(Frame(-1, 0, 0));
    Write(number, e);
  }
  // The frame indices an effect shows, one step per update, until it stops or `steps` passed.
  std::vector<int> Play(int number, int kind, int direction, int steps) {
    TEffectClass e;
    e.Start(*list, direction, 0, 0, 100, kind, number, 0);
    std::vector<int> shown;
    // The first step comes 10 ticks after the start (no frame yet), then one per 2 ticks.
    for (int t = 111; shown.size() < static_cast<size_t>(steps) && e.Active; t += 2) {
      e.Update(*list, direction, t);
      if (e.Active) shown.push_back(e.FrameIndex);
    }
    if (e.Active) e.Stop(*list);
    return shown;
  }
};

TEST_F(EffectFixture, KindsStepThroughTheirFrames) {
  WriteFrames(1, 16);
  WriteFrames(2, 10);
  WriteFrames(3, 3);
  struct Case {
    int number, kind, direction, steps;
    std::vector<int> shown;
  } const cases[] = {
      {1, kEffectDirectional, 3, 10, {6, 7}},  // its direction's block
      {2, kEffectRepeatTail, 0, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 7, 8, 9, 6, 7}},
      {3, kEffectLoop, 0, 7, {0, 1, 2, 0, 1, 2, 0}},
      {3, 1, 0, 10, {0, 1, 2}},  // once
      {99, 1, 0, 10, {}},        // no such file: nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(Play(c.number, c.kind, c.direction, c.steps), c.shown)
        << c.number << " kind " << c.kind;
}

TEST_F(EffectFixture, AFrameIsShownForItsTicksAndAMissingFileStopsAfterTen) {
  formats::EffectFile e;
  auto f = Frame(-1, 0, 0);
  f[1] = 5;
  e.frames = {f, f};
  Write(4, e);
  TEffectClass run;
  run.Start(*list, 0, 0, 0, 100, 1, 4, 0);
  run.Update(*list, 0, 110);
  EXPECT_EQ(run.FrameIndex, -1) << "before the first frame, 10 ticks";
  run.Update(*list, 0, 111);
  EXPECT_EQ(run.FrameIndex, 0);
  run.Update(*list, 0, 116);
  EXPECT_EQ(run.FrameIndex, 0) << "a frame of 5 ticks";
  run.Update(*list, 0, 117);
  EXPECT_EQ(run.FrameIndex, 1);
  run.Stop(*list);
  TEffectClass late;
  late.Start(*list, 0, 0, 20, 100, 1, 4, 0);  // 20 ticks late
  late.Update(*list, 0, 119);
  EXPECT_EQ(late.FrameIndex, -1) << "not before its start";
  late.Update(*list, 0, 120);
  EXPECT_EQ(late.FrameIndex, 0);
  late.Stop(*list);

  TEffectClass missing;
  missing.Start(*list, 0, 0, 0, 100, 5, 77, 0);
  missing.Update(*list, 0, 110);
  EXPECT_TRUE(missing.Active);
  missing.Update(*list, 0, 111);
  EXPECT_FALSE(missing.Active) << "stops at its first step, even looping";
}

TEST_F(EffectFixture, TheListAddsRemovesAndSharesData) {
  WriteFrames(5, 4);
  TEffectList effects;
  effects.AddEffect(*list, 0, 0, 0, kEffectLoop, 5, 0, 100);
  effects.AddEffect(*list, 0, 0, 0, kEffectLoop, 5, 0, 100);
  EXPECT_EQ(effects.Effects().size(), 1u) << "a loop is started once";
  effects.AddEffect(*list, 0, 0, 0, 1, 5, 0, 100);
  ASSERT_EQ(effects.Effects().size(), 2u);
  EXPECT_EQ(effects.Effects()[0].Data, effects.Effects()[1].Data) << "one file, read once";
  EXPECT_EQ(list->UseCount(effects.Effects()[0].Data), 2);
  effects.AddEffect(*list, 0, 0, 0, kEffectRemove, 5, 0, 100);
  ASSERT_EQ(effects.Effects().size(), 1u);
  EXPECT_EQ(effects.Effects()[0].Kind, 1) << "the first of that number went";
  // The once-through effect ends; a tail-repeating one ends when its owner stops casting.
  for (int t = 102; t < 130; t += 2) effects.UpdateAll(*list, 0, -1, t);
  EXPECT_TRUE(effects.Empty());
  effects.AddEffect(*list, 0, 0, 0, kEffectRepeatTail, 5, 0, 200);
  effects.UpdateAll(*list, 0, 51, 202);
  EXPECT_FALSE(effects.Empty()) << "casting";
  effects.UpdateAll(*list, 0, -1, 204);
  EXPECT_FALSE(effects.Empty()) << "no animation";
  effects.UpdateAll(*list, 0, 13, 206);
  EXPECT_TRUE(effects.Empty()) << "walking";
  list->Release(nullptr);  // frees what nobody uses any more
  EXPECT_EQ(list->Held(), 0u);
}

TEST_F(EffectFixture, BackPartsBeforeTheFigureFrontPartsAfterAtTheDirectionOffset) {
  formats::EffectFile e;
  e.directions[2] = {10, -4};
  e.frames = {Frame(0, 3, 0, 0, -3, 0)};
  e.main = {formats::WriteBmp24(2, 2, std::vector<formats::Rgb>(4, {250, 0, 0}))};
  e.back = {formats::WriteBmp24(2, 2, std::vector<formats::Rgb>(4, {0, 0, 250}))};
  Write(6, e);
  TBackScreen back(*files);
  back.CameraX = back.ViewWidth / 2;  // world pixels are screen pixels
  back.CameraY = back.ViewHeight / 2;
  TEffectList effects;
  effects.AddEffect(*list, 2, 0, 0, 1, 6, 0, 100);
  effects.UpdateAll(*list, 2, -1, 111);
  auto red = [&](int x, int y) { return graphics::Red(back.BackBuffer.Pixel(x, y)) > 20; };
  auto blue = [&](int x, int y) { return graphics::Blue(back.BackBuffer.Pixel(x, y)) > 20; };
  // Anchor (100, 50): base (110, 50 - 4 + 24) = (110, 70).
  back.BackBuffer.Clear(0);
  effects.DrawAll(back, 2, 100, 50, kEffectBack, 111);
  EXPECT_TRUE(blue(107, 70)) << "the back image";
  EXPECT_FALSE(red(113, 70)) << "not the main one";
  back.BackBuffer.Clear(0);
  effects.DrawAll(back, 2, 100, 50, kEffectFront, 111);
  EXPECT_TRUE(red(113, 70));
  EXPECT_FALSE(blue(107, 70));
  effects.Clear(*list);
}

// ---- flying magic

struct MagicFixture : ::testing::Test {
  TSceneContext ctx;
  std::unique_ptr<TCharList> scene;
  void SetUp() override { scene = std::make_unique<TCharList>(ctx); }
};

TEST_F(MagicFixture, StraightUpAtSpeedFifteenIsTwentyFivePixelsInFiveTicks) {
  TMovingMagicClass m;
  m.Launch(1, 2, 0, 0, 1, 0, 10, 50, 10, 15, 0);  // cell (10, 50) to (10, 0), heading up
  TMagicScene nobody;                             // neither is on the scene: the launch cells count
  m.Phase = 1;
  m.X = 336;
  m.Y = 1188;
  m.LastMove = 100;
  m.Update(nobody, 105);
  EXPECT_EQ(m.X, 336);
  EXPECT_EQ(m.Y, 1163);
  // A longer gap counts as five ticks.
  m.LastMove = 105;
  m.Update(nobody, 150);
  EXPECT_EQ(m.Y, 1138);
}

TEST_F(MagicFixture, TurnsTwentyDegreesAtMostAndArrivesWithItsHitEffect) {
  TFeature f{};
  TCharClass* target = scene->AddCharacter(2, "target", f, 16, 10, 0);
  scene->AddCharacter(1, "caster", f, 10, 10, 0);
  TMovingMagicClass* m = scene->AddFlyingMagic(1, 2, 0, 0, 1, 10, 16, 10, 10, 12, 60);
  ASSERT_NE(m, nullptr);
  m->SetHitEffect(8, 5);
  // Launching: it stays at the caster for seven steps of 7 ticks.
  scene->Update(10, nullptr, nullptr);
  EXPECT_EQ(m->Phase, 0);
  EXPECT_EQ(m->X, 10 * 32 + 16);
  scene->Update(56, nullptr, nullptr);
  ASSERT_EQ(m->Phase, 1);
  // The target lies at about 90 degrees: 60 turns to 80.
  scene->Update(59, nullptr, nullptr);
  EXPECT_EQ(m->Heading, 80);
  int t = 59;
  while (m->Phase == 1 && t < 2000) scene->Update(t += 3, nullptr, nullptr);
  ASSERT_EQ(m->Phase, 2) << "arrived";
  EXPECT_EQ(m->X, target->PixelX);
  EXPECT_EQ(m->Y, target->PixelY);
  EXPECT_EQ(target->Feature[46] | (target->Feature[47] << 8), 8)
      << "the hit effect waits on the target";
  EXPECT_EQ(target->Feature[48], 5);
  // Ten steps of 7 ticks later it is done, and the next update lets it go.
  const int arrived = t;
  scene->Update(arrived + 70, nullptr, nullptr);
  EXPECT_EQ(m->Phase, 3);
  EXPECT_EQ(scene->FlyingMagicCount(), 1u);
  scene->Update(arrived + 73, nullptr, nullptr);
  EXPECT_EQ(scene->FlyingMagicCount(), 0u);
}

TEST_F(MagicFixture, ABurstLaunchesSevenMoreAndAMapChangeEndsThemAll) {
  TFeature f{};
  scene->AddCharacter(1, "caster", f, 10, 10, 0);
  scene->AddCharacter(2, "target", f, 30, 10, 0);
  ASSERT_NE(scene->AddFlyingMagic(1, 2, 1, 0, 1, 10, 30, 10, 10, 12, 90), nullptr);
  for (int t = 1; t <= 10; ++t) scene->Update(t, nullptr, nullptr);
  EXPECT_EQ(scene->FlyingMagicCount(), 8u);
  int small = 0;
  for (const auto& m : scene->FlyingMagic()) small += m->Active && m->Kind == 0;
  EXPECT_EQ(small, 7) << "the burst's own are single projectiles";
  scene->Clear();
  EXPECT_EQ(scene->FlyingMagicCount(), 0u);
  // A flood of launches stops at the limit.
  for (size_t i = 0; i < TCharList::kMaxFlyingMagic + 10; ++i)
    scene->AddFlyingMagic(1, 2, 0, 0, 1, 0, 0, 0, 0, 1, 0);
  EXPECT_EQ(scene->FlyingMagicCount(), TCharList::kMaxFlyingMagic);
}

}  // namespace
}  // namespace scene
