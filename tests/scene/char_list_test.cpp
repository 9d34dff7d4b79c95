// The scene list: how figures choose their actions, idle and time out their bubbles, how
// composed figures stack their part layers, pooling, dynamic objects, free cells and picking.
#include "scene/char_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "data/animater.h"
#include "formats/animation_writers.h"
#include "formats/image_writers.h"
#include "formats/world_writers.h"
#include "graphics/sprite_cache.h"
#include "platform/files.h"
#include "scene/back_screen.h"
#include "world/map.h"
#include "world/object_data.h"

namespace scene {
namespace {

using graphics::Pack;
namespace fs = std::filesystem;

void Put(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A library of `count` pictures, all blank but the one at `at`: 8 x 8 of one colour.
std::vector<uint8_t> Library(int count, int at, uint16_t colour) {
  std::vector<formats::LibraryPicture> pics;
  for (int i = 0; i < count; ++i) {
    formats::LibraryPicture p{8, 8, -4, -4, std::vector<uint16_t>(64, i == at ? colour : 0)};
    pics.push_back(p);
  }
  return formats::WriteQln1(pics);
}

formats::AnimationRow Row(const char* action, std::vector<int> images, int frame_time = 5) {
  formats::AnimationRow r;
  r.action = action;
  r.direction = "DR_0";
  r.frame = std::to_string(images.size());
  r.frame_time = frame_time;
  r.offset_x.assign(images.size(), 0);
  r.offset_y.assign(images.size(), 0);
  r.images = std::move(images);
  return r;
}

struct SceneFixture : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<platform::Files> files;
  data::TAnimater animater;
  std::unique_ptr<graphics::TQlnClass> sprites;
  std::unique_ptr<TCharList> list;

  void SetUp() override {
    Put(dir / "0.qld", formats::WriteAnimationDefinition(
                           {Row("TURN", {0, 1}), Row("TURNNING", {2, 3}), Row("MOVE", {4, 5}),
                            Row("MOVE2", {6}), Row("MOVE3", {7}), Row("HIT10R", {1036, 1037}),
                            Row("SEATDOWN", {8}), Row("STANDUP", {9}), Row("DIE", {10})}));
    // Part layer 6 (g) and the weapon layer 9 (j), sprite number 1, image group 2: both draw
    // image 36 and image 37 over the same pixels in their own colours.
    std::vector<formats::LibraryPicture> g, j;
    for (int i = 0; i < 38; ++i) {
      const bool drawn = i >= 36;
      g.push_back({8, 8, -4, -4, std::vector<uint16_t>(64, drawn ? Pack(0, 31, 0) : 0)});
      j.push_back({8, 8, -4, -4, std::vector<uint16_t>(64, drawn ? Pack(31, 0, 0) : 0)});
    }
    Put(dir / "sprite" / "g12.qln", formats::WriteQln1(g));
    // Layer 7 (h), sprite 2: image 37 is a 16 x 16 ring, empty in its middle.
    std::vector<formats::LibraryPicture> h;
    for (int i = 0; i < 38; ++i) {
      std::vector<uint16_t> ring(256, 0);
      for (int y = 0; y < 16 && i == 37; ++y)
        for (int x = 0; x < 16; ++x)
          if (x < 3 || x > 12 || y < 3 || y > 12)
            ring[static_cast<size_t>(y * 16 + x)] = Pack(0, 0, 31);
      h.push_back({16, 16, -8, -8, ring});
    }
    Put(dir / "sprite" / "h22.qln", formats::WriteQln1(h));
    Put(dir / "sprite" / "j12.qln", formats::WriteQln1(j));
    Put(dir / "sprite" / "x1.qln", Library(6, 0, Pack(10, 10, 10)));
    files = std::make_unique<platform::Files>(dir.path().string());
    animater.Create(*files);
    sprites = std::make_unique<graphics::TQlnClass>(*files, ".\\sprite\\", 0, [] { return 0ull; });
    TSceneContext ctx;
    ctx.animater = &animater;
    ctx.sprites = sprites.get();
    list = std::make_unique<TCharList>(ctx);
  }

  static TFeature Feature(int kind, int state) {
    TFeature f{};
    f[0] = static_cast<uint8_t>(kind);
    f[2] = static_cast<uint8_t>(state);
    f[5 + 2 * 6] = 1;  // layer 6: sprite 1
    f[5 + 2 * 9] = 1;  // weapon: sprite 1
    return f;
  }
};

TEST(SceneTables, ActionsDyesNamesAndTheWeaponLayer) {
  struct Case {
    int kind, state, request, action;
  };
  const Case cases[] = {
      {1, 2, kMove, 22}, {0, 2, kMove, 20}, {0, 3, kMove, 23},
      {1, 0, kMove, 20}, {1, 5, kTurn, 15}, {0, 3, kTurnning, 43},
      {0, 1, kTurn, 10}, {1, 6, kMove, 22}, {1, 2, 31, 31},
  };
  for (const Case& c : cases) {
    TFeature f{};
    f[0] = static_cast<uint8_t>(c.kind);
    f[2] = static_cast<uint8_t>(c.state);
    EXPECT_EQ(ChooseAction(f, c.request), c.action) << c.kind << "/" << c.state << "/" << c.request;
  }
  EXPECT_FALSE(WeaponFirst(1037)) << "group 2, image 37: layers 6, 7, 8, 9";
  EXPECT_TRUE(WeaponFirst(1036));
  EXPECT_TRUE(WeaponFirst(0));
  EXPECT_FALSE(WeaponFirst(296)) << "past group 0's table";
  EXPECT_FALSE(WeaponFirst(500)) << "group 1 has no table";
  EXPECT_EQ(DyeOf(300).tint, DyeOf(0).tint);
  EXPECT_EQ(DyeOf(300).brightness, 0);
  EXPECT_EQ(DyeOf(12).tint, 0x7C00);
  EXPECT_EQ(DyeOf(48).brightness, 3);
  EXPECT_EQ(NameColour(103), 0x7C00);
  EXPECT_EQ(NameColour(99), 32767);
  EXPECT_EQ(NameColour(121), 32767);
}

TEST_F(SceneFixture, WalkingAndIdlingChooseTheirAnimations) {
  TCharClass* c = list->AddCharacter(7, "hero", Feature(1, 2), 10, 10, 0);
  c->MoveTo(0, 10, 9, 100);
  ASSERT_NE(c->Animation.Record(), nullptr);
  EXPECT_EQ(c->Animation.Record()->Action, 22) << "kind 1 seated walks with MOVE2";
  EXPECT_EQ(c->CellY, 9);
  // An ended animation falls back to TURNNING, or to TURN within 200 ticks of the last one.
  TCharClass* d = list->AddCharacter(8, "guard", Feature(0, 0), 5, 5, 0);
  d->Update(300);
  EXPECT_EQ(d->Animation.Record()->Action, kTurnning);
  for (int32_t t = 300; t < 340 && d->Animation.Record()->Action == kTurnning; t += 6) d->Update(t);
  EXPECT_EQ(d->Animation.Record()->Action, kTurn) << "TURNNING started less than 200 ticks ago";
  EXPECT_EQ(d->MotionKind, TMotion::kTurn);
  EXPECT_TRUE(d->CanAct());
  d->SetFeature(Feature(0, 2), 400);
  EXPECT_EQ(d->Animation.Record()->Action, kSeatDown) << "sitting down plays SEATDOWN";
  EXPECT_FALSE(d->CanAct()) << "a seated figure cannot act";
  // Every change that applies, in order: a seated figure that dies stands up and dies, and what
  // plays is its death; one that only stands up plays STANDUP.
  d->SetFeature(Feature(0, 3), 500);
  EXPECT_EQ(d->Animation.Record()->Action, kDie) << "a seated figure that dies plays its death";
  TCharClass* e = list->AddCharacter(9, "rester", Feature(0, 2), 6, 6, 0);
  e->SetFeature(Feature(0, 0), 500);
  EXPECT_EQ(e->Animation.Record()->Action, kStandUp);
}

TEST_F(SceneFixture, BubbleAndHealthBarTimeOut) {
  TCharClass* c = list->AddCharacter(7, "hero", Feature(0, 0), 10, 10, 0);
  c->Say("hello there", 1000);
  c->ShowHealth(50, 1000);
  c->Update(1200);
  EXPECT_FALSE(c->SpeechLines.empty());
  EXPECT_NE(c->HealthShown, 0);
  c->Update(1201);
  EXPECT_EQ(c->HealthShown, 0) << "hidden after 200 ticks";
  c->Update(1300);
  EXPECT_FALSE(c->SpeechLines.empty());
  c->Update(1301);
  EXPECT_TRUE(c->SpeechLines.empty()) << "cleared after 300 ticks";
}

TEST_F(SceneFixture, ComposedFiguresStackTheWeaponByTheBackLayerTable) {
  TCharClass* c = list->AddCharacter(7, "hero", Feature(0, 0), 10, 10, 0);
  auto pixel_at_image = [&](int index) {
    c->ImageIndex = index;
    TBackScreen back(*files);
    c->Draw(back, 0);
    const graphics::TA2Image* img = c->CurrentImage();
    EXPECT_NE(img, nullptr);
    // The figure's middle: the anchor in the composition.
    return img ? img->Pixel(-img->PivotX, -img->PivotY) : 0;
  };
  EXPECT_EQ(pixel_at_image(1037), Pack(31, 0, 0)) << "the weapon last";
  EXPECT_EQ(pixel_at_image(1036), Pack(0, 31, 0)) << "the weapon first, layer 6 over it";
  EXPECT_EQ(c->Composed(), 2);
  pixel_at_image(1037);
  EXPECT_EQ(c->Composed(), 2) << "a shown image comes from the cache";
  // Removing and adding reuses the entry, without the old compositions.
  list->RemoveCharacter(7);
  TCharClass* again = list->AddCharacter(9, "other", Feature(0, 0), 1, 1, 0);
  EXPECT_EQ(again, c);
  EXPECT_EQ(again->CurrentImage(), nullptr);
  again->ImageIndex = 1037;
  TBackScreen back(*files);
  again->Draw(back, 0);
  EXPECT_EQ(again->Composed(), 3) << "composed anew";
}

TEST_F(SceneFixture, AFigureComposedAfterAnotherKeepsNoneOfItsPixels) {
  TCharClass* first = list->AddCharacter(7, "hero", Feature(0, 0), 10, 10, 0);
  TFeature ring{};
  ring[5 + 2 * 7] = 2;  // layer 7: sprite 2, nothing else
  TCharClass* second = list->AddCharacter(8, "ring", ring, 12, 10, 0);
  TBackScreen back(*files);
  first->ImageIndex = 1037;
  first->Draw(back, 0);
  second->ImageIndex = 1037;
  second->Draw(back, 0);
  const graphics::TA2Image* a = first->CurrentImage();
  const graphics::TA2Image* b = second->CurrentImage();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Width(), 8);
  EXPECT_EQ(a->Pixel(-a->PivotX, -a->PivotY), Pack(31, 0, 0));
  EXPECT_EQ(b->Width(), 16);
  EXPECT_EQ(b->Height(), 16);
  EXPECT_EQ(b->Pixel(-b->PivotX, -b->PivotY), 0)
      << "the ring's empty middle, not the hero's weapon";
  EXPECT_EQ(b->Pixel(0, 0), Pack(0, 0, 31));
  // And back: the hero again (from its cache) and a fresh one of its kind.
  TCharClass* third = list->AddCharacter(9, "hero2", Feature(0, 0), 14, 10, 0);
  third->ImageIndex = 1036;
  third->Draw(back, 0);
  const graphics::TA2Image* c = third->CurrentImage();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Width(), 8) << "no ring left around it";
  EXPECT_EQ(c->Pixel(-c->PivotX, -c->PivotY), Pack(0, 31, 0));
}

TEST_F(SceneFixture, DynamicObjectsDrawAndBlockByTheirIdentifierAndCells) {
  const std::vector<uint8_t> occupied = {
      2, 1, static_cast<uint8_t>(-1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  list->AddDynamicObject(10015, "gate", 20, 20, 1, 0, 0, 5, occupied);
  list->AddDynamicObject(10016, "fire", 30, 30, 1, 1, 0, 5, {});
  EXPECT_TRUE(list->FindDynamicObject(10015)->Drawn());
  EXPECT_FALSE(list->FindDynamicObject(10016)->Drawn());
  // Identifiers at the ends of their range (from the server) by the same rule.
  EXPECT_TRUE(list->AddDynamicObject(INT32_MIN + 3, "far", 1, 1, 1, 0, 0, 0, {})->Drawn());
  EXPECT_FALSE(list->AddDynamicObject(INT32_MIN, "far", 1, 1, 1, 0, 0, 0, {})->Drawn());
  EXPECT_TRUE(list->AddDynamicObject(INT32_MAX - 2, "far", 1, 1, 1, 0, 0, 0, {})->Drawn());
  EXPECT_FALSE(list->IsCellFree(20, 20));
  EXPECT_FALSE(list->IsCellFree(21, 20)) << "offset (1, 0)";
  EXPECT_FALSE(list->IsCellFree(19, 22)) << "offset (-1, 2)";
  EXPECT_TRUE(list->IsCellFree(22, 20));
  EXPECT_TRUE(list->IsCellFree(30, 30)) << "an object that is not drawn blocks nothing";
  // Characters block their cell; the dead only when they may not be walked over.
  TFeature dead = Feature(0, 3);
  list->AddCharacter(5, "body", dead, 40, 40, 0);
  EXPECT_FALSE(list->IsCellFree(40, 40));
  list->WalkOverDead = true;
  EXPECT_TRUE(list->IsCellFree(40, 40));
  // Mode 0 plays once and holds the last frame.
  TDynamicObject* gate = list->FindDynamicObject(10015);
  for (int32_t t = 20; t < 400; t += 16) gate->Update(t);
  EXPECT_EQ(gate->CurrentFrame, 6);
  EXPECT_NE(gate->Image, nullptr);
}

// The scene drawn row by row: flat items under everything; per row the map's objects, then the
// figures (the dead first), then the standing items; a lower row covers a higher one.
TEST_F(SceneFixture, TheSceneIsDrawnRowByRowWithTheDeadFirst) {
  const uint16_t kRed = Pack(31, 0, 0), kGreen = Pack(0, 31, 0), kBlue = Pack(0, 0, 28),
                 kYellow = Pack(31, 31, 0), kPurple = Pack(20, 0, 20), kCyan = Pack(0, 20, 20);
  auto square = [](uint16_t colour) {
    std::vector<formats::LibraryPicture> pics;
    for (int i = 0; i < 12; ++i)
      pics.push_back({40, 80, -20, -40, std::vector<uint16_t>(3200, colour)});
    return formats::WriteQln1(pics);
  };
  Put(dir / "sprite" / "z1.qln", square(kRed));
  Put(dir / "sprite" / "z2.qln", square(kGreen));
  Put(dir / "sprite" / "z3.qln", square(kBlue));
  std::vector<formats::LibraryPicture> items = {
      {40, 60, 0, 0, std::vector<uint16_t>(2400, kPurple)},
      {40, 60, 0, 0, std::vector<uint16_t>(2400, kCyan)}};
  Put(dir / "item.qln", formats::WriteQln1(items));
  formats::MapData map_data(80, 80);
  map_data.At(20, 21).ObjectId = 1;
  Put(dir / "scene.map", formats::WriteMap(map_data));
  formats::ObjectRecord tree;
  tree.id = 1;
  tree.width = tree.height = 40;
  tree.pivot_x = -4;
  tree.pivot_y = -28;
  tree.pixels.assign(1600, kYellow);
  Put(dir / "scene.obj", formats::WriteObjectLibrary({tree}));
  // The item library is read when the cache is made.
  sprites = std::make_unique<graphics::TQlnClass>(*files, ".\\sprite\\", 0, [] { return 0ull; });
  list->Context().sprites = sprites.get();
  world::TMap map(*files);
  ASSERT_EQ(map.LoadMap(".\\scene.map", 20, 21), world::TMap::Load::kLoaded);
  map.SetCenter(20, 21);
  world::TObjectDataList objects(*files);
  objects.LoadFromFile(".\\scene.obj");

  auto single = [](int sprite, int state) {
    TFeature f{};
    f[0] = 3;
    f[2] = static_cast<uint8_t>(state);
    f[37] = static_cast<uint8_t>(sprite);
    return f;
  };
  list->AddCharacter(1, "above", single(1, 0), 20, 20, 0);  // row 20, red
  list->AddCharacter(2, "alive", single(2, 0), 20, 21, 0);  // row 21, green
  list->AddCharacter(3, "dead", single(3, 3), 20, 21, 0);   // row 21, blue, added last
  list->AddItem(10, "flat", 20, 21, 0, 0, 0);               // purple, lies under everything
  list->AddItem(11, "standing", 20, 21, 1, 0, 6);           // cyan, stands in row 21
  // A point all of them cover, in the upper half of cell (20, 21).
  const int wx = 20 * 32 + 16, wy = 21 * 24 - 10;
  auto shown = [&] {
    TBackScreen back(*files);
    back.SetCamera(wx, wy, 0);
    list->Update(100, nullptr, nullptr);
    list->DrawScene(back, map, objects, 100);
    return back.BackBuffer.Pixel(back.ScreenX(wx), back.ScreenY(wy));
  };
  EXPECT_EQ(shown(), kCyan) << "the standing item last in its row";
  list->RemoveItem(11);
  EXPECT_EQ(shown(), kGreen) << "the living figure over the dead one added after it";
  list->RemoveCharacter(2);
  EXPECT_EQ(shown(), kBlue) << "the row's figures over its objects";
  list->RemoveCharacter(3);
  EXPECT_EQ(shown(), kYellow) << "an object of a lower row over a figure of a higher one";
  // Without the object: the higher row's figure, and under it all the flat item.
  map_data.At(20, 21).ObjectId = 0;
  Put(dir / "scene.map", formats::WriteMap(map_data));
  ASSERT_EQ(map.LoadMap(".\\scene.map", 20, 21), world::TMap::Load::kLoaded);
  EXPECT_EQ(shown(), kRed);
  list->RemoveCharacter(1);
  EXPECT_EQ(shown(), kPurple);
}

// The player's option: the cell of every drawn scenery object marked, lightened.
TEST_F(SceneFixture, MarkedObjectsShowTheirCell) {
  list->AddDynamicObject(10015, "gate", 20, 20, 1, 0, 0, 5, {});
  TDynamicObject* gate = list->FindDynamicObject(10015);
  gate->Update(20);
  // A point of the cell away from the object's own picture (8 x 8 about the anchor).
  const int wx = gate->AnchorX() + 12, wy = gate->AnchorY() + 8;
  auto pixel = [&](bool mark) {
    TBackScreen back(*files);
    back.SetCamera(gate->AnchorX(), gate->AnchorY(), 0);
    back.BackBuffer.Clear(Pack(4, 4, 4));
    gate->Draw(back, mark, 30);
    return back.BackBuffer.Pixel(back.ScreenX(wx), back.ScreenY(wy));
  };
  EXPECT_EQ(pixel(false), Pack(4, 4, 4));
  EXPECT_NE(pixel(true), Pack(4, 4, 4)) << "marked";
  // Outside the cell nothing changes.
  TBackScreen back(*files);
  back.SetCamera(gate->AnchorX(), gate->AnchorY(), 0);
  back.BackBuffer.Clear(Pack(4, 4, 4));
  gate->Draw(back, true, 30);
  EXPECT_EQ(back.BackBuffer.Pixel(back.ScreenX(gate->AnchorX() + 17), back.ScreenY(wy)),
            Pack(4, 4, 4));
}

// A figure out of view is not drawn: the sprite library its picture came from goes idle and
// is freed. The picture it kept is let go (not picked, taken again when next drawn); an
// object's is taken again at once.
TEST_F(SceneFixture, PicturesOfAFreedSpriteLibraryAreLetGo) {
  Put(dir / "sprite" / "z1.qln", Library(4, 2, Pack(31, 31, 0)));
  TFeature single{};
  single[0] = 3;   // a single sprite,
  single[37] = 1;  // z1.qln
  TCharClass* wolf = list->AddCharacter(9, "wolf", single, 10, 10, 0);
  wolf->ImageIndex = 2;
  TBackScreen back(*files);
  wolf->Draw(back, 0);
  ASSERT_NE(wolf->CurrentImage(), nullptr);
  TDynamicObject* gate = list->AddDynamicObject(10015, "gate", 20, 20, 1, 0, 0, 5, {});
  gate->Update(20);
  ASSERT_NE(gate->Image, nullptr);

  ASSERT_TRUE(sprites->Sweep(40000));
  EXPECT_TRUE(sprites->LoadedNames().empty());
  list->ForgetSpriteImages(40000);
  EXPECT_EQ(wolf->CurrentImage(), nullptr);
  list->PickAt(wolf->PixelX, wolf->PixelY);
  EXPECT_EQ(list->HoverChar, 0);
  EXPECT_NE(gate->Image, nullptr);
  EXPECT_EQ(sprites->LoadedNames(), std::vector<std::string>{"x1.qln"});

  wolf->Draw(back, 40001);
  ASSERT_NE(wolf->CurrentImage(), nullptr);
  list->PickAt(wolf->PixelX, wolf->PixelY);
  EXPECT_EQ(list->HoverChar, 9);
}

TEST_F(SceneFixture, PickingFindsTheFigureUnderThePixel) {
  TCharClass* c = list->AddCharacter(7, "hero", Feature(0, 0), 10, 10, 0);
  c->Update(0);
  c->ImageIndex = 1037;
  TBackScreen back(*files);
  c->Draw(back, 0);
  list->PickAt(c->PixelX, c->PixelY);
  EXPECT_EQ(list->HoverChar, 7);
  list->PickAt(c->PixelX + 40, c->PixelY);
  EXPECT_EQ(list->HoverChar, 0);
}

}  // namespace
}  // namespace scene
