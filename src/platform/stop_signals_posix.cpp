/*
 * Turns SIGINT and SIGTERM into an orderly end of the event loop: the handler stores the signal's
 * number and writes a byte to a pipe, which wakes the watch on the loop's side, and that calls
 * Quit. SIGPIPE is ignored, so a write to a closed connection fails with an error instead of
 * ending the process.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/stop_signals.h"

namespace platform {

namespace {

// The handler can only write to a pipe; the loop watches the pipe's other end.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signal = 0;

void OnSignal(int sig) {
  g_signal = sig;
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
}

}  // namespace

struct StopSignals::Impl {
  EventLoop& loop;
  EventLoop::WatchId watch = 0;
};

StopSignals::StopSignals(EventLoop& loop) : impl_(std::make_unique<Impl>(Impl{loop})) {
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  impl_->watch = loop.AddWatch(g_pipe[0], watch::kRead, [&loop](short) {
    char buf[16];
    // Empties the pipe, as a byte left in it would keep it readable; O_NONBLOCK is what ends this
    // loop.
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    loop.Quit();
  });
  ok_ = true;
}

StopSignals::~StopSignals() {
  if (impl_->watch) impl_->loop.RemoveWatch(impl_->watch);
}

std::string StopSignals::Received() const {
  switch (g_signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return {};
  }
}

}  // namespace platform
