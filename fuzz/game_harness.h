// The client for the fuzz targets: a headless client on the sample installation, on a
// ManualClock, a HeadlessDisplay and NullAudio, whose connection replays (nothing leaves the
// process: what the input says the server sent is handed to the client directly). Made once
// per process, before the fuzzing starts; each input then runs on a copy of it
// (isolated_run.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/client.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "server_records.h"

namespace graphics {
class TA2Image;
}

namespace fuzz {

// The sample installation in a temporary folder of this process, made on the first call and
// removed when the process ends. Captures and the chat log cannot write there: a long run
// would fill the disk.
const std::string& FuzzInstallation();

// A 64-bit digest of a frame's pixels.
uint64_t FrameDigest(const graphics::TA2Image& frame);

class HeadlessGame {
 public:
  HeadlessGame();
  ~HeadlessGame();

  // The player's character on the village's start cell, and two figures beside it (one a
  // monster): what the server sends at a map entry.
  void EnterWorld();
  // Time moves on by ms; the frame loop runs. Traps when no frame was shown though the game
  // runs (the frames stopped).
  void Advance(int ms);
  // The program is held up for ms: the clock jumps, then one round of the loop runs (each
  // timer due fires once). The same check of the frames.
  void Stall(int ms);
  // A server record as the connection hands it over, through the log-on window's handler
  // (which passes the game's messages on to the dispatcher).
  void Receive(const std::vector<uint8_t>& record);
  // The same, straight to the game's dispatcher.
  void Dispatch(const std::vector<uint8_t>& record);

  // What the records made from the input lean to: the figures and the player's cell.
  RecordHints Hints() const;
  // The digests of the frames shown so far, while kept.
  void KeepDigests(bool on) { keep_digests_ = on; }
  const std::vector<uint64_t>& Digests() const { return digests_; }
  int64_t Frames() const { return frames_; }

  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::Input input;
  platform::HeadlessDisplay display{640, 480};
  platform::NullAudio audio{clock};
  platform::Files files;
  platform::FontRenderer fonts;
  std::unique_ptr<game::TClient> client;

  static constexpr uint32_t kPlayer = 1000001, kFigure = 500001, kMonster = 500002;

 private:
  // Traps when time moved on by a frame or more (ms) and no frame came since `before`.
  void CheckFramesCame(int64_t before, int ms) const;

  bool keep_digests_ = false;
  std::vector<uint64_t> digests_;
  int64_t frames_ = 0;
};

}  // namespace fuzz
