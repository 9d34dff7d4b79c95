// The updater's check of a signed level, step by step: what it lets through, when, and what it
// refuses; and which programs it lets run.
#include "updater/level_check.h"

#include <gtest/gtest.h>

#include "codec/file_image.h"
#include "level_manifest_writer.h"

namespace updater {
namespace {

using V = TLevelCheck::Verdict;

// Each test gets a fresh fixture, so a new key and a check with no level taken. Signed builds a
// manifest, Take hands it over the way the server delivers a file, and Send plays one command
// against the level then in progress. The last refusal stays in the shared member for the test to
// read.
struct LevelCheckTest : ::testing::Test {
  const SecretKey key = formats::NewSecretKey();
  // Steps and commands use the size of this whole image, not the 3000 bytes of content inside it.
  const std::vector<uint8_t> file =
      codec::WriteFileImage("tool.exe", std::vector<uint8_t>(3000, 7));
  TLevelCheck check;
  TLevelCheck::Refusal refusal;

  std::vector<uint8_t> Signed(int level, std::vector<TLevelProgram> programs = {}) {
    TLevelManifest m;
    m.level = level;
    const std::string size = std::to_string(file.size());
    // Order matters: the image's size and hash stand just before the @MakeFile that writes it, and
    // the closing @SetPatchCount must carry the level's own number or the manifest does not read
    // back.
    m.steps = {{TLevelStep::Kind::kText, "say hello", 0, {}},
               {TLevelStep::Kind::kText, "@FileSize " + size, 0, {}},
               {TLevelStep::Kind::kImage, "", static_cast<uint32_t>(file.size()), Sha256(file)},
               {TLevelStep::Kind::kText, "@MakeFile tool.exe " + size, 0, {}},
               {TLevelStep::Kind::kText, "@WinExec tool.exe", 0, {}},
               {TLevelStep::Kind::kText, "@SetPatchCount " + std::to_string(level), 0, {}}};
    m.programs = std::move(programs);
    return formats::SignLevelManifest(m, key);
  }
  V Take(const std::vector<uint8_t>& manifest, int32_t installed = 0) {
    const auto image = codec::WriteFileImage(kLevelManifestName, manifest);
    return check.Check(
        std::string("@MakeFile ") + kLevelManifestName + " " + std::to_string(image.size()), image,
        installed, &refusal);
  }
  V Send(const std::string& text, const std::vector<uint8_t>& area = {}) {
    return check.Check(text, area, 0, &refusal);
  }
};

TEST_F(LevelCheckTest, ALevelPassesStepByStepWithThePacingQuestionAnywhere) {
  check.Trust(formats::PublicHalf(key));
  EXPECT_EQ(Send("@FileExists patch.dat"), V::kCarryOut) << "pacing, before any level";
  // The 100 matches no real size, since a size line outside a level is let through without
  // comparison.
  EXPECT_EQ(Send("@FileSize 100"), V::kCarryOut) << "the manifest's own size line";
  ASSERT_EQ(Take(Signed(3)), V::kTaken) << refusal.detail;
  EXPECT_EQ(check.Level(), 3);
  EXPECT_EQ(Send("say hello"), V::kCarryOut);
  EXPECT_EQ(Send("@FileSize " + std::to_string(file.size())), V::kCarryOut);
  // The server asks before the file's blocks and while they come: no image is checked then.
  EXPECT_EQ(Send("@FileExists patch.dat"), V::kCarryOut);
  // This text is not among the signed steps, yet it passes and uses up no step: the @MakeFile
  // below is still in turn.
  EXPECT_EQ(Send("@RequestPatchCount", {}), V::kCarryOut);
  // One call covers two signed steps, the image (size and hash of the area) and the command text
  // after it.
  EXPECT_EQ(Send("@MakeFile tool.exe " + std::to_string(file.size()), file), V::kCarryOut)
      << refusal.detail;
  check.Delivered("Tool.EXE");
  // The reader yields no bytes, so only the delivery can vouch here; the differing letter case
  // shows that names match regardless of it.
  EXPECT_TRUE(check.MayRun("tool.exe", [] { return std::nullopt; })) << "written by the level";
  EXPECT_EQ(Send("@WinExec tool.exe"), V::kCarryOut);
  EXPECT_FALSE(check.LevelComplete());
  EXPECT_EQ(Send("@SetPatchCount 3"), V::kCarryOut);
  EXPECT_TRUE(check.LevelComplete());
  check.EndLevel();
  EXPECT_EQ(check.Level(), 0);
  // Outside a level again: a command is refused, the level just applied cannot come again.
  EXPECT_EQ(Send("@DeleteFile tool.exe"), V::kRefuse);
  EXPECT_EQ(refusal.shown, "a level without a signature");
  // Take passes 0 as the installed level, so the 3 in the refusal comes from the check's own
  // memory of the level it finished.
  EXPECT_EQ(Take(Signed(3)), V::kRefuse);
  EXPECT_EQ(refusal.shown, "level 3 is old (installed: 3)");
  EXPECT_EQ(Take(Signed(4)), V::kTaken);
}

TEST_F(LevelCheckTest, AStepOutOfTurnOrAnImageOfOtherBytesIsRefused) {
  check.Trust(formats::PublicHalf(key));
  ASSERT_EQ(Take(Signed(1)), V::kTaken);
  EXPECT_EQ(Send("@FileSize 1"), V::kRefuse) << "the second step before the first";
  EXPECT_EQ(refusal.shown, "level 1: a command is not the signed one");

  check.EndLevel();
  ASSERT_EQ(Take(Signed(2)), V::kTaken);
  // These two sends bring the level up to its image step, so the refusal below concerns the bytes
  // and not the order.
  Send("say hello");
  Send("@FileSize " + std::to_string(file.size()));
  std::vector<uint8_t> bent = file;
  // One flipped bit leaves the size and the command text as signed, so only the hash can tell the
  // difference.
  bent[bent.size() / 2] ^= 1;
  EXPECT_EQ(Send("@MakeFile tool.exe " + std::to_string(file.size()), bent), V::kRefuse);
  EXPECT_EQ(refusal.shown, "level 2: a file is not the signed one");
  EXPECT_EQ(Send("@MakeFile tool.exe 10", std::vector<uint8_t>(10)), V::kRefuse)
      << "an area shorter than the signed image";
}

TEST_F(LevelCheckTest, ProgramsRunOnlyWhenASignatureVouchesForTheirBytes) {
  const std::vector<uint8_t> program = {1, 2, 3, 4};
  check.Trust(formats::PublicHalf(key));
  ASSERT_EQ(Take(Signed(1, {{"bin\\Setup.exe", Sha256(program)}})), V::kTaken);
  // The inner lambda holds its own copy of the bytes, because the parameter is gone by the time
  // MayRun calls the reader.
  auto bytes = [](std::vector<uint8_t> b) {
    return [b] { return std::optional<std::vector<uint8_t>>(b); };
  };
  // Slash direction and letter case both differ from the manifest's name, and the entry is still
  // found.
  EXPECT_TRUE(check.MayRun("BIN/setup.EXE", bytes(program))) << "named with its hash";
  EXPECT_FALSE(check.MayRun("bin\\setup.exe", bytes({9}))) << "the file changed";
  EXPECT_FALSE(check.MayRun("other.exe", bytes(program))) << "not named";
  // Delivered files: copies keep the vouching, a copy of an unvouched file ends it.
  check.Delivered("a.exe");
  check.Copied("a.exe", "b.exe", true);
  // With false the source does not stay: a.exe passes its vouching to c.exe and loses it.
  check.Copied("a.exe", "c.exe", false);
  EXPECT_TRUE(check.MayRun("b.exe", bytes({})));
  EXPECT_TRUE(check.MayRun("c.exe", bytes({})));
  EXPECT_FALSE(check.MayRun("a.exe", bytes({}))) << "moved away";
  check.Copied("unknown.exe", "b.exe", true);
  EXPECT_FALSE(check.MayRun("b.exe", bytes({}))) << "overwritten with unvouched bytes";
  check.Removed("c.exe");
  EXPECT_FALSE(check.MayRun("c.exe", bytes({})));
  // Without a key everything runs; with a key that cannot be read nothing is taken.
  TLevelCheck open;
  open.TrustAll();
  EXPECT_TRUE(open.MayRun("anything.exe", bytes({})));
  check.TrustNothing("damaged");
  // Level 1 is still open from above; ending it makes the next manifest count as a new level.
  // Level 5 is newer and signed with the key trusted earlier, so the refusal comes from
  // TrustNothing alone.
  check.EndLevel();
  EXPECT_EQ(Take(Signed(5)), V::kRefuse);
  EXPECT_EQ(refusal.shown, "no trusted key in patch.pub");
}

}  // namespace
}  // namespace updater
