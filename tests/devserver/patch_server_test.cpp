/*
 * Runs a PatchServer against simulated updaters and raw sockets on one event loop, over loopback
 * connections. MakeHistory writes a three-level patch folder and keeps the trees a client starts
 * from and should end with. A test first writes the levels, then calls Start, which loads the
 * history and opens the port; an updater connects with its level, receives the later ones and is
 * told to close, and its folder is compared with the final tree. Other tests send bad bytes, wrong
 * answers or nothing, and read the log.
 */
#include "devserver/patch_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "devserver/patch_builder.h"
#include "devserver/patch_history.h"
#include "helpers.h"
#include "platform/clock.h"

namespace devserver {
namespace {

using namespace test;

// A patch history of three levels: two made by the builder from trees, one written by hand.
struct History {
  Tree v0, v1, v3;
};

// Both builds write into the same patches folder and make levels 1 and 2 there, so their order
// matters, and folder 3 is written by hand after them.
History MakeHistory(const fs::path& root) {
  History h;
  std::string words;
  for (int i = 0; i < 2000; ++i) words += "word number " + std::to_string(i) + "\r\n";
  h.v0 = {{"Client", Pseudorandom(150000, 1)},
          {"data/words.txt", words},
          {"data/old.map", std::string(5000, 'o')},
          {"readme.txt", "hello"},
          {"gone.txt", "bye"}};
  Tree v1 = h.v0;
  // Small changes in large files, so that deltas are worth sending: 26 bytes inserted in the word
  // list and ten replaced in Client. These are the two files the first report counts as patched.
  v1["data/words.txt"].insert(words.size() / 2, "a new line in the middle\r\n");
  v1["Client"].replace(70000, 10, "0123456789");
  v1["data/new.map"] = Pseudorandom(3000, 2);  // stored blocks: an image of several blocks
  Tree v2 = v1;
  v2["data/renamed.map"] = v2["data/old.map"];
  v2.erase("data/old.map");
  v2.erase("gone.txt");
  h.v1 = v1;

  WriteTree(root / "v0", h.v0);
  WriteTree(root / "v1", v1);
  WriteTree(root / "v2", v2);
  BuildReport report;
  std::string error;
  EXPECT_TRUE(BuildPatchLevel((root / "v0").string(), (root / "v1").string(),
                              (root / "patches").string(), &report, &error))
      << error;
  EXPECT_EQ(report.patched, 2);
  EXPECT_TRUE(BuildPatchLevel((root / "v1").string(), (root / "v2").string(),
                              (root / "patches").string(), &report, &error))
      << error;
  EXPECT_EQ(report.renamed, 1);
  EXPECT_EQ(report.deleted, 1);

  WriteText(root / "patches/3/commands.txt",
            "say Almost done\n"
            "@CopyFile readme.txt readme.bak\n"
            "@MoveFile readme.bak data\\readme.bak\n"
            "file notes.txt\n"
            "@DeleteFile data/new.map\n");
  WriteText(root / "patches/3/files/notes.txt", "notes of level 3");
  h.v3 = v2;
  h.v3["data/readme.bak"] = "hello";
  h.v3["notes.txt"] = "notes of level 3";
  h.v3.erase("data/new.map");
  return h;
}

struct PatchServerTest : ::testing::Test {
  // The order of the members matters: the loop needs the clock and the history needs the folder.
  // Destruction runs in reverse, so the server goes before the loop, log and history it was given.
  TempDir tmp;
  platform::SteadyClock clock;
  platform::EventLoop loop{clock};
  LogLines logs;
  PatchHistory history{(tmp / "patches").string()};
  std::unique_ptr<PatchServer> server;

  // The levels must be on disk before this call, since the history is loaded here. Port 0 lets the
  // system pick a free port, which the tests get from server->Port().
  void Start(PatchServer::Options options = {}) {
    std::string error;
    ASSERT_TRUE(history.Load(&error)) << error;
    server = std::make_unique<PatchServer>(loop, logs.log, history, options);
    ASSERT_TRUE(server->Start("127.0.0.1", 0, &error)) << error;
  }
  // Server and clients share this loop, so the server gets its turn while it runs. False means the
  // time ran out; given a predicate that stays false, it simply runs the loop for ms.
  bool RunUntil(const std::function<bool()>& pred, int ms = 10000) {
    return loop.RunUntil(pred, ms);
  }
  static Tree WithoutUpdaterFiles(Tree t) {
    t.erase("patch.dat");
    t.erase("temp.dat");
    return t;
  }
};

TEST_F(PatchServerTest, BringsAnInstallationFromLevel0ToLevel3) {
  const History h = MakeHistory(tmp.path());
  Start();
  WriteTree(tmp / "install", h.v0);
  TestUpdater updater(loop, tmp / "install");
  updater.Connect(server->Port(), 0);
  ASSERT_TRUE(RunUntil([&] { return updater.close_program; })) << logs.All();

  // front() is evaluated only when the check fails, so an empty list is not asked for its first
  // entry.
  EXPECT_TRUE(updater.failures.empty()) << updater.failures.front();
  EXPECT_EQ(WithoutUpdaterFiles(ReadTree(tmp / "install")), h.v3);
  EXPECT_EQ(ReadBytes(tmp / "install/patch.dat"), (std::vector<uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(updater.patch_count, 3);
  EXPECT_EQ(updater.statuses, (std::vector<std::string>{"Almost done"}));
  // Each level ends with its count, the session with @CloseProgram.
  std::vector<std::string> counts;
  for (const auto& t : updater.texts)
    if (t.rfind("@SetPatchCount", 0) == 0) counts.push_back(t);
  EXPECT_EQ(counts,
            (std::vector<std::string>{"@SetPatchCount 1", "@SetPatchCount 2", "@SetPatchCount 3"}));
  EXPECT_EQ(updater.texts.back(), "@CloseProgram");
  // The changed files came as delta patches, the new map as several blocks.
  EXPECT_EQ(std::count(updater.commands.begin(), updater.commands.end(), "@UpdateByQCD"), 2);
  // Four images are sent: two deltas and new.map in level 1, notes.txt in level 3. More than five
  // blocks therefore means that at least one image was split.
  EXPECT_GT(updater.blocks, 5u);
  // Never more outstanding than the updater's 8,191-byte ring holds.
  EXPECT_LE(updater.max_unanswered, 8191u);

  updater.Close();
  ASSERT_TRUE(RunUntil([&] { return server->ClientCount() == 0; }));
  EXPECT_TRUE(logs.Has("closed by the client; \"Morvane\" version 3, brought from level 0 to 3"))
      << logs.All();
}

TEST_F(PatchServerTest, EachClientGetsOnlyTheLevelsAfterItsOwn) {
  const History h = MakeHistory(tmp.path());
  Start();
  struct Case {
    int level;
    const Tree* start;
    std::vector<std::string> counts;
  };
  // A client at level 1 gets 2 and 3, one at 3 or beyond gets none, and a negative level is
  // treated as 0 and gets all three.
  const Case cases[] = {
      {1, &h.v1, {"@SetPatchCount 2", "@SetPatchCount 3"}},
      {3, &h.v3, {}},
      {7, &h.v3, {}},  // ahead of the server: nothing to do
      {-4, &h.v0, {"@SetPatchCount 1", "@SetPatchCount 2", "@SetPatchCount 3"}},
  };
  for (const auto& c : cases) {
    const fs::path dir = tmp / ("install" + std::to_string(c.level));
    WriteTree(dir, *c.start);
    TestUpdater updater(loop, dir);
    updater.Connect(server->Port(), c.level);
    ASSERT_TRUE(RunUntil([&] { return updater.close_program; })) << c.level;
    std::vector<std::string> counts;
    for (const auto& t : updater.texts)
      if (t.rfind("@SetPatchCount", 0) == 0) counts.push_back(t);
    EXPECT_EQ(counts, c.counts) << c.level;
    if (c.counts.empty()) {
      EXPECT_EQ(updater.texts, (std::vector<std::string>{"@CloseProgram"}));
    }
    EXPECT_EQ(WithoutUpdaterFiles(ReadTree(dir)), h.v3) << c.level;
    EXPECT_TRUE(updater.failures.empty()) << c.level;
  }
}

TEST_F(PatchServerTest, ManyCommandsArePacedToTheUpdatersRing) {
  std::string commands;
  Tree files;
  // A name ending in -499.txt makes a command of 50 characters, and all 500 come to 24,890
  // characters, about three times the ring of 8,191 bytes. Sent at once, they would overrun it.
  for (int i = 0; i < 500; ++i) {
    const std::string name = "a-rather-long-file-name-number-" + std::to_string(i) + ".txt";
    files[name] = "x";
    commands += "@DeleteFile " + name + "\n";
  }
  WriteText(tmp / "patches/1/commands.txt", commands);
  Start();
  WriteTree(tmp / "install", files);
  TestUpdater updater(loop, tmp / "install");
  updater.Connect(server->Port(), 0);
  ASSERT_TRUE(RunUntil([&] { return updater.close_program; })) << logs.All();
  EXPECT_TRUE(updater.failures.empty());
  // The length 4 is needed, since a string made from the literal alone would end at the first zero
  // byte.
  EXPECT_EQ(ReadTree(tmp / "install"), (Tree{{"patch.dat", std::string("\1\0\0\0", 4)}}));
  EXPECT_LE(updater.max_unanswered, 6144u);
  // The level holds no @FileExists, and may not carry one: the server puts these questions between
  // the deletions, and their answers show how far the updater has read.
  EXPECT_GT(std::count(updater.commands.begin(), updater.commands.end(), "@FileExists"), 2);
}

TEST_F(PatchServerTest, HostilePeersAreDroppedWithoutHarmToOthers) {
  const History h = MakeHistory(tmp.path());
  Start();
  const auto text = [](const std::string& t) { return MakeTextFrame(t); };
  auto many_refused = std::vector<uint8_t>();
  for (int i = 0; i < 20; ++i) {
    const auto f = text("Hello " + std::to_string(i));
    many_refused.insert(many_refused.end(), f.begin(), f.end());
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool vanish;  // we close after sending
    const char* log_part;
  };
  // A frame starts with a four-byte length, lowest byte first, counting the kind and what follows.
  // "GET " read that way is 0x20544547, or 542393671, and 01 10 is 4097, one over the limit. A
  // text has a two-byte count after its kind: 200 in a frame with room for one character, or 37 in
  // a frame of 40 of which only six bytes are sent.
  const Case cases[] = {
      {"garbage", Bytes("GET / HTTP/1.0\r\n\r\n"), false, "dropped: a frame of length 542393671"},
      {"length over 4,096", {0x01, 0x10, 0, 0, 1}, false, "dropped: a frame of length 4097"},
      {"a kind it does not know",
       {4, 0, 0, 0, 7, 1, 2, 3},
       false,
       "dropped: a frame of unknown kind 7"},
      {"a file block from the client", MakeBlockFrame(1, 0, {}), false, "unknown kind 2"},
      {"a text longer than its frame", {4, 0, 0, 0, 1, 200, 0, 'x'}, false, "200 characters"},
      {"vanishing mid-frame", {40, 0, 0, 0, 1, 37}, true, "left 6 bytes of an unfinished frame"},
      {"too many refused texts", many_refused, false, "dropped: more than 16 refused messages"},
  };
  for (const auto& c : cases) {
    // Cleared so that a line from an earlier case cannot satisfy this one. The check after the
    // loop reads the lines of the last case, so the refused texts must stay last in the table.
    logs.lines.clear();
    WriteTree(tmp / "install", h.v0);
    TestUpdater good(loop, tmp / "install");
    RawClient bad(loop);
    bad.Connect(server->Port(), c.bytes);
    good.Connect(server->Port(), 0);
    if (c.vanish) {
      ASSERT_TRUE(RunUntil([&] { return bad.connected; }));
      // Runs the loop for 50 ms so that the six bytes reach the server before the close.
      RunUntil([] { return false; }, 50);
      bad.socket.Close();
    } else {
      ASSERT_TRUE(RunUntil([&] { return bad.closed; })) << c.what;
      EXPECT_TRUE(bad.received.empty()) << c.what;
    }
    ASSERT_TRUE(RunUntil([&] { return good.close_program; })) << c.what;
    EXPECT_EQ(WithoutUpdaterFiles(ReadTree(tmp / "install")), h.v3) << c.what;
    good.Close();
    ASSERT_TRUE(RunUntil([&] { return server->ClientCount() == 0; })) << c.what;
    EXPECT_TRUE(logs.Has(c.log_part)) << c.what << "\n" << logs.All();
    fs::remove_all(tmp / "install");
  }
  // The refused texts were logged one by one.
  EXPECT_TRUE(logs.Has("refused \"Hello 0\": not a message of the patch exchange"));
}

TEST_F(PatchServerTest, WrongAcknowledgementsAreRefusedAndTheTransferWaits) {
  WriteText(tmp / "patches/1/commands.txt", "file big.bin\n");
  WriteText(tmp / "patches/1/files/big.bin", Pseudorandom(5000, 3));
  Start();
  fs::create_directories(tmp / "install");
  TestUpdater updater(loop, tmp / "install");
  updater.ack_blocks = false;
  updater.Connect(server->Port(), 0);
  // The image takes several blocks, and the next one is sent only after the one before is
  // acknowledged. With ack_blocks off the test answers by hand: an answer names the tag and then
  // the block, here 1 and 0.
  ASSERT_TRUE(RunUntil([&] { return updater.blocks == 1; }));
  updater.SendText("DownLoad 1 5");          // not the block that was sent
  updater.SendText("DownLoad 2 0");          // not its tag
  updater.SendText("FileExists patch.dat");  // no question was asked
  RunUntil([] { return false; }, 100);
  EXPECT_EQ(updater.blocks, 1u);
  EXPECT_TRUE(logs.Has("refused \"DownLoad 1 5\": expected \"DownLoad 1 0\"")) << logs.All();
  EXPECT_TRUE(logs.Has("refused \"FileExists patch.dat\": answers no question of ours"));
  updater.SendText("DownLoad 1 0");
  ASSERT_TRUE(RunUntil([&] { return updater.blocks == 2; }));
}

TEST_F(PatchServerTest, AStalledClientNeitherBlocksOthersNorStaysForever) {
  const History h = MakeHistory(tmp.path());
  PatchServer::Options options;
  // 400 ms keeps the test short. The log line gives whole seconds, hence its "silent for 0 s".
  options.limits.idle_ms = 400;
  Start(options);
  WriteTree(tmp / "stalled", h.v0);
  WriteTree(tmp / "install", h.v0);
  TestUpdater stalled(loop, tmp / "stalled");
  stalled.ack_blocks = false;
  stalled.Connect(server->Port(), 0);
  ASSERT_TRUE(RunUntil([&] { return stalled.blocks == 1; }));

  TestUpdater good(loop, tmp / "install");
  good.Connect(server->Port(), 0);
  ASSERT_TRUE(RunUntil([&] { return good.close_program; }));
  EXPECT_EQ(WithoutUpdaterFiles(ReadTree(tmp / "install")), h.v3);
  EXPECT_EQ(stalled.blocks, 1u);

  ASSERT_TRUE(RunUntil([&] { return stalled.disconnected; }, 5000));
  EXPECT_TRUE(
      logs.Has("silent for 0 s, closed; \"Morvane\" version 3, stopped on the way from "
               "level 0 to 3 with level 0 sent in full"))
      << logs.All();
}

}  // namespace
}  // namespace devserver
