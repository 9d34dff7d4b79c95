// Settings for tests and headless runs, taken from the environment:
//   MORVANE_FRAMES=N      end the program after N presented frames
//   MORVANE_DUMP=FILE.png write the last presented frame as a PNG when the program ends; "%p"
//                         in it stands for the program's name
#pragma once

#include <cstdint>
#include <string>

namespace shell {

struct RunOptions {
  int64_t max_frames = 0;  // 0: no limit
  std::string dump_path;

  static RunOptions FromEnvironment();
};

}  // namespace shell
