// Runs the real datatool's codec, image, patch and archive verbs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/run_program.h"
#include "common/temp_dir.h"
#include "level_manifest_writer.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// Keeps only the exit status; a test that also checks the printed text calls RunProgram itself.
int Tool(const std::string& args) { return test::RunProgram(DATATOOL_PATH, args).code; }

struct ArchiveVerbsTest : ::testing::Test {
  test::TempDir tmp;
  // Members are initialised in the order they are declared, so tmp has to stay above dir.
  fs::path dir = tmp.path();
  // The result goes into a command line unquoted, so names must hold no spaces or shell
  // characters.
  std::string P(const std::string& n) const { return (dir / n).string(); }
  void Put(const std::string& n, const std::string& s) const {
    // Binary mode keeps line ends as given, so byte counts and comparisons hold on Windows too.
    std::ofstream(dir / n, std::ios::binary) << s;
  }
  std::string Get(const std::string& n) const {
    // A file that is not there reads as an empty string.
    std::ifstream in(dir / n, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(ArchiveVerbsTest, EveryVerbRoundTrips) {
  std::string text;
  // The 37 different lines repeat every 841 bytes, 45,458 bytes in all, so there is plenty for the
  // compressor and the patch to find.
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + " of the village\n";
  // Cut to 30,000 bytes because lzrw takes a single block; BadInputFailsClearly expects 40,000 to
  // be refused.
  Put("small.txt", text.substr(0, 30000));
  Put("big.txt", text);
  ASSERT_EQ(Tool("lzrw compress " + P("small.txt") + " " + P("small.lz")), 0);
  ASSERT_EQ(Tool("lzrw decompress " + P("small.lz") + " " + P("small.out")), 0);
  EXPECT_EQ(Get("small.out"), text.substr(0, 30000));
  EXPECT_LT(Get("small.lz").size(), 15000u);

  ASSERT_EQ(Tool("image pack " + P("big.txt") + " " + P("big.img")), 0);
  ASSERT_EQ(Tool("image unpack " + P("big.img") + " " + P("unpacked")), 0);
  EXPECT_EQ(Get("unpacked/big.txt"), text);

  // Drops the start, adds 13 new bytes and repeats the first 400: 45,458 - 5,000 + 13 + 400 =
  // 40,871 bytes.
  std::string next = text.substr(5000) + "a new ending\n" + text.substr(0, 400);
  Put("next.txt", next);
  ASSERT_EQ(Tool("patch diff " + P("big.txt") + " " + P("next.txt") + " " + P("p.qcd")), 0);
  EXPECT_LT(Get("p.qcd").size(), 1000u);  // copies, not the 45 KB of text
  ASSERT_EQ(Tool("patch apply " + P("p.qcd") + " " + P("big.txt")), 0);
  EXPECT_EQ(Get("big.txt"), next);
  // Applying replaces big.txt itself and leaves its former content in temp.dat beside it.
  EXPECT_EQ(Get("temp.dat"), text);

  ASSERT_EQ(Tool("qzf pack " + P("next.txt") + " " + P("n.qzf")), 0);
  ASSERT_EQ(Tool("qzf unpack " + P("n.qzf") + " " + P("n.out")), 0);
  EXPECT_EQ(Get("n.out"), next);
}

TEST_F(ArchiveVerbsTest, LevelShowPrintsAManifestAndChecksItsSignature) {
  const updater::SecretKey key = formats::NewSecretKey();
  updater::TLevelManifest m;
  m.level = 3;
  m.steps = {{updater::TLevelStep::Kind::kText, "say 안녕", 0, {}},
             {updater::TLevelStep::Kind::kImage, "", 12, updater::Sha256(std::vector<uint8_t>(12))},
             {updater::TLevelStep::Kind::kText, "@SetPatchCount 3", 0, {}}};
  // Manifest text is CP949 while the literal is UTF-8, so it is converted before signing turns the
  // manifest into bytes. The search below for the UTF-8 text expects the tool to convert it back.
  m.steps[0].text = platform::Utf8ToCp949(m.steps[0].text);
  const auto bytes = formats::SignLevelManifest(m, key);
  Put("level.sig", std::string(bytes.begin(), bytes.end()));
  Put("ours.pub", formats::PublicKeyFileText(formats::PublicHalf(key)));
  Put("other.pub", formats::PublicKeyFileText(formats::PublicHalf(formats::NewSecretKey())));
  const auto shown = test::RunProgram(DATATOOL_PATH, "level show " + P("level.sig"));
  EXPECT_EQ(shown.code, 0) << shown.out;
  for (const char* part : {"level 3, signed by", "say 안녕", "file image of 12 bytes",
                           "@SetPatchCount 3", "signature: holds"})
    EXPECT_NE(shown.out.find(part), std::string::npos) << part << "\n" << shown.out;
  EXPECT_EQ(Tool("level show " + P("level.sig") + " " + P("ours.pub")), 0);
  // The manifest is intact here, but its signer is not the owner of the given key file: status 1.
  const auto other =
      test::RunProgram(DATATOOL_PATH, "level show " + P("level.sig") + " " + P("other.pub"));
  EXPECT_EQ(other.code, 1);
  EXPECT_NE(other.out.find("another key"), std::string::npos) << other.out;
  // One byte short at the end.
  Put("cut.sig", std::string(bytes.begin(), bytes.end() - 1));
  EXPECT_NE(Tool("level show " + P("cut.sig")), 0);
}

TEST_F(ArchiveVerbsTest, BadInputFailsClearly) {
  Put("junk", "this is not any of those formats");
  Put("big", std::string(40000, 'x'));
  EXPECT_NE(Tool("lzrw compress " + P("big") + " " + P("o")), 0);  // more than one block
  EXPECT_NE(Tool("lzrw decompress " + P("junk") + " " + P("o")), 0);
  EXPECT_NE(Tool("image unpack " + P("junk") + " " + P("od")), 0);
  EXPECT_NE(Tool("patch apply " + P("junk") + " " + P("big")), 0);
  // A refused patch must leave its target as it was.
  EXPECT_EQ(Get("big"), std::string(40000, 'x'));
  EXPECT_NE(Tool("qzf unpack " + P("junk") + " " + P("o")), 0);
  EXPECT_NE(Tool("cib unpack " + P("junk") + " " + P("od")), 0);
  EXPECT_NE(Tool("qzf pack " + P("missing") + " " + P("o")), 0);
}

}  // namespace
