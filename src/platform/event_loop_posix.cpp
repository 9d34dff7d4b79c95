/*
 * Waits on descriptors with poll(), copying the entries in and the reported bits back out by
 * index.
 */
#include <poll.h>

#include <cerrno>

#include "platform/event_loop.h"
#include "platform/poll_sys.h"

namespace platform::sys {

// The bits are passed to poll() untranslated, so they must be equal.
static_assert(watch::kRead == POLLIN && watch::kWrite == POLLOUT && watch::kError == POLLERR &&
              watch::kHangup == POLLHUP);

int Poll(std::vector<PollEntry>& entries, int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(entries.size());
  for (const auto& e : entries) fds.push_back({e.fd, e.events, 0});
  int n = ::poll(fds.data(), fds.size(), timeout_ms);
  if (n < 0 && errno != EINTR) n = 0;
  // A timeout, an interrupting signal and a failure all return 0 and leave revents untouched; the
  // loop then simply carries on with its round.
  if (n <= 0) return 0;
  for (size_t i = 0; i < entries.size(); ++i) entries[i].revents = fds[i].revents;
  return n;
}

}  // namespace platform::sys
