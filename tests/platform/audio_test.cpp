// Audio: the volume and pan arithmetic, NullAudio on a ManualClock, and the SDL2_mixer back end
// on SDL's dummy driver, whose output is measured through TakeSdlOutputPeaks().
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "common/env.h"
#include "common/temp_dir.h"
#include "platform/clock.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- Fixtures made in code ------------------------------------------------------------------

// A 441 Hz sine, signed 16-bit little-endian, the same on every channel.
std::vector<uint8_t> Tone16(int rate, int channels, int ms, double amplitude) {
  // The product is formed in 64 bits because rate * ms can pass the int range for long tones. The
  // division truncates: 22050 Hz for 100 ms gives 2205 frames.
  const int frames = static_cast<int>(int64_t{rate} * ms / 1000);
  std::vector<uint8_t> pcm;
  pcm.reserve(static_cast<size_t>(frames) * channels * 2);
  for (int i = 0; i < frames; ++i) {
    // An amplitude up to 1 keeps the rounded value within int16_t. At 0.5 the peak is about 16383,
    // and at 0.001 it is 33.
    const auto v = static_cast<int16_t>(
        std::lround(32767 * amplitude * std::sin(2 * std::numbers::pi * 441.0 * i / rate)));
    for (int c = 0; c < channels; ++c) {
      pcm.push_back(static_cast<uint8_t>(v & 0xFF));
      // The shift keeps the sign, so -2 is stored as FE FF.
      pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  }
  return pcm;
}

// Writes the low `bytes` bytes of `value`, lowest first: 0x0102 in two bytes becomes 02 01.
// `bytes` must not exceed 4, since shifting a 32-bit value by 32 is undefined.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A canonical 44-byte-header PCM WAVE file.
std::vector<uint8_t> WaveFile(const PcmFormat& f, const std::vector<uint8_t>& pcm) {
  // Bytes in one sample frame, 2 * 16 / 8 = 4 for 16-bit stereo. It also scales the byte rate
  // below, 44100 * 4 = 176400.
  const uint32_t block = static_cast<uint32_t>(f.channels * f.bits / 8);
  std::vector<uint8_t> out;
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  // The RIFF size leaves out its own tag and size field, so it counts 44 - 8 = 36 header bytes
  // plus the samples.
  PutLe(out, static_cast<uint32_t>(36 + pcm.size()), 4);
  // The trailing space belongs to the four-character chunk id "fmt ".
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, static_cast<uint32_t>(f.channels), 2);
  PutLe(out, static_cast<uint32_t>(f.rate), 4);
  PutLe(out, static_cast<uint32_t>(f.rate) * block, 4);
  PutLe(out, block, 2);
  PutLe(out, static_cast<uint32_t>(f.bits), 2);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  // RIFF pads a chunk of odd length with one byte. None is written here, so `pcm` should have an
  // even length, as it does in all the calls below.
  PutLe(out, static_cast<uint32_t>(pcm.size()), 4);
  out.insert(out.end(), pcm.begin(), pcm.end());
  return out;
}

// `frames` MPEG-1 layer III frames at 128 kbit/s, 44100 Hz, without padding (417 bytes each,
// 1152 samples): a header and zeros, which decoders play as silence.
std::vector<uint8_t> SilentMp3(int frames) {
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
    out.insert(out.end(), header, header + 4);
    // Fills the frame up to 4 + 413 = 417 bytes, so that the next header starts exactly where a
    // decoder looks for it.
    out.resize(out.size() + 413, 0);
  }
  return out;
}

// Wave files written for a test, in a folder of their own.
class WaveDir {
 public:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const fs::path file = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller can open the path. Binary mode keeps Windows from expanding 0x0A bytes in the
    // samples.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
  // No test writes a file under this name, so opening it has to fail.
  std::string Missing() const { return dir_.Str("missing.wav"); }

 private:
  test::TempDir dir_{"audio"};
};

// Flattens each request to "what id value", so that a whole sequence can be compared as one list
// of strings and a mismatch prints readably.
std::vector<std::string> Described(const std::vector<NullAudio::Request>& requests) {
  std::vector<std::string> out;
  for (const auto& r : requests) {
    out.push_back(r.what + " " + std::to_string(r.id) + " " + std::to_string(r.value));
  }
  return out;
}

// ---- Arithmetic ----------------------------------------------------------------------------

TEST(AudioGains, TableOfVolumesAndPans) {
  struct Case {
    int volume, pan;
    double left, right;
  };
  const double kMinus6dB = 0.501187;  // 10^(-600/2000)
  // Levels are hundredths of a decibel, and the pan's attenuation adds to the volume's on one
  // side. For volume -5000 and pan 6000 the left is at -11000, past the floor of -10000, and the
  // right stays at -5000, which is 10^(-5000/2000) = 0.003162.
  const Case cases[] = {
      {0, 0, 1, 1},
      {-10000, 0, 0, 0},
      {-20000, 0, 0, 0},   // below silent is silent
      {500, 0, 1, 1},      // above full is full
      {0, 10000, 0, 1},    // right only
      {0, -10000, 1, 0},   // left only
      {0, 2000, 0.1, 1},   // positive pan attenuates the left
      {0, -2000, 1, 0.1},  // negative pan attenuates the right
      {-600, 0, kMinus6dB, kMinus6dB},
      {-600, -600, kMinus6dB, kMinus6dB * kMinus6dB},
      {-5000, 6000, 0, 0.003162},  // -110 dB on the left is past silent
      {0, 30000, 0, 1},            // pan clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan));
    const StereoGain g = GainsFor(c.volume, c.pan);
    // Silence is compared exactly: -10000 put through the formula would give 0.00001, which the
    // tolerance of 1e-5 could let pass as zero.
    if (c.left == 0)
      EXPECT_EQ(g.left, 0.0);
    else
      EXPECT_NEAR(g.left, c.left, 1e-5);
    if (c.right == 0)
      EXPECT_EQ(g.right, 0.0);
    else
      EXPECT_NEAR(g.right, c.right, 1e-5);
  }
}

TEST(AudioPcm, LengthsAndSupportedFormats) {
  EXPECT_EQ(PcmLengthMs({1, 22050, 16}, 44100), 1000);
  EXPECT_EQ(PcmLengthMs({2, 11025, 8}, 22050), 1000);
  EXPECT_EQ(PcmLengthMs({2, 44100, 16}, 4 * 441 + 3), 10);  // a partial frame does not count
  EXPECT_TRUE(PcmSupported({2, 8000, 8}));
  // Each of these breaks a single rule: too many channels, no channels, an unsupported sample
  // size, a zero rate and a negative rate.
  for (const PcmFormat bad : {PcmFormat{3, 22050, 16}, PcmFormat{0, 22050, 16},
                              PcmFormat{1, 22050, 24}, PcmFormat{1, 0, 16}, PcmFormat{1, -5, 8}}) {
    EXPECT_FALSE(PcmSupported(bad)) << bad.channels << " " << bad.rate << " " << bad.bits;
  }
}

// ---- NullAudio -----------------------------------------------------------------------------

TEST(NullAudio, BufferPlaysForItsLengthOnTheClock) {
  ManualClock clock(1000);
  NullAudio audio(clock);
  const std::vector<uint8_t> pcm(22050);  // 500 ms of 16-bit mono at 22050 Hz
  auto buffer = audio.CreateBuffer({1, 22050, 16}, pcm.data(), pcm.size());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->LengthMs(), 500);
  EXPECT_FALSE(buffer->Playing());

  buffer->Play();
  // The end is exclusive: at 499 ms the buffer still plays, at exactly 500 ms it has ended.
  clock.Advance(499);
  EXPECT_TRUE(buffer->Playing());
  clock.Advance(1);
  EXPECT_FALSE(buffer->Playing());

  buffer->Play();
  clock.Advance(300);
  // Without the restart the buffer would be over 600 ms after the first Play. Counted from this
  // one, 300 ms have passed at the next check and exactly 500 at the one after.
  buffer->Play();  // starts again from the beginning
  clock.Advance(300);
  EXPECT_TRUE(buffer->Playing());
  clock.Advance(200);
  EXPECT_FALSE(buffer->Playing());

  buffer->Play();
  buffer->Stop();
  EXPECT_FALSE(buffer->Playing());

  EXPECT_EQ(audio.CreateBuffer({3, 22050, 16}, pcm.data(), pcm.size()), nullptr);
}

TEST(NullAudio, RecordsEveryRequest) {
  ManualClock clock;
  NullAudio audio(clock);
  WaveDir dir;
  // 8000 bytes of 8-bit mono at 8000 Hz last 1000 ms, the value expected for "music-open". In
  // unsigned 8-bit samples 128 is the silent midpoint.
  const std::string wave =
      dir.Write("a.wav", WaveFile({1, 8000, 8}, std::vector<uint8_t>(8000, 128)));

  // The same 1764 bytes serve both buffers: 441 stereo 16-bit frames last 10 ms at 44100 Hz, and
  // 1764 mono 8-bit frames last 160 ms at 11025 Hz.
  const std::vector<uint8_t> pcm(441 * 4);
  auto first = audio.CreateBuffer({2, 44100, 16}, pcm.data(), pcm.size());
  auto second = audio.CreateBuffer({1, 11025, 8}, pcm.data(), pcm.size());
  ASSERT_TRUE(first && second);
  second->SetVolume(-1500);
  // Out of range on purpose: both the getter and the recorded request must show the clamped
  // -10000.
  second->SetPan(-20000);
  second->Play();
  first->Play();
  second->Stop();
  EXPECT_EQ(second->Volume(), -1500);
  EXPECT_EQ(second->Pan(), -10000);
  auto music = audio.OpenMusic(wave);
  ASSERT_NE(music, nullptr);
  music->SetVolume(-300);
  music->Play(true);
  music->Pause();
  music->Resume();
  music->Stop();
  EXPECT_EQ(audio.OpenMusic(dir.Missing()), nullptr);

  // Buffers and music draw their ids from one sequence in order of creation. The value is the
  // length for a creation or an opening, the level for a volume or pan, and the loop flag for
  // "music-play". The failed open above leaves no entry.
  EXPECT_EQ(Described(audio.Requests()),
            (std::vector<std::string>{"create 1 10", "create 2 160", "volume 2 -1500",
                                      "pan 2 -10000", "play 2 0", "play 1 0", "stop 2 0",
                                      "music-open 3 1000", "music-volume 3 -300", "music-play 3 1",
                                      "music-pause 3 0", "music-resume 3 0", "music-stop 3 0"}));
  audio.ClearRequests();
  EXPECT_TRUE(audio.Requests().empty());
}

TEST(NullAudio, MusicPositionFollowsTheClock) {
  ManualClock clock;
  NullAudio audio(clock);
  WaveDir dir;
  auto music =
      audio.OpenMusic(dir.Write("m.wav", WaveFile({2, 44100, 16}, Tone16(44100, 2, 1000, 0.5))));
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->LengthMs(), 1000);

  music->Play(false);
  clock.Advance(400);
  EXPECT_EQ(music->PositionMs(), 400);
  music->Pause();
  // Time passed while paused must not count towards the position.
  clock.Advance(5000);
  EXPECT_TRUE(music->Paused());
  EXPECT_FALSE(music->Playing());
  EXPECT_EQ(music->PositionMs(), 400);
  music->Resume();
  clock.Advance(100);
  EXPECT_TRUE(music->Playing());
  EXPECT_EQ(music->PositionMs(), 500);
  // 500 + 700 ms runs past the end, so the position is held at the length of 1000.
  clock.Advance(700);
  EXPECT_FALSE(music->Playing());  // played to the end
  EXPECT_EQ(music->PositionMs(), 1000);

  music->Play(true);
  // When looping, the position wraps: 2500 ms into a 1000 ms piece is 500.
  clock.Advance(2500);
  EXPECT_TRUE(music->Playing());
  EXPECT_EQ(music->PositionMs(), 500);
  // Stop goes back to 0, whereas running to the end left the position at the length.
  music->Stop();
  EXPECT_FALSE(music->Playing());
  EXPECT_EQ(music->PositionMs(), 0);
}

// ---- Both back ends: what they accept as music ---------------------------------------------

TEST(AudioMusicFiles, BothBackEndsReadTheSameLengthsAndRefuseTheSameFiles) {
  // Set before the device is opened, because SDL picks its driver at that point. The dummy driver
  // needs no sound hardware.
  test::SetEnv("SDL_AUDIODRIVER", "dummy", false);
  ManualClock clock;
  NullAudio null_audio(clock);
  std::string error;
  auto sdl_audio = OpenSdlAudio(clock, &error);
  ASSERT_NE(sdl_audio, nullptr) << error;
  WaveDir dir;
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    int64_t length_ms;  // -1: refused
  };
  std::vector<uint8_t> truncated = WaveFile({1, 22050, 16}, Tone16(22050, 1, 100, 0.5));
  // Cuts the file inside its 44-byte header, in the middle of the format fields, so that there is
  // no data chunk at all.
  truncated.resize(30);
  const Case cases[] = {
      {"stereo.wav", WaveFile({2, 44100, 16}, Tone16(44100, 2, 750, 0.5)), 750},
      {"mono8.wav", WaveFile({1, 11025, 8}, std::vector<uint8_t>(11025 * 2, 128)), 2000},
      {"silence.mp3", SilentMp3(40), 40 * 1152 * 1000 / 44100},
      {"garbage.wav", std::vector<uint8_t>(5000, 'x'), -1},
      {"text.mp3", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'm', 'p', '3'}, -1},
      {"empty.wav", {}, -1},
      {"truncated.wav", truncated, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.bytes);
    // The cast gives both list elements the type Audio*; without it the loop's initializer list
    // could not be deduced.
    for (Audio* audio : {static_cast<Audio*>(&null_audio), sdl_audio.get()}) {
      SCOPED_TRACE(audio == sdl_audio.get() ? "SDL" : "NullAudio");
      auto music = audio->OpenMusic(path);
      if (c.length_ms < 0) {
        EXPECT_EQ(music, nullptr);
      } else {
        ASSERT_NE(music, nullptr);
        // One millisecond of slack allows for rounding: the MP3's 40 * 1152 = 46080 samples last
        // 1044.9 ms, which the table truncates to 1044.
        EXPECT_NEAR(music->LengthMs(), c.length_ms, 1);
      }
    }
  }
  EXPECT_EQ(sdl_audio->OpenMusic(dir.Missing()), nullptr);
  EXPECT_EQ(null_audio.OpenMusic(dir.Missing()), nullptr);
}

// ---- The SDL back end ----------------------------------------------------------------------

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::SetEnv("SDL_AUDIODRIVER", "dummy", false);
    std::string error;
    audio_ = OpenSdlAudio(clock_, &error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use `audio_`
    // without checking it.
    ASSERT_NE(audio_, nullptr) << error;
  }

  // Waits up to ten seconds for `done`.
  template <typename F>
  static bool Eventually(F done) {
    // Polls in real time, since the mixer runs on its own and does not follow the ManualClock.
    // `done` is asked again after the loop, so it must have no side effects and must stay true
    // once it is.
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
    return done();
  }

  // Waits until the mixer has put out `frames` more sample frames.
  static void AwaitMixed(uint64_t frames) {
    // The target is relative to the running total of mixed frames, so earlier tests in the same
    // process do not matter.
    const uint64_t until = SdlFramesMixed() + frames;
    ASSERT_TRUE(Eventually([until] { return SdlFramesMixed() >= until; })) << "the mixer stopped";
  }

  // The output peaks of what the mixer puts out from now on: the chunk being mixed while a
  // setting changed is let go (the mixer takes 1024 frames at a time), then four whole chunks
  // are listened to.
  static StereoGain PeaksFromNow() {
    AwaitMixed(2 * kChunk);
    // Taking the peaks also starts a new measurement; this result is thrown away because it still
    // holds sound from before the call.
    TakeSdlOutputPeaks();
    AwaitMixed(4 * kChunk);
    return TakeSdlOutputPeaks();
  }
  static constexpr uint64_t kChunk = 1024;

  // Declared before `audio_` so that it is destroyed after it: the device is opened with this
  // clock.
  ManualClock clock_;
  std::unique_ptr<Audio> audio_;
};

TEST_F(SdlAudioTest, BufferPlaysStopsAndEnds) {
  // Three seconds, so that the silence measured after Stop comes from Stop and not from the tone
  // running out.
  const std::vector<uint8_t> long_tone = Tone16(22050, 1, 3000, 0.5);
  auto buffer = audio_->CreateBuffer({1, 22050, 16}, long_tone.data(), long_tone.size());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->LengthMs(), 3000);
  EXPECT_FALSE(buffer->Playing());
  buffer->Play();
  EXPECT_TRUE(buffer->Playing());
  buffer->Stop();
  EXPECT_FALSE(buffer->Playing());
  EXPECT_EQ(PeaksFromNow().left, 0.0);

  const std::vector<uint8_t> blip = Tone16(22050, 1, 100, 0.5);
  auto short_buffer = audio_->CreateBuffer({1, 22050, 16}, blip.data(), blip.size());
  ASSERT_NE(short_buffer, nullptr);
  EXPECT_EQ(short_buffer->LengthMs(), 100);
  short_buffer->Play();
  EXPECT_TRUE(short_buffer->Playing());
  // `clock_` is not advanced in this test, so the end has to come from the mixer having used up
  // the samples.
  EXPECT_TRUE(Eventually([&] { return !short_buffer->Playing(); })) << "still playing";

  // The channel the short one left is taken again: it belongs to the other buffer now.
  buffer->Play();
  EXPECT_FALSE(short_buffer->Playing());
  // A Stop on a buffer that has lost its channel must not silence the channel's new owner.
  short_buffer->Stop();
  EXPECT_TRUE(buffer->Playing());

  EXPECT_EQ(audio_->CreateBuffer({1, 22050, 24}, blip.data(), blip.size()), nullptr);
}

TEST_F(SdlAudioTest, VolumeAndPanReachTheOutput) {
  // Must outlast six measurements of six chunks each, 36864 output frames in all; the check inside
  // the loop guards this.
  const std::vector<uint8_t> tone = Tone16(22050, 1, 4000, 0.5);
  auto buffer = audio_->CreateBuffer({1, 22050, 16}, tone.data(), tone.size());
  ASSERT_NE(buffer, nullptr);
  buffer->Play();
  // The levels below are compared with this measured peak rather than with 0.5, so that small
  // losses on the way to the output cancel out.
  StereoGain full = PeaksFromNow();
  EXPECT_NEAR(full.left, 0.5, 0.03);
  EXPECT_NEAR(full.right, 0.5, 0.03);

  struct Case {
    int volume, pan;
  };
  // A pan of -2000 should bring the right peak from 0.5 to about 0.05. The last case returns to
  // full level after silence, which shows that a silenced buffer goes on playing and can be heard
  // again.
  for (const Case c :
       {Case{0, 10000}, Case{0, -2000}, Case{-600, 0}, Case{-10000, 0}, Case{0, 0}}) {
    SCOPED_TRACE("volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan));
    buffer->SetVolume(c.volume);
    buffer->SetPan(c.pan);  // while playing
    ASSERT_TRUE(buffer->Playing());
    const StereoGain want = GainsFor(c.volume, c.pan);
    const StereoGain got = PeaksFromNow();
    EXPECT_NEAR(got.left, full.left * want.left, 0.01);
    EXPECT_NEAR(got.right, full.right * want.right, 0.01);
  }

  buffer.reset();  // destroying a buffer stops it
  EXPECT_EQ(PeaksFromNow().right, 0.0);
}

TEST_F(SdlAudioTest, VolumeAndPanSetBeforePlayApplyFromTheFirstSample) {
  const std::vector<uint8_t> tone = Tone16(22050, 1, 3000, 0.5);
  auto buffer = audio_->CreateBuffer({1, 22050, 16}, tone.data(), tone.size());
  ASSERT_NE(buffer, nullptr);
  buffer->SetPan(-10000);
  TakeSdlOutputPeaks();
  buffer->Play();
  // No chunks are skipped here, unlike in PeaksFromNow(): a first chunk mixed before the pan
  // applied would show up as sound on the right.
  AwaitMixed(4 * kChunk);
  const StereoGain got = TakeSdlOutputPeaks();
  EXPECT_GT(got.left, 0.4);
  EXPECT_EQ(got.right, 0.0);
}

TEST_F(SdlAudioTest, ManyBuffersPlayAtOnce) {
  // So quiet that 200 tones add up without clipping: 200 * 33 = 6600 of 32767.
  const std::vector<uint8_t> tone = Tone16(8000, 1, 2000, 0.001);
  std::vector<std::unique_ptr<SoundBuffer>> buffers;
  // Far more than the 8 channels SDL_mixer starts with, so the back end has to provide more.
  for (int i = 0; i < 200; ++i) {
    buffers.push_back(audio_->CreateBuffer({1, 8000, 16}, tone.data(), tone.size()));
    ASSERT_NE(buffers.back(), nullptr);
  }
  for (auto& b : buffers) b->Play();
  // Checked after all have started, so that a buffer whose channel was taken by a later Play is
  // noticed.
  for (size_t i = 0; i < buffers.size(); ++i) EXPECT_TRUE(buffers[i]->Playing()) << i;
  buffers[7]->Play();  // restarting one takes nothing from the others
  for (size_t i = 0; i < buffers.size(); ++i) EXPECT_TRUE(buffers[i]->Playing()) << i;
}

TEST_F(SdlAudioTest, MusicPlaysPausesAndResumes) {
  WaveDir dir;
  auto music =
      audio_->OpenMusic(dir.Write("m.wav", WaveFile({2, 44100, 16}, Tone16(44100, 2, 1000, 0.5))));
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->LengthMs(), 1000);
  EXPECT_FALSE(music->Playing());

  music->Play(true);
  EXPECT_TRUE(music->Playing());
  EXPECT_GT(PeaksFromNow().left, 0.4);
  // The position follows the ManualClock and the sound follows the mixer, so the real time spent
  // measuring peaks adds nothing and the position is exactly 300.
  clock_.Advance(300);
  EXPECT_EQ(music->PositionMs(), 300);

  music->Pause();
  EXPECT_TRUE(music->Paused());
  EXPECT_FALSE(music->Playing());
  EXPECT_EQ(PeaksFromNow().left, 0.0);  // really silent
  clock_.Advance(5000);
  EXPECT_EQ(music->PositionMs(), 300);  // frozen

  music->Resume();
  EXPECT_TRUE(music->Playing());
  EXPECT_FALSE(music->Paused());
  EXPECT_GT(PeaksFromNow().left, 0.4);
  // 300 + 900 = 1200 ms, which wraps to 200 in a piece of 1000 ms.
  clock_.Advance(900);
  EXPECT_EQ(music->PositionMs(), 200);  // looped

  music->SetVolume(-600);
  // -600 is a gain of 0.501, so the 0.5 tone peaks at about 0.25.
  EXPECT_NEAR(PeaksFromNow().left, 0.25, 0.02);

  music->Pause();
  music->Play(false);  // a paused player starts again from the beginning
  EXPECT_TRUE(music->Playing());
  EXPECT_EQ(music->PositionMs(), 0);
  // Still 0.25: starting again resets the position but keeps the volume.
  EXPECT_NEAR(PeaksFromNow().right, 0.25, 0.02);

  music->Stop();
  EXPECT_FALSE(music->Playing());
  EXPECT_EQ(music->PositionMs(), 0);
  EXPECT_EQ(PeaksFromNow().left, 0.0);
}

// Pieces are streamed from their files: two play at once, their sounds add up, and one that
// does not loop ends when its samples do, a looping one goes on.
TEST_F(SdlAudioTest, TwoPiecesStreamAtOnceAndAPieceThatDoesNotLoopEnds) {
  WaveDir dir;
  auto left =
      audio_->OpenMusic(dir.Write("a.wav", WaveFile({1, 22050, 16}, Tone16(22050, 1, 300, 0.25))));
  auto both = audio_->OpenMusic(dir.Write("b.mp3", SilentMp3(400)));
  auto loud =
      audio_->OpenMusic(dir.Write("c.wav", WaveFile({2, 11025, 16}, Tone16(11025, 2, 5000, 0.25))));
  ASSERT_TRUE(left && both && loud);
  // The two tones have the same pitch and are started back to back, so they are nearly in phase
  // and their peaks add to 0.25 + 0.25. The MP3 is silent and adds nothing.
  left->Play(false);
  loud->Play(true);
  both->Play(true);
  EXPECT_NEAR(PeaksFromNow().left, 0.5, 0.05) << "the two tones add up";
  ASSERT_TRUE(Eventually([&] { return !left->Playing(); })) << "the short piece ended";
  EXPECT_NEAR(PeaksFromNow().left, 0.25, 0.05);
  EXPECT_TRUE(loud->Playing());
  EXPECT_TRUE(both->Playing()) << "a silent MP3 decodes and plays";
  // A piece that ended plays again from the start (heard alone: two tones begun at other
  // times add up to less, by their phases).
  loud->Pause();
  // Silence here shows that the MP3, still playing, will not disturb the next measurement.
  EXPECT_EQ(PeaksFromNow().left, 0.0);
  left->Play(false);
  EXPECT_TRUE(left->Playing());
  EXPECT_NEAR(PeaksFromNow().left, 0.25, 0.02);
}

TEST_F(SdlAudioTest, BuffersAndPlayersMayOutliveTheDevice) {
  WaveDir dir;
  const std::vector<uint8_t> tone = Tone16(22050, 1, 2000, 0.5);
  auto buffer = audio_->CreateBuffer({1, 22050, 16}, tone.data(), tone.size());
  auto music = audio_->OpenMusic(dir.Write("m.wav", WaveFile({1, 22050, 16}, tone)));
  ASSERT_TRUE(buffer && music);
  // The second open is refused with null while the first device lives; the error argument may be
  // left out.
  EXPECT_EQ(OpenSdlAudio(clock_), nullptr);  // one at a time
  buffer->Play();
  music->Play(true);
  audio_.reset();
  EXPECT_FALSE(buffer->Playing());
  EXPECT_FALSE(music->Playing());
  // Calls on the survivors must be harmless without a device, and Play must not make them report
  // that they are playing.
  buffer->Play();
  music->Play(false);
  buffer->SetVolume(-100);
  EXPECT_FALSE(buffer->Playing());

  // The device can be opened again while they linger.
  std::string error;
  audio_ = OpenSdlAudio(clock_, &error);
  ASSERT_NE(audio_, nullptr) << error;
  // The new device does not take up the old buffer, even though Play was called on it in between.
  EXPECT_FALSE(buffer->Playing());
}

}  // namespace
}  // namespace platform
