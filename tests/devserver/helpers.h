// Helpers for the devserver tests: a temporary folder per test (the tests' shared one), file trees, and TestUpdater, a
// client of the patch protocol that carries out the server's commands in a folder with the
// project's own TQtcClass and TQcdClass.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "devserver/log.h"
#include "devserver/patch_frames.h"
#include "platform/event_loop.h"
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
  int patch_count = -1;                 // from "@SetPatchCount"
  std::vector<std::string> texts;       // every text received, in order
  std::vector<std::string> statuses;    // texts that are not commands
  std::vector<std::string> failures;    // commands that could not be carried out
  std::vector<std::string> commands;    // command words received, in order
  size_t blocks = 0;
  size_t max_unanswered = 0;            // most bytes received between two replies of ours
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

}  // namespace devserver::test
