// Waiting with select(): unlike WSAPoll, it reports a connect that failed (in the exception
// set) on every Windows version, and it takes any number of sockets up to FD_SETSIZE.
#define FD_SETSIZE 1024
#include <winsock2.h>

#include "platform/event_loop.h"
#include "platform/poll_sys.h"

namespace platform::sys {

int Poll(std::vector<PollEntry>& entries, int timeout_ms) {
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  int watched = 0;
  for (const auto& e : entries) {
    if (watched == FD_SETSIZE) break;
    const SOCKET s = static_cast<SOCKET>(e.fd);
    if (e.events & watch::kRead) FD_SET(s, &readable);
    if (e.events & watch::kWrite) FD_SET(s, &writable);
    FD_SET(s, &failed);
    ++watched;
  }
  if (watched == 0) {
    // select() refuses empty sets: only sleep.
    Sleep(timeout_ms < 0 ? 100 : static_cast<DWORD>(timeout_ms));
    return 0;
  }
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  const int n = ::select(0, &readable, &writable, &failed, timeout_ms < 0 ? nullptr : &tv);
  if (n <= 0) return 0;
  int ready = 0;
  for (auto& e : entries) {
    const SOCKET s = static_cast<SOCKET>(e.fd);
    e.revents = 0;
    if (FD_ISSET(s, &readable)) e.revents |= watch::kRead;
    if (FD_ISSET(s, &writable)) e.revents |= watch::kWrite;
    if (FD_ISSET(s, &failed)) e.revents |= watch::kError;
    if (e.revents) ++ready;
  }
  return ready;
}

}  // namespace platform::sys
