// The patch server: takes an updater from the patch level it reports to the newest level of the
// patch history.
//
// The updater opens with "Version 3", "ClientString NAME" and "Patch N". For each level after N
// the server sends that level's steps in order: texts as they are, and files as compressed file
// images cut into 1,024-byte blocks, each block sent only once the updater has acknowledged the
// one before ("DownLoad TAG INDEX"). After each level comes "@SetPatchCount LEVEL", after the
// last "@CloseProgram"; the connection then stays open until the updater closes it.
//
// Pacing: the updater keeps what it has received but not yet handled in a ring of 8,191 bytes and
// throws away what does not fit, so the server never has more than `window` bytes out that the
// updater has not confirmed. A block's acknowledgement confirms everything before it; between
// blocks, when a run of texts would pass the window, the server asks "@FileExists patch.dat" and
// waits for the answer ("FileExists patch.dat" or "FileNotExists patch.dat").
//
// A peer that breaks the frame format (a length over 4,096 or of 0, a kind other than text, a
// text whose length disagrees with its frame) is dropped at once. Texts that are not part of the
// exchange are refused and logged; a peer with too many refused texts is dropped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devserver/patch_frames.h"
#include "devserver/patch_history.h"
#include "devserver/server_base.h"

namespace devserver {

class PatchServer : public ServerBase {
 public:
  struct Options {
    Limits limits{60000, 256};
    size_t window = 6144;  // unconfirmed bytes out, at most (less than the updater's 8,191)
    int max_refused = 16;  // refused texts before the peer is dropped
  };

  PatchServer(platform::EventLoop& loop, const Log& log, PatchHistory& history);
  PatchServer(platform::EventLoop& loop, const Log& log, PatchHistory& history, Options options);

 private:
  enum class Stage { kHello, kPatching, kDone };
  enum class Wait { kNothing, kBlock, kAnswer };

  struct PatchConnection : Connection {
    FrameReader reader{false};
    Stage stage = Stage::kHello;
    std::string version, client_string;
    int from_level = 0;
    int reached_level = 0;
    std::vector<std::shared_ptr<const PatchLevel>> plan;
    size_t level_i = 0, step_i = 0;
    int block_i = 0;
    Wait wait = Wait::kNothing;
    uint16_t tag = 0;
    size_t unconfirmed = 0;
    int refused = 0;
    int files_sent = 0;
    size_t bytes_sent = 0;
  };

  std::unique_ptr<Connection> NewConnection() override {
    return std::make_unique<PatchConnection>();
  }
  void Received(Connection& c, std::span<const uint8_t> bytes) override;
  std::string Summary(const Connection& c) const override;

  void HandleText(PatchConnection& c, const std::string& text);
  void Refuse(PatchConnection& c, const std::string& text, const std::string& why);
  void StartPatching(PatchConnection& c, int level);
  // Sends what may be sent now, up to the next wait.
  void Pump(PatchConnection& c);
  void SendFrame(PatchConnection& c, const std::vector<uint8_t>& frame);

  PatchHistory& history_;
  Options options_;
};

}  // namespace devserver
