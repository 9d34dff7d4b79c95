// Signed level manifests and key files: what the operator's tools write reads back, every cut
// or damage is refused, and a signature holds only for its own key and bytes.
#include "updater/level_manifest.h"

#include <gtest/gtest.h>

#include "level_manifest_writer.h"

namespace updater {
namespace {

TLevelManifest Sample() {
  TLevelManifest m;
  m.level = 7;
  m.steps = {{TLevelStep::Kind::kText, "@FileSize 33", 0, {}},
             {TLevelStep::Kind::kImage, "", 33, Sha256(std::vector<uint8_t>(33, 5))},
             {TLevelStep::Kind::kText, "@MakeFile data\\a.txt 33", 0, {}},
             {TLevelStep::Kind::kText, "@SetPatchCount 7", 0, {}}};
  m.programs = {{"setup.exe", Sha256(std::vector<uint8_t>{1, 2, 3})}};
  return m;
}

TEST(LevelManifestTest, ASignedManifestReadsBackAndHoldsOnlyForItsKey) {
  const SecretKey key = formats::NewSecretKey();
  const SecretKey other = formats::NewSecretKey();
  const std::vector<uint8_t> bytes = formats::SignLevelManifest(Sample(), key);
  std::string why;
  const auto m = ReadLevelManifest(bytes, &why);
  ASSERT_TRUE(m) << why;
  EXPECT_EQ(m->level, 7);
  EXPECT_EQ(m->signer, formats::PublicHalf(key));
  EXPECT_EQ(m->steps, Sample().steps);
  EXPECT_EQ(m->programs, Sample().programs);
  EXPECT_TRUE(LevelManifestSignedBy(bytes, formats::PublicHalf(key), &why)) << why;

  EXPECT_FALSE(LevelManifestSignedBy(bytes, formats::PublicHalf(other), &why));
  EXPECT_NE(why.find("another key"), std::string::npos) << why;
  // One changed bit anywhere in the body or the signature breaks it; a changed signer field is
  // "another key".
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<uint8_t> bent = bytes;
    bent[i] ^= 0x10;
    EXPECT_FALSE(LevelManifestSignedBy(bent, formats::PublicHalf(key), nullptr)) << "byte " << i;
  }
  // The same body signed by another key names that key.
  const auto by_other = formats::SignLevelManifest(Sample(), other);
  EXPECT_FALSE(LevelManifestSignedBy(by_other, formats::PublicHalf(key), &why));
  EXPECT_NE(why.find("another key"), std::string::npos);
  // A forged signer field over the right key's bytes: the signature does not hold.
  std::vector<uint8_t> forged = by_other;
  const PublicKey mine = formats::PublicHalf(key);
  std::copy(mine.begin(), mine.end(), forged.begin() + 12);
  EXPECT_FALSE(LevelManifestSignedBy(forged, mine, &why));
  EXPECT_NE(why.find("does not match"), std::string::npos) << why;
}

TEST(LevelManifestTest, CutOrMalformedManifestsAreRefused) {
  const SecretKey key = formats::NewSecretKey();
  const std::vector<uint8_t> bytes = formats::SignLevelManifest(Sample(), key);
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(ReadLevelManifest(std::span(bytes).first(n), nullptr)) << n << " bytes";
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(ReadLevelManifest(longer, nullptr));

  struct Case {
    const char* what;
    void (*bend)(TLevelManifest&);
    const char* why;
  };
  const Case cases[] = {
      {"level 0", [](TLevelManifest& m) { m.level = 0; }, "not a level number"},
      {"no last count", [](TLevelManifest& m) { m.steps.pop_back(); }, "last step"},
      {"another count", [](TLevelManifest& m) { m.steps.back().text = "@SetPatchCount 8"; },
       "last step"},
      {"empty text", [](TLevelManifest& m) { m.steps[0].text.clear(); }, "a text of 0 bytes"},
      {"zero in a text", [](TLevelManifest& m) { m.steps[0].text[2] = '\0'; }, "zero byte"},
      {"huge image", [](TLevelManifest& m) { m.steps[1].size = 10240001; }, "an image of"},
      {"no steps", [](TLevelManifest& m) { m.steps.clear(); }, "0 steps"},
  };
  for (const auto& c : cases) {
    TLevelManifest m = Sample();
    c.bend(m);
    std::string why;
    EXPECT_FALSE(ReadLevelManifest(formats::SignLevelManifest(m, key), &why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
  // A step count far beyond the bytes is refused before anything is made of it.
  std::vector<uint8_t> lying = bytes;
  lying[44] = lying[45] = 0xFF;
  EXPECT_FALSE(ReadLevelManifest(lying, nullptr));
  EXPECT_FALSE(ReadLevelManifest(std::vector<uint8_t>(200, 'M'), nullptr));
}

TEST(LevelManifestTest, KeyFiles) {
  const SecretKey key = formats::NewSecretKey();
  const PublicKey pub = formats::PublicHalf(key);
  EXPECT_EQ(ParsePublicKeyFile(formats::PublicKeyFileText(pub)), pub);
  EXPECT_EQ(formats::ParseSecretKeyFile(formats::SecretKeyFileText(key)), key);
  // Written by hand: CR LF, blanks at the ends, comments and blank lines before the key.
  std::string hand = "# ours\r\n\r\ned25519 " + Hex(pub) + " \r\n";
  EXPECT_EQ(ParsePublicKeyFile(hand), pub);
  // Not a key: the other kind, a short or long or non-hex key, nothing at all.
  EXPECT_FALSE(ParsePublicKeyFile(formats::SecretKeyFileText(key)));
  EXPECT_FALSE(formats::ParseSecretKeyFile(formats::PublicKeyFileText(pub)));
  EXPECT_FALSE(ParsePublicKeyFile("ed25519 " + Hex(pub).substr(2)));
  EXPECT_FALSE(ParsePublicKeyFile("ed25519 " + Hex(pub) + "00"));
  EXPECT_FALSE(ParsePublicKeyFile("ed25519 " + std::string(64, 'g')));
  EXPECT_FALSE(ParsePublicKeyFile("# only a comment\n"));
  // A secret key whose halves do not belong together.
  SecretKey broken = key;
  broken[40] ^= 1;
  EXPECT_FALSE(formats::ParseSecretKeyFile(formats::SecretKeyFileText(broken)));
}

}  // namespace
}  // namespace updater
