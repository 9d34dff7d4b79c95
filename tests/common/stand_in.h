// Puts the stand-in program (tests/stand_in) at `program` (with ".exe" on Windows), recording
// its arguments to `args_file` ("a|b|") and its working directory to `pwd_file` when it runs;
// it starts `then` (a program it leaves running) and, before it ends, waits for the file
// `wait_for` when these are given. Returns the program's path.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace test {

inline std::filesystem::path MakeStandIn(const std::filesystem::path& program,
                                         const std::filesystem::path& args_file,
                                         const std::filesystem::path& pwd_file = {},
                                         const std::filesystem::path& then = {},
                                         const std::filesystem::path& wait_for = {}) {
  namespace fs = std::filesystem;
  fs::path target = program;
#ifdef _WIN32
  target += ".exe";
#endif
  fs::copy_file(STAND_IN_PATH, target, fs::copy_options::overwrite_existing);
  fs::path record = program;
  record += ".record";
  std::ofstream(record, std::ios::binary) << args_file.string() << "\n"
                                          << pwd_file.string() << "\n"
                                          << then.string() << "\n"
                                          << wait_for.string() << "\n";
  return target;
}

}  // namespace test
