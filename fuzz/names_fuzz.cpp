// File names from outside: a confined name never resolves outside the installation directory.
#include <cstdint>
#include <string>

#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  static platform::Files files("/nonexistent-morvane-root");
  auto host = files.Resolve(name);
  if (host) {
    if (host->rfind("/nonexistent-morvane-root/", 0) != 0) __builtin_trap();
    if (host->find("/../") != std::string::npos) __builtin_trap();
    if (host->size() >= 3 && host->compare(host->size() - 3, 3, "/..") == 0) __builtin_trap();
  }
  (void)platform::MatchesPattern(name, "*.q?n");
  return 0;
}
