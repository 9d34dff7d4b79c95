// Arbitrary frames and commands from a patch server, handled by the updater's session in a
// scratch installation: nothing crashes, nothing reads outside a buffer, and no file outside
// the scratch directory is touched (the session only works through its confined directory).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "updater/patch_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path root = [] {
    fs::path p = fs::temp_directory_path() / ("morvane-fuzz-updater-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    });
    return true;
  }();
  (void)cleanup;
  static platform::ManualClock clock;
  static platform::EventLoop loop(clock);
  static std::unique_ptr<updater::TPatchSession> session = [] {
    updater::TPatchSession::Options o;
    o.install_dir = root.string();
    o.program_dir = root.string();
    return std::make_unique<updater::TPatchSession>(loop, o);
  }();
  std::ofstream(root / "a.txt") << "a file to work on";

  // The input is a run of frames, each cut by its own uint32 length as the session does.
  size_t pos = 0;
  while (pos + 4 <= size) {
    const uint32_t l = data[pos] | (data[pos + 1] << 8) | (data[pos + 2] << 16) |
                       (static_cast<uint32_t>(data[pos + 3]) << 24);
    const size_t take = l > size - pos - 4 ? size - pos : l + 4;
    session->HandleMessage(std::span<const uint8_t>(data + pos, take));
    pos += take;
  }
  session->ExecuteCommand(std::string(reinterpret_cast<const char*>(data), size));
  loop.Advance(20);
  return 0;
}
