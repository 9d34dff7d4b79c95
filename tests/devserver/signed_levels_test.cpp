// Signed patch levels end to end: levels built and signed by the devserver's tools, served by
// its patch server or by a hostile one that bends them, carried out by the real updater
// session in an installation that trusts the operator's key.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "codec/file_image.h"
#include "common/closed_port.h"
#include "common/stand_in.h"
#include "devserver/patch_builder.h"
#include "devserver/patch_frames.h"
#include "devserver/patch_history.h"
#include "devserver/patch_server.h"
#include "helpers.h"
#include "level_manifest_writer.h"
#include "platform/clock.h"
#include "updater/patch_session.h"

namespace devserver {
namespace {

using namespace test;
using Steps = std::vector<PatchStep>;

std::string Read(const fs::path& p) {
  const auto b = ReadBytes(p);
  return {b.begin(), b.end()};
}

// Waits (real time) for a file that a started program writes whole.
bool WaitForFile(const fs::path& p, int ms) {
  for (int i = 0; i < ms / 10 && !fs::exists(p); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(p);
}

struct SignedLevelsTest : ::testing::Test {
  TempDir tmp;
  platform::SteadyClock clock;
  platform::EventLoop loop{clock};
  const updater::SecretKey key = formats::NewSecretKey();
  const updater::SecretKey other_key = formats::NewSecretKey();
  Tree v0, v1;
  fs::path install = tmp / "install";
  std::unique_ptr<updater::TPatchSession> session;
  std::vector<std::string> log;  // what the session logged: status lines and reasons

  std::string PublicText(const updater::SecretKey& k) const {
    return formats::PublicKeyFileText(formats::PublicHalf(k));
  }

  void SetUp() override {
    std::string words;
    for (int i = 0; i < 3000; ++i) words += "line " + std::to_string(i) + "\r\n";
    v0 = {{"data.txt", words},
          {"blob.bin", Pseudorandom(20000, 1)},
          {"gone.txt", "going away"},
          {"patch.pub", PublicText(key)}};
    v1 = v0;
    v1["data.txt"].insert(words.size() / 2, "a line in the middle\r\n");
    v1["blob.bin"] = Pseudorandom(20000, 2);
    v1["fresh.txt"] = "brand new";
    v1.erase("gone.txt");
    WriteTree(tmp / "v0", v0);
    WriteTree(tmp / "v1", v1);
    Build("v0", "v1", &key);
    WriteTree(install, v0);
  }

  void Build(const std::string& from, const std::string& to, const updater::SecretKey* k) {
    BuildReport report;
    std::string error;
    ASSERT_TRUE(BuildPatchLevel((tmp / from).string(), (tmp / to).string(),
                                (tmp / "patches").string(), &report, &error, k))
        << error;
  }

  Steps LevelSteps(int n) {
    std::string error;
    auto level = LoadPatchLevel((tmp / "patches" / std::to_string(n)).string(), n, &error);
    EXPECT_TRUE(level) << error;
    return level ? level->steps : Steps{};
  }

  // The level's steps with its manifest replaced by `manifest` (its bytes, as a file image).
  static Steps WithManifest(Steps steps, const std::vector<uint8_t>& manifest) {
    auto image = std::make_shared<std::vector<uint8_t>>(
        codec::WriteFileImage(updater::kLevelManifestName, manifest));
    const std::string size = std::to_string(image->size());
    steps[0] = {"@FileSize " + size, nullptr};
    steps[1] = {{}, image};
    steps[2] = {std::string("@MakeFile ") + updater::kLevelManifestName + " " + size, nullptr};
    return steps;
  }

  std::vector<uint8_t> Manifest(int n) {
    return ReadBytes(tmp / "patches" / std::to_string(n) / kLevelSignatureFile);
  }

  // The installation's files, without the updater's settings (written at every start).
  Tree Installed() {
    Tree t = ReadTree(install);
    t.erase("CPatch.ini");
    return t;
  }

  void MakeSession(int patch_port) {
    WriteText(
        install / "CPatch.ini",
        "[PATCH]\r\nDIV_ADDRESS=127.0.0.1\r\nDIV_PORT=" + std::to_string(::test::ClosedPort()) +
            "\r\nPATCH_ADDRESS=127.0.0.1\r\nPATCH_PORT=" + std::to_string(patch_port) + "\r\n");
    updater::TPatchSession::Options o;
    o.install_dir = install.string();
    o.program_dir = (tmp / "no-client").string();
    session = std::make_unique<updater::TPatchSession>(loop, o);
    session->OnLog = [this](const std::string& line) { log.push_back(line); };
    session->Start();
  }

  bool Logged(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string Log() const {
    std::string s;
    for (const auto& l : log) s += l + "\n";
    return s;
  }

  // A run against the devserver's patch server, until the installation reaches `level` (or,
  // with `refused`, until a later level is refused).
  void HonestRun(int level, bool refused = false) {
    PatchHistory history((tmp / "patches").string());
    std::string error;
    ASSERT_TRUE(history.Load(&error)) << error;
    LogLines server_log;
    PatchServer server(loop, server_log.log, history);
    ASSERT_TRUE(server.Start("127.0.0.1", 0, &error)) << error;
    log.clear();
    MakeSession(server.Port());
    EXPECT_TRUE(loop.RunUntil(
        [&] { return refused ? session->LevelRefused() : session->PatchLevel() == level; }, 10000))
        << Log();
    EXPECT_EQ(session->PatchLevel(), level);
    EXPECT_EQ(session->LevelRefused(), refused) << Log();
    session.reset();
  }

  // A hostile patch server: it sends the frames of `steps` to whoever connects, at once.
  void HostileRun(const Steps& steps, const std::function<bool()>& until) {
    platform::ListenSocket listener(loop);
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0)) << listener.LastError();
    std::vector<uint8_t> frames;
    uint16_t tag = 0;
    for (const auto& s : steps) {
      if (!s.image) {
        const auto f = MakeTextFrame(s.text);
        frames.insert(frames.end(), f.begin(), f.end());
        continue;
      }
      ++tag;
      for (size_t off = 0, i = 0; off < s.image->size(); off += kBlockBytes, ++i) {
        const size_t n = std::min(kBlockBytes, s.image->size() - off);
        const auto f = MakeBlockFrame(tag, static_cast<uint16_t>(i),
                                      std::span<const uint8_t>(*s.image).subspan(off, n));
        frames.insert(frames.end(), f.begin(), f.end());
      }
    }
    std::unique_ptr<platform::ClientSocket> peer;
    size_t sent = 0;
    listener.OnAccept = [&](std::unique_ptr<platform::ClientSocket> s) {
      peer = std::move(s);
      peer->OnRead = [&] {
        uint8_t buf[4096];
        while (peer->ReceiveBuf(buf, sizeof buf) > 0) {
        }
      };
      auto push = [&] {
        while (sent < frames.size()) {
          const int n = peer->SendBuf(frames.data() + sent, static_cast<int>(frames.size() - sent));
          if (n <= 0) break;
          sent += static_cast<size_t>(n);
        }
      };
      peer->OnWrite = push;
      push();
    };
    log.clear();
    MakeSession(listener.Port());
    EXPECT_TRUE(loop.RunUntil(until, 10000)) << Log();
    session.reset();
  }
};

TEST_F(SignedLevelsTest, AnHonestSignedLevelIsAppliedAndItsManifestIsNotWritten) {
  HonestRun(1);
  Tree want = v1;
  want["patch.dat"] = std::string("\x01\0\0\0", 4);
  Tree got = Installed();
  got.erase("temp.dat");  // the previous version of the patched file
  EXPECT_EQ(got, want);
  EXPECT_FALSE(Logged("not signed")) << Log();
}

// A level of many commands: the server paces them with its question, which the check lets
// through between the signed steps.
TEST_F(SignedLevelsTest, ALongSignedLevelIsPacedAndApplied) {
  Tree many = v1, renamed = v1;
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(1000 + i);
    many["file" + n + ".txt"] = "contents " + n;
    renamed["renamed" + n + ".txt"] = "contents " + n;
  }
  renamed["last.bin"] = Pseudorandom(5000, 3);
  WriteTree(tmp / "many", many);
  WriteTree(tmp / "renamed", renamed);
  fs::remove_all(tmp / "patches");
  Build("many", "renamed", &key);
  fs::remove_all(install);
  WriteTree(install, many);
  HonestRun(1);
  Tree got = Installed();
  got.erase("patch.dat");
  EXPECT_EQ(got, renamed);
}

// Each bent level is refused before anything of it is written; the next honest run completes
// it.
TEST_F(SignedLevelsTest, ABentLevelIsRefusedAndTheNextHonestRunCompletesIt) {
  const Steps honest = LevelSteps(1);
  ASSERT_GT(honest.size(), 6u);
  ASSERT_EQ(honest[2].text.rfind("@MakeFile ~level.sig ", 0), 0u);
  const std::vector<uint8_t> manifest = Manifest(1);
  std::string why;
  const auto m = updater::ReadLevelManifest(manifest, &why);
  ASSERT_TRUE(m) << why;

  struct Case {
    const char* what;
    std::function<Steps()> steps;
    const char* shown;
    bool installed_level_1 = false;
  };
  const std::vector<Case> cases = {
      {"a file image with one byte changed",
       [&] {
         Steps s = honest;
         for (size_t i = 3; i < s.size(); ++i) {
           if (!s[i].image) continue;
           auto bent = std::make_shared<std::vector<uint8_t>>(*s[i].image);
           (*bent)[bent->size() / 2] ^= 1;
           s[i].image = bent;
           break;
         }
         return s;
       },
       "a file is not the signed one"},
      {"a manifest with a false signature",
       [&] {
         std::vector<uint8_t> b = manifest;
         b.back() ^= 1;
         return WithManifest(honest, b);
       },
       "its signature is false"},
      {"a manifest signed by another key",
       [&] { return WithManifest(honest, formats::SignLevelManifest(*m, other_key)); },
       "signed by another key"},
      {"the level again over an installation at level 1", [&] { return honest; }, "is old", true},
      {"commands in another order",
       [&] {
         Steps s = honest;
         const PatchStep last_delete = s[s.size() - 2];
         EXPECT_EQ(last_delete.text, "@DeleteFile gone.txt");
         s.erase(s.end() - 2);
         s.insert(s.begin() + 3, last_delete);
         return s;
       },
       "a command is not the signed one"},
      {"one command more than the manifest has",
       [&] {
         Steps s = honest;
         s.insert(s.begin() + 3, PatchStep{"@DeleteFile data.txt", nullptr});
         return s;
       },
       "a command is not the signed one"},
      {"a manifest cut short",
       [&] {
         return WithManifest(honest, std::vector<uint8_t>(manifest.begin(), manifest.end() - 10));
       },
       "a damaged level signature"},
      {"a level without a manifest", [&] { return Steps(honest.begin() + 3, honest.end()); },
       "a level without a signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(install);
    WriteTree(install, v0);
    if (c.installed_level_1) WriteText(install / "patch.dat", std::string("\x01\0\0\0", 4));
    const Tree before = Installed();
    HostileRun(c.steps(), [&] { return session->LevelRefused(); });
    EXPECT_TRUE(Logged("Refused: ") && Logged(c.shown)) << Log();
    EXPECT_TRUE(Logged("patch refused: ")) << "the reason, for the log";
    EXPECT_EQ(Installed(), before) << "nothing of the level was written";
    if (c.installed_level_1) continue;
    HonestRun(1);
    Tree got = Installed();
    got.erase("temp.dat");
    got.erase("patch.dat");
    EXPECT_EQ(got, v1) << "the honest run completes the level";
  }
}

TEST_F(SignedLevelsTest, ALevelBentLateLeavesEveryFileOldOrNewAndRecordsNoLevel) {
  Steps s = LevelSteps(1);
  // The last file image bent: the files before it are written, this one is refused.
  for (size_t i = s.size(); i-- > 3;) {
    if (!s[i].image) continue;
    auto bent = std::make_shared<std::vector<uint8_t>>(*s[i].image);
    bent->back() ^= 1;
    s[i].image = bent;
    break;
  }
  HostileRun(s, [&] { return session->LevelRefused(); });
  const Tree got = Installed();
  EXPECT_FALSE(got.count("patch.dat")) << "no level recorded";
  for (const auto& [name, data] : got) {
    if (name == "temp.dat" || name == "~update.qcd") continue;
    const bool old_one = v0.count(name) && v0.at(name) == data;
    const bool new_one = v1.count(name) && v1.at(name) == data;
    EXPECT_TRUE(old_one || new_one) << name << " is neither old nor new";
  }
  HonestRun(1);
  Tree done = Installed();
  for (const char* n : {"temp.dat", "patch.dat", "~update.qcd"}) done.erase(n);
  EXPECT_EQ(done, v1);
}

TEST_F(SignedLevelsTest, WithoutAKeyLevelsApplyAsTheyComeAndOneLineSaysSo) {
  fs::remove(install / "patch.pub");
  HonestRun(1);
  EXPECT_TRUE(Logged("The patches are not signed")) << Log();
  EXPECT_FALSE(fs::exists(install / updater::kLevelManifestName)) << "the manifest is not a file";
  EXPECT_EQ(Installed().at("fresh.txt"), "brand new");
  // An unsigned level, likewise.
  fs::remove(tmp / "patches/1" / kLevelSignatureFile);
  fs::remove_all(install);
  WriteTree(install, v0);
  fs::remove(install / "patch.pub");
  HonestRun(1);
  EXPECT_EQ(Installed().at("fresh.txt"), "brand new");
}

TEST_F(SignedLevelsTest, APatchPubThatHoldsNoKeyTrustsNothing) {
  WriteText(install / "patch.pub", "ed25519 not-a-key\n");
  HostileRun(LevelSteps(1), [&] { return session->LevelRefused(); });
  EXPECT_TRUE(Logged("Refused: no trusted key in patch.pub")) << Log();
  EXPECT_FALSE(fs::exists(install / "fresh.txt"));
}

// A level signed by the old key brings the new key; the level after it is signed by the new
// key, and one signed by the old key no longer passes.
TEST_F(SignedLevelsTest, ASignedLevelRotatesTheKey) {
  Tree v2 = v1;
  v2["patch.pub"] = PublicText(other_key);
  Tree v3 = v2;
  v3["fresh.txt"] = "fresher";
  WriteTree(tmp / "v2", v2);
  WriteTree(tmp / "v3", v3);
  Build("v1", "v2", &key);
  Build("v2", "v3", &other_key);
  HonestRun(3);
  EXPECT_EQ(Installed().at("fresh.txt"), "fresher");
  EXPECT_EQ(Installed().at("patch.pub"), PublicText(other_key));

  // Level 3 signed by the old key instead: refused after the rotation.
  fs::remove_all(install);
  WriteTree(install, v0);
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(SignPatchLevel((tmp / "patches/3").string(), 3, key, "", &warnings, &error)) << error;
  HonestRun(2, /*refused=*/true);  // levels 1 and 2 apply, level 3 is refused
  EXPECT_TRUE(Logged("Refused: level 3: signed by another key")) << Log();
  EXPECT_EQ(Installed().at("fresh.txt"), "brand new");
}

// The server refuses a level whose commands were edited after signing; sign-level mends it.
TEST_F(SignedLevelsTest, ALevelEditedAfterSigningIsRefusedUntilSignedAgain) {
  WriteText(tmp / "patches/1/commands.txt",
            Read(tmp / "patches/1/commands.txt") + "say one more line\n");
  std::string error;
  EXPECT_FALSE(LoadPatchLevel((tmp / "patches/1").string(), 1, &error));
  EXPECT_NE(error.find("does not match"), std::string::npos) << error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(SignPatchLevel((tmp / "patches/1").string(), 1, key, "", &warnings, &error)) << error;
  auto level = LoadPatchLevel((tmp / "patches/1").string(), 1, &error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->signer, updater::Hex(formats::PublicHalf(key)));
  HonestRun(1);
  EXPECT_TRUE(Logged("one more line")) << Log();
}

// @WinExec under the key starts a program only when a signature vouches for its bytes.
TEST_F(SignedLevelsTest, WinExecRunsOnlyAProgramTheSignatureVouchesFor) {
  const fs::path ran = tmp / "ran.txt";
  // A program the installation holds already, and the level's NEW likewise.
  const auto fresh_install = [&] {
    fs::remove_all(install);
    WriteTree(install, v0);
    return ::test::MakeStandIn(install / "tool", ran).filename().string();
  };
  const std::string exe = fresh_install();
  fs::copy_file(install / exe, tmp / "v1" / exe);
  WriteText(tmp / "patches/1/commands.txt",
            Read(tmp / "patches/1/commands.txt") + "@WinExec " + exe + "\n");

  // Signed without the program's hash: refused.
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(SignPatchLevel((tmp / "patches/1").string(), 1, key, "", &warnings, &error)) << error;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("not signed"), std::string::npos);
  HonestRun(1);
  EXPECT_TRUE(Logged("Refused to run " + exe + ": not signed")) << Log();
  EXPECT_FALSE(WaitForFile(ran, 300));

  // Signed with the program as NEW holds it: it runs.
  fresh_install();
  warnings.clear();
  ASSERT_TRUE(SignPatchLevel((tmp / "patches/1").string(), 1, key, (tmp / "v1").string(), &warnings,
                             &error))
      << error;
  EXPECT_TRUE(warnings.empty());
  HonestRun(1);
  EXPECT_TRUE(WaitForFile(ran, 3000)) << Log();

  // The same signature, but the program changed since: refused.
  fs::remove(ran);
  fresh_install();
  WriteText(install / exe, "something else");
  HonestRun(1);
  EXPECT_TRUE(Logged("Refused to run " + exe + ": not signed")) << Log();
  EXPECT_FALSE(WaitForFile(ran, 300));
}

}  // namespace
}  // namespace devserver
