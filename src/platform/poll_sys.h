// Waiting for descriptors, one implementation per system.
#pragma once

#include <vector>

namespace platform::sys {

struct PollEntry {
  int fd;
  short events;   // watch:: bits
  short revents;  // watch:: bits
};

// Waits at most timeout_ms (-1: no limit) until one of the entries is ready and fills in their
// revents; returns how many are ready (0 on timeout or when interrupted). With no entries it
// only sleeps.
int Poll(std::vector<PollEntry>& entries, int timeout_ms);

}  // namespace platform::sys
