// The wave library and effect sounds, on NullAudio and a ManualClock: the canonical WAVE
// header, the library index, loose files first, exact names, sounds that never overlap
// themselves, volume and pan, and recycling at 100 sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "shell/bytes.h"
#include "sound/pcm_wave.h"
#include "sound/wave_lib.h"
#include "sound_writers.h"

namespace sound {
namespace {

namespace fs = std::filesystem;
using formats::WaveFormat;
using Request = platform::NullAudio::Request;

// A WAVE of `ms` milliseconds (NullAudio counts it playing that long); mono 16-bit 22050 Hz
// unless the format given says otherwise.
std::vector<uint8_t> Wave(int ms, WaveFormat format = {}) {
  // The tone is made in the same format as the header, so the data length matches the rate,
  // channels and bits.
  return formats::WriteWave(format, formats::ToneSamples(format, ms));
}

TEST(PcmWaveTest, OnlyTheCanonicalHeaderIsAccepted) {
  WaveFormat stereo8;
  stereo8.channels = 2;
  stereo8.bits = 8;
  stereo8.rate = 11025;
  const auto good = Wave(100, stereo8);
  TWPCMWave w;
  shell::ByteReader r(good);
  ASSERT_TRUE(w.ReadHeader(r));
  EXPECT_EQ(w.Format().wFormatTag, 1);
  EXPECT_EQ(w.Format().nChannels, 2);
  EXPECT_EQ(w.Format().nSamplesPerSec, 11025u);
  // 11025 samples * 2 channels * 1 byte = 22050 bytes a second, with 2 bytes to a block.
  EXPECT_EQ(w.Format().nAvgBytesPerSec, 22050u);
  EXPECT_EQ(w.Format().nBlockAlign, 2);
  EXPECT_EQ(w.Format().wBitsPerSample, 8);
  EXPECT_EQ(w.Format().cbSize, 0);
  EXPECT_EQ(w.DataSize(), good.size() - 44);
  EXPECT_EQ(w.DataPosition(), 44u);
  EXPECT_EQ(r.Pos(), 44u);
  std::vector<uint8_t> data;
  // ReadData goes on from where ReadHeader left the reader, at the first data byte.
  EXPECT_TRUE(w.ReadData(data, r));
  EXPECT_EQ(data, std::vector<uint8_t>(good.begin() + 44, good.end()));

  // The header may start anywhere in the stream.
  std::vector<uint8_t> shifted(5 + good.size(), 0xEE);
  std::copy(good.begin(), good.end(), shifted.begin() + 5);
  shell::ByteReader rs(shifted);
  rs.Seek(5);
  ASSERT_TRUE(w.ReadHeader(rs));
  // The position counts from the start of the stream, not of the header: 5 + 44 = 49.
  EXPECT_EQ(w.DataPosition(), 49u);

  // Builds a wave from the default format with one thing changed, so a refusal can only be due to
  // that change.
  auto with = [](auto change) {
    WaveFormat s;
    change(s);
    return Wave(50, s);
  };
  // Overwrites bytes of a copy of the good wave, up to the text's closing zero. The offsets used
  // below are those of the four tags in a 44-byte header: 0 "RIFF", 8 "WAVE", 12 "fmt " and 36
  // "data".
  auto patched = [&good](size_t at, const char* bytes) {
    auto b = good;
    for (size_t i = 0; bytes[i]; ++i) b[at + i] = static_cast<uint8_t>(bytes[i]);
    return b;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"18-byte fmt chunk", with([](WaveFormat& s) { s.fmt18 = true; })},
      {"chunk between fmt and data", with([](WaveFormat& s) { s.chunk_between = "LIST"; })},
      {"not PCM", with([](WaveFormat& s) { s.format_tag = 3; })},
      {"RIFX", patched(0, "RIFX")},
      {"wave in small letters", patched(8, "wave")},
      {"fmt in capitals", patched(12, "FMT ")},
      {"no data tag", patched(36, "fact")},
      {"43 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 43)},
      {"nothing", {}},
  };
  // w and data are shared by all rows and still hold the good wave at the first one. A refused
  // header must therefore reset Valid, and a refused ReadData must empty the vector; leftovers
  // from before would fail here.
  for (const auto& c : refused) {
    shell::ByteReader rr(c.bytes);
    EXPECT_FALSE(w.ReadHeader(rr)) << c.what;
    EXPECT_FALSE(w.Valid()) << c.what;
    EXPECT_FALSE(w.ReadData(data, rr)) << c.what;
    EXPECT_TRUE(data.empty()) << c.what;
  }

  // A data size larger than the bytes that follow gives the bytes that are there.
  WaveFormat big;
  // The header claims nearly 2 GB while 4 bytes follow. The header alone is accepted; ReadData
  // returns false but still hands over those 4 bytes.
  big.data_size_override = 0x7FFFFFF0;
  const auto cut = formats::WriteWave(big, {1, 2, 3, 4});
  shell::ByteReader rc(cut);
  ASSERT_TRUE(w.ReadHeader(rc));
  EXPECT_FALSE(w.ReadData(data, rc));
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(WaveIndexTest, MagicEntriesAndDamage) {
  const std::string long_name(40, 'n');
  const auto lib = formats::WriteWaveLibrary(
      {{"click.wav", Wave(10)}, {long_name, {1, 2, 3}}, {"empty.wav", {}}});
  const TWaveIndex index = ReadWaveIndex(lib);
  ASSERT_TRUE(index.Accepted);
  ASSERT_EQ(index.Entries.size(), 3u);
  // The size of the first wave, needed to work out where the second entry lies.
  const size_t first = static_cast<size_t>(index.Entries[0].Size);
  EXPECT_EQ(index.Entries[0].Name, "click.wav");
  // An 8-byte library header, then a 41-byte head before each entry's data. Position points at the
  // data, past the head.
  EXPECT_EQ(index.Entries[0].Position, 8 + 41);
  EXPECT_EQ(index.Entries[1].Name, std::string(32, 'n'));  // the 33-byte field
  // Second data: header 8, first head 41, first data, second head 41.
  EXPECT_EQ(index.Entries[1].Position, static_cast<int64_t>(8 + 41 + first + 41));
  EXPECT_EQ(index.Entries[1].Size, 3);
  EXPECT_EQ(index.Entries[2].Size, 0);

  // The count is four bytes at offset 4, lowest byte first. Going through uint32_t lets -1 be
  // written as four 0xFF bytes.
  auto with_count = [&lib](int32_t count) {
    auto b = lib;
    for (int i = 0; i < 4; ++i)
      b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
    return b;
  };
  auto cut = [&lib](size_t n) {
    return std::vector<uint8_t>(lib.begin(), lib.begin() + static_cast<long>(n));
  };
  // The size field follows the 33-byte name in the head, so this makes the second entry's size -1.
  auto negative_second = lib;
  for (size_t i = 0; i < 4; ++i) negative_second[8 + 41 + first + 33 + i] = 0xFF;
  // Accepted depends on the magic and a whole 8-byte header; damage further on just ends the list
  // early. A head with 40 of its 41 bytes is dropped, but an entry whose head is whole stays even
  // with 1 of its 3 data bytes. A negative size drops its entry and those after it, leaving 1.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
    size_t entries;
  } cases[] = {
      {"magic in small letters", formats::WriteWaveLibrary({{"a", {}}}, "qlw0"), true, 1},
      {"another magic", formats::WriteWaveLibrary({{"a", {}}}, "QLW1"), false, 0},
      {"count above the entries", with_count(1000), true, 3},
      {"count below", with_count(2), true, 2},
      {"negative count", with_count(-1), true, 0},
      {"second head cut", cut(8 + 41 + first + 40), true, 1},
      {"second data cut", cut(8 + 41 + first + 41 + 1), true, 2},
      {"negative size", negative_second, true, 1},
      {"header only", cut(8), true, 0},
      {"seven bytes", cut(7), false, 0},
  };
  for (const auto& c : cases) {
    const TWaveIndex i = ReadWaveIndex(c.bytes);
    EXPECT_EQ(i.Accepted, c.accepted) << c.what;
    EXPECT_EQ(i.Entries.size(), c.entries) << c.what;
  }
}

// loop and audio share one clock, so advancing time both runs the recycle timer and lets sounds
// end. The clock is declared before them because both are built on it.
struct WaveLibTest : ::testing::Test {
  test::TempDir dir;
  fs::path root;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::NullAudio audio{clock};
  std::unique_ptr<platform::Files> files;

  void SetUp() override {
    root = dir.path();
    fs::create_directories(root / "wav");
    files = std::make_unique<platform::Files>(root.string());
  }
  void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The requests of one kind, in order.
  std::vector<Request> Requests(const std::string& what) const {
    std::vector<Request> out;
    for (const auto& r : audio.Requests())
      if (r.what == what) out.push_back(r);
    return out;
  }
  // A "create" request carries the sound's length in milliseconds. Tests give each wave its own
  // length and so can tell which one was loaded.
  std::vector<int> CreatedLengths() const {
    std::vector<int> out;
    for (const auto& r : Requests("create")) out.push_back(r.value);
    return out;
  }
};

TEST_F(WaveLibTest, LooseFileFirstAndExactNamesInTheLibrary) {
  // The second door.wav lasts 999 ms, so taking the wrong one of the two would show up in the
  // created lengths.
  Write(root / "wav" / "effect.qlw",
        formats::WriteWaveLibrary(
            {{"click.wav", Wave(100)}, {"door.wav", Wave(200)}, {"door.wav", Wave(999)}}));
  Write(root / "wav" / "click.wav", Wave(300));
  TQLWaveLib lib(*files, loop, &audio);
  lib.LoadFromFile("wav\\effect.qlw");
  ASSERT_EQ(lib.Index().size(), 3u);

  lib.Play("click.wav", 0, 0);
  EXPECT_EQ(CreatedLengths(), (std::vector<int>{300}));  // the loose file's sound
  ASSERT_EQ(lib.Cache().Active().size(), 1u);
  EXPECT_EQ(lib.Cache().Active()[0]->Name, ".\\wav\\click.wav");
  // The loose sound is cached under its path, so the bare name remains free for the library's own
  // sound.
  EXPECT_EQ(lib.Cache().Find("click.wav"), nullptr);

  lib.Play("door.wav", 0, 0);  // the first entry of that name
  lib.Play("Door.wav", 0, 0);  // letter case matters in the library
  lib.Play("door", 0, 0);
  lib.Play("", 0, 0);
  lib.Play("..\\wav\\click.wav", 0, 0);  // not a file inside ".\wav\", nor a library name
  // Of the five calls above only the first loaded anything; the four other names are dropped
  // without a request.
  EXPECT_EQ(CreatedLengths(), (std::vector<int>{300, 200}));
  EXPECT_EQ(Requests("play").size(), 2u);

  // Without the loose file, the library's own sound is loaded under its name.
  fs::remove(root / "wav" / "click.wav");
  // The loose sound is still in the cache under its path, yet with the file gone the bare name
  // leads to the library, and a third buffer is made.
  lib.Play("click.wav", 0, 0);
  EXPECT_EQ(CreatedLengths(), (std::vector<int>{300, 200, 100}));
  EXPECT_NE(lib.Cache().Find("click.wav"), nullptr);
}

TEST_F(WaveLibTest, LibraryFileStates) {
  Write(root / "wav" / "small.qlw", formats::WriteWaveLibrary({{"a.wav", Wave(50)}}, "qlw0"));
  Write(root / "wav" / "other.qlw", formats::WriteWaveLibrary({{"a.wav", Wave(50)}}, "QLWX"));
  TQLWaveLib lib(*files, loop, &audio);
  lib.LoadFromFile("wav\\small.qlw");
  EXPECT_EQ(lib.Index().size(), 1u);
  // A file that cannot be found leaves both the name and the index of the library loaded before.
  lib.LoadFromFile("wav\\missing.qlw");  // changes nothing
  EXPECT_EQ(lib.FileName(), "wav\\small.qlw");
  EXPECT_EQ(lib.Index().size(), 1u);
  // This file exists, so unlike a missing one it does replace the index, with an empty one.
  lib.LoadFromFile("wav\\other.qlw");  // no magic: no index
  EXPECT_TRUE(lib.Index().empty());
  lib.Play("a.wav", 0, 0);
  EXPECT_TRUE(audio.Requests().empty());
}

TEST_F(WaveLibTest, ASoundNeverOverlapsItselfAndVolumeAndPanApplyInRange) {
  Write(root / "wav" / "effect.qlw", formats::WriteWaveLibrary({{"hit.wav", Wave(200)}}));
  TQLWaveLib lib(*files, loop, &audio);
  lib.LoadFromFile("wav\\effect.qlw");
  // The wave lasts 200 ms from its start at 0: at 199 it still plays, at 200 it is over and may
  // start again. Pan is taken within -10000..10000 and volume within -10000..0. Beyond that the
  // buffer keeps its last settings, so the rows at 500 and 800 still want those of 200.
  const struct {
    int64_t at_ms;
    int pan;
    int volume;
    bool starts;
    int want_pan;  // the buffer's settings after the call
    int want_volume;
  } plays[] = {
      {0, -300, -500, true, -300, -500},
      {50, 200, -100, false, 200, -100},  // still playing: settings change, no new start
      {199, 0, 0, false, 0, 0},
      {200, 10000, -10000, true, 10000, -10000},  // over: heard again
      {500, 10001, 1, true, 10000, -10000},       // out of range: not applied
      {800, -10001, -10001, true, 10000, -10000},
      {1100, -10000, 0, true, -10000, 0},
  };
  for (const auto& p : plays) {
    clock.Set(p.at_ms);
    // Requests pile up over the rows, so each row looks at the difference.
    const size_t before = Requests("play").size();
    lib.Play("hit.wav", p.pan, p.volume);
    EXPECT_EQ(Requests("play").size() - before, p.starts ? 1u : 0u) << p.at_ms;
    const TEffectSoundData* e = lib.Cache().Find("hit.wav");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Sound->Pan, p.pan) << p.at_ms;  // what was asked is remembered
    EXPECT_EQ(e->Sound->Volume, p.volume) << p.at_ms;
    // A value out of range makes no request, so the last one recorded is what the buffer still
    // uses.
    EXPECT_EQ(Requests("pan").back().value, p.want_pan) << p.at_ms;
    EXPECT_EQ(Requests("volume").back().value, p.want_volume) << p.at_ms;
  }
  EXPECT_EQ(Requests("create").size(), 1u);  // loaded once
}

TEST_F(WaveLibTest, RefusedWavesStaySilentInTheCache) {
  WaveFormat fmt18;
  fmt18.fmt18 = true;
  WaveFormat odd;
  odd.bits = 12;  // PCM the device cannot take
  // bad.wav has a header the reader refuses; odd.wav has a sample size the device refuses. Neither
  // gets as far as a request.
  Write(root / "wav" / "effect.qlw",
        formats::WriteWaveLibrary({{"bad.wav", Wave(100, fmt18)}, {"odd.wav", Wave(100, odd)}}));
  // Four bytes are too few for a header, so the loose file is refused too.
  Write(root / "wav" / "loose.wav", {'R', 'I', 'F', 'F'});
  TQLWaveLib lib(*files, loop, &audio);
  lib.LoadFromFile("wav\\effect.qlw");
  for (const char* name : {"bad.wav", "odd.wav", "loose.wav", "bad.wav"}) lib.Play(name, 0, 0);
  EXPECT_TRUE(audio.Requests().empty());
  // Three names for four plays: the second bad.wav finds its silent entry and does not load again.
  EXPECT_EQ(lib.Cache().Active().size(), 3u);  // each keeps its place, loaded once
  EXPECT_FALSE(lib.Cache().Find("bad.wav")->Sound->HasBuffer());
}

TEST_F(WaveLibTest, WithoutADeviceEverythingIsSilent) {
  Write(root / "wav" / "effect.qlw", formats::WriteWaveLibrary({{"a.wav", Wave(50)}}));
  TQLWaveLib lib(*files, loop, nullptr);
  lib.LoadFromFile("wav\\effect.qlw");
  lib.Play("a.wav", 0, 0);
  EXPECT_FALSE(lib.Cache().Ready());
  EXPECT_TRUE(lib.Cache().Active().empty());
  // -1 means that no timer is waiting.
  EXPECT_EQ(loop.MsToNextTimer(), -1);  // no recycle timer either
}

TEST_F(WaveLibTest, IdleSoundsAreRecycledOnceTheCacheHolds100) {
  std::vector<formats::WaveLibEntry> entries;
  // 102 names leave some unused after the cache has reached 100. s7 lasts 5000 ms so that it
  // outlives the recycling; the others last 100 ms.
  for (int i = 0; i < 102; ++i)
    entries.push_back({"s" + std::to_string(i), Wave(i == 7 ? 5000 : 100)});
  Write(root / "wav" / "effect.qlw", formats::WriteWaveLibrary(entries));
  TQLWaveLib lib(*files, loop, &audio);
  lib.LoadFromFile("wav\\effect.qlw");
  // Generic, so that it serves both the Active and the Spare list.
  auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e->Name);
    return out;
  };

  for (int i = 0; i < 99; ++i) lib.Play("s" + std::to_string(i), 0, 0);
  loop.Advance(1000);  // 99 idle sounds: below the limit, nothing moves
  EXPECT_EQ(lib.Cache().Active().size(), 99u);
  EXPECT_TRUE(lib.Cache().Spare().empty());

  // s7 is already cached and playing, so the count stays at 99; s99 below is the one that makes it
  // 100.
  lib.Play("s7", 0, 0);  // the long one plays on
  lib.Play("s99", 0, 0);
  ASSERT_EQ(lib.Cache().Active().size(), 100u);
  // The checks come every 500 ms. The one at 1000 saw 99 sounds, so the next at 1500 is the first
  // to find 100.
  loop.Advance(499);  // s99 ends at 1100; the timer runs at 1500
  loop.Advance(1);
  // s7 started at 0 and runs until 5000, so it alone is still playing and stays.
  EXPECT_EQ(names(lib.Cache().Active()), (std::vector<std::string>{"s7"}));
  ASSERT_EQ(lib.Cache().Spare().size(), 99u);
  EXPECT_EQ(lib.Cache().Spare().front()->Name, "s99");  // walked from the last
  EXPECT_EQ(lib.Cache().Spare().back()->Name, "s0");
  EXPECT_EQ(lib.Cache().Find("s3"), nullptr);  // moved sounds are not found by name

  // The next new sound reuses the entry moved last.
  const TEffectSound* reused = lib.Cache().Spare().back()->Sound.get();
  const size_t creates = Requests("create").size();
  lib.Play("s100", 0, 0);
  EXPECT_EQ(lib.Cache().Spare().size(), 98u);
  EXPECT_EQ(names(lib.Cache().Active()), (std::vector<std::string>{"s7", "s100"}));
  EXPECT_EQ(lib.Cache().Active().back()->Sound.get(), reused);
  // Only the entry is reused: the new sound still needs a buffer of its own.
  EXPECT_EQ(Requests("create").size(), creates + 1);
  // A recycled sound is loaded again at its next play.
  lib.Play("s0", 0, 0);
  EXPECT_EQ(Requests("create").size(), creates + 2);
  EXPECT_EQ(lib.Cache().Active().back()->Name, "s0");

  // Clear must empty both lists, including s7, which is still playing.
  lib.Cache().Clear();
  EXPECT_TRUE(lib.Cache().Active().empty());
  EXPECT_TRUE(lib.Cache().Spare().empty());
}

}  // namespace
}  // namespace sound
