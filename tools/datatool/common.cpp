/*
 * Gives the verbs whole-file reads and writes that answer false on failure, and one way to print
 * an error and get exit code 1.
 */
#include <cstdio>
#include <fstream>
#include <iterator>

#include "verbs.h"

namespace datatool {

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Flushing first makes an error in the buffered bytes count in the result.
  return static_cast<bool>(out.flush());
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "datatool: %s\n", message.c_str());
  return 1;
}

}  // namespace datatool
