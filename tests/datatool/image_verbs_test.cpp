// Runs the real datatool's info and export on pictures made here.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "image_writers.h"
#include "platform/png_file.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

TEST(DatatoolImageTest, ExportWritesNumberedPngsWithTransparentZero) {
  const test::TempDir tmp;
  const fs::path& dir = tmp.path();
  // Width 3, height 2, pivot -1, -2, then the 5-5-5 pixels row by row. The first row holds 0,
  // white and a middle blue; the second holds pure red, green and blue. Width 3 is chosen because
  // the format stores it as 4, while the second picture is 4 wide already.
  formats::LibraryPicture a{3, 2, -1, -2, {0, 0x7FFF, 0x0010, 0x7C00, 0x03E0, 0x001F}};
  formats::LibraryPicture b{4, 1, 0, 0, {1, 2, 3, 4}};
  const auto lib = formats::WriteQln1({a, b});
  std::ofstream(dir / "x.qln", std::ios::binary)
      .write(reinterpret_cast<const char*>(lib.data()), static_cast<std::streamsize>(lib.size()));

  // Info reports the stored size, so the 3 x 2 picture is expected as 4 x 2, with its pivot
  // unchanged.
  const auto info = Tool("info " + (dir / "x.qln").string());
  EXPECT_EQ(info.first, 0);
  EXPECT_NE(info.second.find("QLN1"), std::string::npos);
  EXPECT_NE(info.second.find("2 pictures"), std::string::npos);
  EXPECT_NE(info.second.find("4 x 2  pivot -1, -2"), std::string::npos) << info.second;

  ASSERT_EQ(Tool("export " + (dir / "x.qln").string() + " " + (dir / "out").string()).first, 0);
  // Pictures are named by their position in the library, four digits from 0000, so a is 0000.png
  // and b is 0001.png.
  auto png = platform::ReadPng((dir / "out" / "0000.png").string());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 4);  // the stored width rounded up
  EXPECT_EQ(png->height, 2);
  // Four bytes per pixel in the order red, green, blue, alpha, so pixel x of the top row starts at
  // 4 * x: p[3] is the alpha of pixel 0, p[4] the red of pixel 1 and p[8 + 2] the blue of pixel 2.
  const uint8_t* p = png->rgba.data();
  EXPECT_EQ(p[3], 0);    // pixel 0: fully transparent
  EXPECT_EQ(p[4], 255);  // white
  EXPECT_EQ(p[7], 255);
  EXPECT_EQ(p[8 + 2], 132);  // blue 16: 16 * 255 / 31 rounded
  EXPECT_TRUE(fs::exists(dir / "out" / "0001.png"));

  // The first pixel is index 1, which is red, so a red byte of 255 in the PNG proves that the
  // index went through the palette. Index 0 is black and would give 0.
  std::vector<formats::Rgb> pal = {{0, 0, 0}, {255, 0, 0}};
  const auto bmp = formats::WriteBmp8(2, 1, {1, 0}, pal);
  std::ofstream(dir / "b.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  ASSERT_EQ(Tool("export " + (dir / "b.bmp").string() + " " + (dir / "bout").string()).first, 0);
  auto bp = platform::ReadPng((dir / "bout" / "0000.png").string());
  ASSERT_TRUE(bp);
  EXPECT_EQ(bp->rgba[0], 255);

  // The same export verb handles libraries, bitmaps and tables, so a file of no known kind must
  // end in a message that says so, besides the failing status.
  std::ofstream(dir / "junk") << "not a picture";
  const auto bad = Tool("export " + (dir / "junk").string() + " " + (dir / "o").string());
  EXPECT_NE(bad.first, 0);
  EXPECT_NE(bad.second.find("not a file this tool knows"), std::string::npos) << bad.second;
}

}  // namespace

#include "platform/text.h"
#include "table_writers.h"

namespace {

TEST(DatatoolTableTest, ExportsTablesAsUtf8Csv) {
  const test::TempDir tmp;
  const fs::path& dir = tmp.path();
  // One header and three lines. The line with an empty first field is left out of the export and
  // of the count, which is why info below says 2 rows.
  const auto sdb = formats::WriteStringDb({"Name,Speed", ",comment", platform::K("가,3"), "b,4"});
  std::ofstream(dir / "x.sdb", std::ios::binary)
      .write(reinterpret_cast<const char*>(sdb.data()), static_cast<std::streamsize>(sdb.size()));
  ASSERT_EQ(Tool("export " + (dir / "x.sdb").string() + " " + (dir / "s").string()).first, 0);
  // Opened in text mode, so the platform's line ending compares equal to the \n in the expected
  // text.
  std::ifstream a(dir / "s" / "table.csv");
  std::string csv((std::istreambuf_iterator<char>(a)), {});
  EXPECT_EQ(csv, "Name,Speed\n가,3\nb,4\n");
  const auto info = Tool("info " + (dir / "x.sdb").string());
  EXPECT_NE(info.second.find("2 rows"), std::string::npos) << info.second;

  // The replacement contains a comma, so the CSV has to put it in quotes or the row would read as
  // three fields. The Hangul source stays unquoted.
  const auto acs = formats::WriteTranslationTable({{platform::K("확인"), "OK, then"}});
  std::ofstream(dir / "t.acs", std::ios::binary)
      .write(reinterpret_cast<const char*>(acs.data()), static_cast<std::streamsize>(acs.size()));
  ASSERT_EQ(Tool("export " + (dir / "t.acs").string() + " " + (dir / "t").string()).first, 0);
  std::ifstream b(dir / "t" / "table.csv");
  std::string tcsv((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(tcsv, "source,replacement\n확인,\"OK, then\"\n");
}

}  // namespace

#include "help_writer.h"

namespace {

TEST(DatatoolTableTest, ExportsHelpPagesAsText) {
  const test::TempDir tmp;
  const fs::path& dir = tmp.path();
  // The second page name tries to climb out of the output folder; the first page carries CRLF line
  // ends to show that they survive.
  const auto help =
      formats::WriteHelp({{"start", "<p>\r\n<title>Hi</title>\r\n</p>"}, {"../evil", "<p>x</p>"}});
  std::ofstream(dir / "help.idx", std::ios::binary)
      .write(reinterpret_cast<const char*>(help.index.data()),
             static_cast<std::streamsize>(help.index.size()));
  std::ofstream(dir / "help.chp", std::ios::binary)
      .write(reinterpret_cast<const char*>(help.pages.data()),
             static_cast<std::streamsize>(help.pages.size()));
  // The command names only help.idx, so help.chp was written beside it under the same stem for the
  // tool to find.
  const auto r = Tool("export " + (dir / "help.idx").string() + " " + (dir / "out").string());
  ASSERT_EQ(r.first, 0) << r.second;
  // Binary mode keeps the \r characters, which the comparison below needs.
  std::ifstream a(dir / "out" / "start.txt", std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(a)), {});
  EXPECT_EQ(page, "<p>\r\n<title>Hi</title>\r\n</p>");
  // The slash turns into an underscore, so "../evil" becomes the single file name ".._evil".
  EXPECT_TRUE(fs::exists(dir / "out" / ".._evil.txt"));  // a page name never leaves OUTDIR
  // This is where out/../evil.txt would have landed.
  EXPECT_FALSE(fs::exists(dir / "evil.txt"));
}

}  // namespace

#include "effect_writer.h"

namespace {

TEST(DatatoolEffectTest, ExportsPicturesAndFrames) {
  const test::TempDir tmp;
  const fs::path& dir = tmp.path();
  formats::EffectFile e;
  // The 38 bytes of a frame start as zeros; setting byte 1 to 5 gives the row in frames.csv a
  // value to recognise.
  std::array<uint8_t, 38> f{};
  f[1] = 5;
  e.frames = {f, f};
  // The two picture lists filled here come out as folders of the same names, and each numbers its
  // pictures from 0000 again.
  e.main = {formats::WriteBmp16(2, 1, {0, 0x7FFF})};
  e.fourth = {formats::WriteBmp16(1, 1, {3})};
  const auto bytes = formats::WriteEffect("EFD2", e);
  std::ofstream(dir / "_1.eft", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(Tool("export " + (dir / "_1.eft").string() + " " + (dir / "o").string()).first, 0);
  EXPECT_TRUE(fs::exists(dir / "o" / "main" / "0000.png"));
  EXPECT_TRUE(fs::exists(dir / "o" / "fourth" / "0000.png"));
  std::ifstream csv(dir / "o" / "frames.csv");
  std::string header, first;
  // The first line holds the column names and is read only to get past it, so that first receives
  // the row of the first frame.
  std::getline(csv, header);
  std::getline(csv, first);
  EXPECT_EQ(first.substr(0, 4), "0,5,");
}

}  // namespace

#include "sound_writers.h"

namespace {

TEST(DatatoolSoundTest, ExportsEverySoundOfALibrary) {
  const test::TempDir tmp;
  const fs::path& dir = tmp.path();
  formats::WaveFormat f;
  const auto click = formats::WriteWave(f, formats::ToneSamples(f, 20));
  // The second sound is three bytes that form no wave file, yet the export must still succeed and
  // write it, under a name with its slash replaced.
  const auto lib = formats::WriteWaveLibrary({{"click.wav", click}, {"../up.wav", {1, 2, 3}}});
  std::ofstream(dir / "effect.qlw", std::ios::binary)
      .write(reinterpret_cast<const char*>(lib.data()), static_cast<std::streamsize>(lib.size()));
  const auto info = Tool("info " + (dir / "effect.qlw").string());
  EXPECT_NE(info.second.find("2 sounds"), std::string::npos) << info.second;
  ASSERT_EQ(Tool("export " + (dir / "effect.qlw").string() + " " + (dir / "o").string()).first, 0);
  std::ifstream in(dir / "o" / "click.wav", std::ios::binary);
  std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), {});
  // A sound comes out byte for byte as it went into the library, header included.
  EXPECT_EQ(got, click);
  EXPECT_TRUE(fs::exists(dir / "o" / ".._up.wav"));  // names never leave OUTDIR
  EXPECT_FALSE(fs::exists(dir / "up.wav"));
}

}  // namespace
