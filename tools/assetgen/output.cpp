/*
 * Maps Windows-style names to paths under the root, writes each file whole and tallies the
 * successes; one failure clears ok_ for good, though later writes still run.
 */
#include "output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace assetgen {

bool Output::Write(const std::string& win_name, const std::vector<uint8_t>& bytes) {
  std::string rel = win_name;
  if (rel.rfind(".\\", 0) == 0) rel.erase(0, 2);
  for (char& c : rel)
    if (c == '\\') c = '/';
  const std::filesystem::path path = std::filesystem::path(root_) / rel;
  std::error_code ec;
  // The error code is dropped because a missing folder makes the stream fail below.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so the check also catches late write errors.
  out.close();
  if (!out) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
    ok_ = false;
    return false;
  }
  written_.push_back(win_name);
  bytes_ += bytes.size();
  return true;
}

bool Output::WriteText(const std::string& win_name, const std::string& text) {
  return Write(win_name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace assetgen
