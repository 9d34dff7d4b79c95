// Helpers for the devserver tests: a temporary folder per test (the tests' shared one), file trees,
// and TestUpdater, a client of the patch protocol that carries out the server's commands in a
// folder with the project's own TQtcClass and TQcdClass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/temp_dir.h"
#include "devserver/character_store.h"
#include "devserver/game_world.h"
#include "devserver/log.h"
#include "devserver/patch_frames.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/safe_dir.h"
#include "platform/socket.h"

namespace devserver::test {

namespace fs = std::filesystem;

using Tree = std::map<std::string, std::string>;  // "/"-separated name -> contents

// A fresh folder of its own, named after the running test, removed at the end.
using TempDir = ::test::TempDir;

void WriteTree(const fs::path& root, const Tree& tree);
Tree ReadTree(const fs::path& root);
void WriteText(const fs::path& file, const std::string& text);
std::vector<uint8_t> ReadBytes(const fs::path& file);
std::string Pseudorandom(size_t n, uint32_t seed);
// The sample installation's maps (South and North), as assetgen draws them, written into dir.
void WriteSampleMaps(const fs::path& dir);
// The head of the sample installation's world list: its maps, named places, item and magic
// names and figure sets, and nobody in the world yet, for a test to add its own lines to.
std::string SampleWorldHead();

// Collects log lines.
struct LogLines {
  std::vector<std::string> lines;
  Log log{[this](const std::string& l) { lines.push_back(l); }};
  bool Has(const std::string& part) const;
  std::string All() const;
};

// A plain connection that sends what it is given and keeps what comes back.
struct RawClient {
  explicit RawClient(platform::EventLoop& loop);
  void Connect(int port, std::vector<uint8_t> first_bytes);
  platform::ClientSocket socket;
  std::vector<uint8_t> to_send;
  std::string received;
  bool connected = false;
  bool closed = false;
};

std::vector<uint8_t> Bytes(const std::string& s);

class TestUpdater {
 public:
  TestUpdater(platform::EventLoop& loop, const fs::path& dir);

  // Connects; on connect sends "Version 3", "ClientString Morvane" and "Patch LEVEL".
  void Connect(int port, int level);
  void SendText(const std::string& text);
  void SendRaw(const std::vector<uint8_t>& bytes);
  void Close() { socket_.Close(); }

  // A stalled updater stops acknowledging file blocks.
  bool ack_blocks = true;

  bool connected = false;
  bool disconnected = false;
  bool close_program = false;
  int patch_count = -1;               // from "@SetPatchCount"
  std::vector<std::string> texts;     // every text received, in order
  std::vector<std::string> statuses;  // texts that are not commands
  std::vector<std::string> failures;  // commands that could not be carried out
  std::vector<std::string> commands;  // command words received, in order
  size_t blocks = 0;
  size_t max_unanswered = 0;  // most bytes received between two replies of ours
  std::string frame_error;

 private:
  void OnRead();
  void Handle(const Frame& f);
  void Execute(const std::string& text);
  void Flush();

  platform::ClientSocket socket_;
  platform::SafeDir dir_;
  FrameReader reader_{true};
  std::vector<uint8_t> file_buffer_;
  std::vector<uint8_t> out_;
  size_t unanswered_ = 0;
  int start_level_ = 0;
};

// ---- the game world's tests ---------------------------------------------------------------

// What the world sends one player, kept in order; Mark starts a new look.
struct Recorder : Viewer {
  std::vector<std::vector<uint8_t>> records;
  size_t mark = 0;  // the records before it were looked at already
  void Deliver(std::vector<uint8_t> r) override { records.push_back(std::move(r)); }
  void Mark() { mark = records.size(); }
  // The records of these codes from `from` on, decoded as M.
  template <class M>
  std::vector<M> From(size_t from, std::initializer_list<uint8_t> codes) const {
    std::vector<M> out;
    for (size_t i = from; i < records.size(); ++i)
      for (uint8_t code : codes)
        if (records[i].size() > 2 && records[i][2] == code)
          out.push_back(net::ReadMessage<M>(records[i]));
    return out;
  }
  // The records of one code since the mark.
  template <class M>
  std::vector<M> Since(uint8_t code) const {
    return From<M>(mark, {code});
  }
  // The codes of what came since the mark.
  std::vector<int> Codes() const;
  // How many records came since the mark.
  size_t Count() const { return records.size() - mark; }
  // The world's own chat lines (its system colour) since the mark: each, the last, all.
  std::vector<std::string> Lines() const;
  std::string LastLine() const;
  std::string AllLines() const;
};

// The colour of the world's own chat lines.
inline constexpr uint16_t kSystemColour = 0x7FE0;

// The picture number the sample installation gives an item (UTF-8 name).
uint16_t SamplePicture(const std::string& utf8);

// slot -> (name, count), for comparing what a character carries.
using Things = std::map<int, std::pair<std::string, uint32_t>>;
Things Of(const CharacterRecord& r);

// The sample installation's files that the world reads (maps, recipes, names, help pages, the
// whole world list), written once for the test program.
const fs::path& SampleWorldFiles();
// The sample's whole world list.
std::string SampleWorldList();

// A game world of the test's own on the sample installation's files.
struct WorldTest : ::testing::Test {
  TempDir dir;
  LogLines logs;
  std::unique_ptr<platform::Files> files;
  std::unique_ptr<GameWorld> world;
  int64_t now = 1000;

  // Makes the world (again, in a fresh folder): the sample's files with `world_list` as its
  // World.txt. Fails the test when the world does not load.
  void MakeWorld(const std::string& world_list, GameWorld::Options options);
  std::string Send(uint32_t id, const auto& message) {
    return world->Handle(id, net::WriteMessage(message), now);
  }
  // A drag and drop of the player's, between windows and slots (or onto a figure).
  std::string Drag(uint32_t id, int from, int to, int source_slot, int destination_slot,
                   uint32_t destination_id = 0);
  Things Carried(uint32_t id) const { return Of(world->Snapshot(id)); }

 private:
  int worlds_ = 0;
};

}  // namespace devserver::test
