// Background music on NullAudio: players are reused once idle, the ".mp3" twin is preferred, all
// pause and resume together; the knob and pan rules of the sound window and world sounds.
#include "sound/base_sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "sound_writers.h"

namespace sound {
namespace {

namespace fs = std::filesystem;

// audio is built on clock, so clock must stay declared before it. files is made in SetUp, once the
// folder has its waves.
struct MusicFixture : ::testing::Test {
  test::TempDir dir{"music"};
  platform::ManualClock clock;
  platform::NullAudio audio{clock};
  std::unique_ptr<platform::Files> files;

  void SetUp() override {
    fs::create_directories(dir / "wav");
    formats::WaveFormat f;
    const auto wave = formats::WriteWave(f, formats::ToneSamples(f, 200));
    for (const char* name : {"a.wav", "b.wav", "c.wav", "twin.wav"})
      std::ofstream(dir / "wav" / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(wave.data()),
                 static_cast<std::streamsize>(wave.size()));
    // "twin" also comes as MP3 (any bytes: only its name matters here).
    std::ofstream(dir / "wav" / "twin.mp3", std::ios::binary) << "ID3";
    files = std::make_unique<platform::Files>(dir.path().string());
  }
  // Counts the requests of one kind since the fixture began; NullAudio's list is not reset between
  // steps, so the tests compare running totals.
  int Count(const std::string& what) const {
    int n = 0;
    for (const auto& r : audio.Requests()) n += r.what == what;
    return n;
  }
};

TEST(MusicRules, PanAndKnobs) {
  // The pan is the column difference times 500: (97 - 100) * 500 = -1500.
  EXPECT_EQ(PanFromX(100, 97), -1500) << "three columns to the left";
  EXPECT_EQ(PanFromX(100, 104), 2000);
  EXPECT_EQ(PanFromX(100, -1), (65535 - 100) * 500) << "a column is unsigned 16-bit";
  // The middle rows follow 120 + volume / 50, cut toward zero and held within 25..118. So -149
  // gives 120 - 2 = 118, and -4750 gives 120 - 95 = 25.
  struct Case {
    int volume, knob;
  } const to_knob[] = {{-2000, 80}, {-10000, 25}, {-4750, 25}, {0, 118},
                       {-100, 118}, {-125, 118},  {-149, 118}};
  for (const Case& c : to_knob) EXPECT_EQ(VolumeToKnob(c.volume), c.knob) << c.volume;
  // The way back is (knob - 120) * 50, as in (26 - 120) * 50 = -4700, but the ends are special: 25
  // means -10000 and 118 or more means 0, not -100.
  struct Back {
    int knob, volume;
  } const to_volume[] = {{25, -10000}, {26, -4700}, {80, -2000}, {114, -300}, {118, 0}, {125, 0}};
  for (const Back& c : to_volume) EXPECT_EQ(KnobToVolume(c.knob), c.volume) << c.knob;
}

TEST_F(MusicFixture, IdlePlayersAreReusedOthersPlayOnAndClearStopsAll) {
  TBaseSound music(&audio, *files);
  // Set while there are no players yet; each one made later must start with this volume.
  music.SetVolume(-2000);
  music.Play("wav\\a.wav", true);
  music.Play("wav\\b.wav", true);
  ASSERT_EQ(music.Players(), 2u) << "a second piece does not stop the first";
  EXPECT_EQ(Count("music-stop"), 0);
  EXPECT_EQ(Count("music-play"), 2);
  int quieter = 0;
  for (const auto& r : audio.Requests()) quieter += r.what == "music-volume" && r.value == -2000;
  EXPECT_EQ(quieter, 2) << "each player at the music volume";
  music.PauseAll();
  EXPECT_EQ(Count("music-pause"), 2);
  music.Play("wav\\c.wav", false);
  ASSERT_EQ(music.Players(), 2u) << "a paused player is idle: taken again";
  // The first idle player is taken, so the new piece replaces a.wav in place 0 while b.wav stays
  // paused in place 1.
  EXPECT_EQ(music.FileOf(0), "wav\\c.wav");
  EXPECT_TRUE(music.PlayingAt(0));
  EXPECT_FALSE(music.PlayingAt(1));
  music.ResumeAll();
  EXPECT_EQ(Count("music-resume"), 2);
  music.SetVolume(-500);
  int applied = 0;
  for (const auto& r : audio.Requests()) applied += r.what == "music-volume" && r.value == -500;
  EXPECT_EQ(applied, 2);
  // Stops made so far are taken out of the sum, leaving just the two that Clear adds, one for each
  // player.
  const int stops = Count("music-stop");
  music.Clear();
  EXPECT_EQ(music.Players(), 0u);
  EXPECT_EQ(Count("music-stop"), stops + 2);
}

TEST_F(MusicFixture, TheMp3TwinIsPreferredAndAMissingPieceStillHoldsItsPlayer) {
  TBaseSound music(&audio, *files);
  music.Play("wav\\twin.wav", true);
  EXPECT_EQ(music.FileOf(0), "wav\\twin.mp3");
  music.Clear();
  std::vector<std::string> skipped;
  music.OnCannotPlay = [&](const std::string& f) { skipped.push_back(f); };
  music.Play("wav\\none.wav", true);  // plays nothing, yet counts as playing
  std::ofstream(dir / "wav" / "noise.wav", std::ios::binary) << "not a wave at all";
  music.Play("wav\\noise.wav", true);
  // Both a missing file and one that is not a wave are reported, in play order and by the name
  // asked for.
  EXPECT_EQ(skipped, (std::vector<std::string>{"wav\\none.wav", "wav\\noise.wav"}))
      << "told, skipped";
  music.Clear();
  music.Play("wav\\none.wav", true);
  music.Play("wav\\a.wav", true);
  ASSERT_EQ(music.Players(), 2u);
  // The missing piece keeps place 0 busy, so a.wav needs a second player instead of reusing the
  // first.
  EXPECT_EQ(music.FileOf(1), "wav\\a.wav");
  // Without any audio device nothing is played, and nothing breaks.
  TBaseSound silent(nullptr, *files);
  silent.Play("wav\\a.wav", true);
  silent.PauseAll();
  silent.ResumeAll();
  // The player is still made and counted without a device.
  EXPECT_EQ(silent.Players(), 1u);
}

}  // namespace
}  // namespace sound
