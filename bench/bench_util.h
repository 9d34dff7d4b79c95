// Measures how fast this machine copies a buffer with memcpy, in bytes a second, once per run,
// so every benchmark can report its speed as a ratio to a memcpy of the same bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace bench {

inline double MemcpyBytesPerSecond(size_t bytes) {
  std::vector<char> a(bytes, 1), b(bytes);
  using clock = std::chrono::steady_clock;
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    const auto start = clock::now();
    int reps = 0;
    do {
      std::memcpy(b.data(), a.data(), bytes);
      asm volatile("" : : "r"(b.data()) : "memory");
      ++reps;
    } while (clock::now() - start < std::chrono::milliseconds(40));
    const double secs = std::chrono::duration<double>(clock::now() - start).count();
    best = std::max(best, reps * static_cast<double>(bytes) / secs);
  }
  return best;
}

}  // namespace bench
