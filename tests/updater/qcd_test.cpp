/*
 * Checks that a patch, a list of copy, substitution and literal records, turns an old file into a
 * new one, and that a bad patch changes nothing. Most tests write target and patch into a
 * temporary folder, call Load and then Apply on a TQcdClass, and read the files back; the diff
 * test stays in memory with LoadBytes and Rebuild. An Apply that rewrites a file leaves the
 * previous contents in temp.dat, replacing what an earlier one left there. Patches come from
 * WriteQcd, which takes records as given, even broken ones, or from DiffQcd, which works them out
 * from two versions.
 */
#include "updater/qcd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "common/temp_dir.h"
#include "patch_writer.h"
#include "platform/safe_dir.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using formats::QcdRecord;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct QcdTest : ::testing::Test {
  test::TempDir dir;
  fs::path root = dir.path();
  // The stream is a temporary, flushed and closed at the end of the statement, so the code under
  // test sees the whole file. Binary mode keeps the CR and LF bytes as they are.
  void Put(const char* name, const std::vector<uint8_t>& b) {
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // A missing file reads as empty, so a test that must tell the two apart asks fs::exists.
  std::vector<uint8_t> Get(const char* name) {
    std::ifstream in(root / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(QcdTest, RecordKindsRebuildTheTarget) {
  const auto old = Bytes("line one\r\nline two\r\n");
  struct Case {
    const char* what;
    std::vector<QcdRecord> records;
    std::vector<uint8_t> want;
  };
  // The record fields are kind, length, offset into the old file, byte to replace, its
  // replacement, and literal bytes. In the fourth case "line one\r\n" takes 10 bytes, so 8 bytes
  // from offset 10 give "line two"; 4 from offset 0 then give "line".
  const Case cases[] = {
      {"one copy of everything", {{1, static_cast<uint16_t>(old.size()), 0, 0, 0, {}}}, old},
      {"substitution of equal bytes", {{2, 8, 0, 'e', 'e', {}}}, Bytes("line one")},
      {"CR becomes LF",
       {{2, static_cast<uint16_t>(old.size()), 0, 0x0D, 0x0A, {}}},
       Bytes("line one\n\nline two\n\n")},
      {"literal, copies out of order, empty literal",
       {{3, 0, 0, 0, 0, Bytes("<")},
        {1, 8, 10, 0, 0, {}},
        {3, 0, 0, 0, 0, {}},
        {1, 4, 0, 0, 0, {}}},
       Bytes("<line twoline")},
      {"no records: an empty file", {}, {}},
  };
  for (const auto& c : cases) {
    Put("target.txt", old);
    Put("p.qcd", formats::WriteQcd(c.records));
    // Hides the fixture's TempDir of the same name, so the path comes from root.
    platform::SafeDir dir(root.string());
    TQcdClass q;
    std::string error;
    ASSERT_TRUE(q.Load(dir, "p.qcd", &error)) << c.what << ": " << error;
    // The name is in capitals although the file was written in small letters: letter case must not
    // matter.
    ASSERT_TRUE(q.Apply(dir, "TARGET.TXT", &error)) << c.what << ": " << error;
    EXPECT_EQ(Get("target.txt"), c.want) << c.what;
    EXPECT_EQ(Get("temp.dat"), old) << c.what;
  }
}

TEST_F(QcdTest, MalformedPatchesAreRefusedBeforeTheTargetIsTouched) {
  const auto old = Bytes("0123456789");
  auto good = formats::WriteQcd({{1, 4, 2, 0, 0, {}}});
  auto bad_kind = good;
  // Byte 20 is the first record's kind.
  bad_kind[20] = 7;
  auto long_copy = formats::WriteQcd({{1, 32769, 0, 0, 0, {}}});
  auto past_end = good;
  past_end.resize(past_end.size() - 1);
  auto lower = good;
  lower[0] = 'q';
  auto count = good;
  count[8] = 2;  // says two records, holds one
  struct Case {
    const char* what;
    std::vector<uint8_t> patch;
    bool loads;
  };
  // The last case loads because Load is not told the target: only Apply can find that 4 bytes from
  // offset 8 would end at 12 in a 10-byte file.
  const Case cases[] = {
      {"unknown kind", bad_kind, false},
      {"copy above 32768", long_copy, false},
      {"record past the end", past_end, false},
      {"magic in small letters", lower, false},
      {"more records than the file holds", count, false},
      {"copy from outside the previous version", formats::WriteQcd({{1, 4, 8, 0, 0, {}}}), true},
  };
  for (const auto& c : cases) {
    Put("target.txt", old);
    fs::remove(root / "temp.dat");
    Put("p.qcd", c.patch);
    platform::SafeDir dir(root.string());
    TQcdClass q;
    std::string error;
    EXPECT_EQ(q.Load(dir, "p.qcd", &error), c.loads) << c.what;
    // Apply has to fail after a failed Load too: a refused patch leaves nothing to apply.
    EXPECT_FALSE(q.Apply(dir, "target.txt", &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(Get("target.txt"), old) << c.what;
    EXPECT_FALSE(fs::exists(root / "temp.dat")) << c.what;
  }
  // A missing target: nothing is created.
  Put("p.qcd", good);
  platform::SafeDir dir(root.string());
  TQcdClass q;
  std::string error;
  ASSERT_TRUE(q.Load(dir, "p.qcd", &error));
  EXPECT_FALSE(q.Apply(dir, "missing.txt", &error));
  EXPECT_FALSE(fs::exists(root / "missing.txt"));
}

TEST_F(QcdTest, TwoPatchesLeaveTheSecondFilesPreviousVersionInTempDat) {
  Put("a.txt", Bytes("aaaa"));
  Put("b.txt", Bytes("bbbb"));
  platform::SafeDir dir(root.string());
  TQcdClass q;
  std::string error;
  // One literal reads nothing from the old file, so the same patch fits both "aaaa" and "bbbb".
  Put("p.qcd", formats::WriteQcd({{3, 0, 0, 0, 0, Bytes("A")}}));
  ASSERT_TRUE(q.Load(dir, "p.qcd", &error) && q.Apply(dir, "a.txt", &error)) << error;
  ASSERT_TRUE(q.Load(dir, "p.qcd", &error) && q.Apply(dir, "b.txt", &error)) << error;
  EXPECT_EQ(Get("temp.dat"), Bytes("bbbb"));
  EXPECT_EQ(Get("b.txt"), Bytes("A"));
}

TEST(DiffTest, FindsMovedRunsAtAnyOffset) {
  std::mt19937 rng(5);
  std::vector<uint8_t> old(200000);
  for (auto& b : old) b = static_cast<uint8_t>(rng());
  // New: a middle part of old first, fresh bytes, the start of old at an odd offset, and a
  // repeated run.
  std::vector<uint8_t> fresh(333);
  for (auto& b : fresh) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> next(old.begin() + 100001, old.begin() + 160000);
  next.insert(next.end(), fresh.begin(), fresh.end());
  next.insert(next.end(), old.begin() + 7, old.begin() + 50000);
  next.insert(next.end(), old.begin() + 100001, old.begin() + 110000);
  const auto patch = formats::DiffQcd(old, next);
  // next holds 59,999 + 333 + 49,993 + 9,999 = 120,324 bytes. At 32768 bytes a copy at most, the
  // old parts need at least 2 + 2 + 1 copies; 2000 bytes leave room for those and the 333 fresh
  // bytes, but not for a long run stored as literals.
  EXPECT_LT(patch.size(), 2000u);  // copies, not the bytes themselves
  TQcdClass q;
  std::string error;
  ASSERT_TRUE(q.LoadBytes(patch, &error)) << error;
  std::vector<uint8_t> rebuilt;
  ASSERT_TRUE(q.Rebuild(old, &rebuilt, &error)) << error;
  EXPECT_EQ(rebuilt, next);
  // Unrelated contents and empty files work too.
  ASSERT_TRUE(q.LoadBytes(formats::DiffQcd({}, fresh), &error));
  // rebuilt still holds the earlier result, which Rebuild must replace, not extend.
  ASSERT_TRUE(q.Rebuild({}, &rebuilt, &error));
  EXPECT_EQ(rebuilt, fresh);
  ASSERT_TRUE(q.LoadBytes(formats::DiffQcd(old, {}), &error));
  ASSERT_TRUE(q.Rebuild(old, &rebuilt, &error));
  EXPECT_TRUE(rebuilt.empty());
}

}  // namespace
}  // namespace updater

namespace updater {
namespace {

TEST_F(QcdTest, CheckValuesMakeARepeatedRunSafe) {
  // The shared tail starts at byte 9 in the old text and byte 10 in the new, so old offsets used
  // on an already patched file would copy shifted text.
  const auto old_v = Bytes("the first version of the file, long enough to copy from");
  const auto new_v = Bytes("the second version of the file, long enough to copy from!");
  Put("p.qcd", formats::DiffQcd(old_v, new_v));
  platform::SafeDir dir(root.string());
  TQcdClass q;
  std::string error;
  ASSERT_TRUE(q.Load(dir, "p.qcd", &error)) << error;
  Put("t.txt", old_v);
  ASSERT_TRUE(q.Apply(dir, "t.txt", &error)) << error;
  EXPECT_FALSE(q.AlreadyApplied());
  EXPECT_EQ(Get("t.txt"), new_v);
  // The same patch again (a run that was cut short before it recorded the level): left alone.
  ASSERT_TRUE(q.Apply(dir, "t.txt", &error)) << error;
  EXPECT_TRUE(q.AlreadyApplied());
  EXPECT_EQ(Get("t.txt"), new_v);
  // A file that is neither version is refused and left as it is.
  Put("t.txt", Bytes("something else entirely"));
  EXPECT_FALSE(q.Apply(dir, "t.txt", &error));
  EXPECT_EQ(Get("t.txt"), Bytes("something else entirely"));
}

}  // namespace
}  // namespace updater
