// The console's control handler runs on a thread of its own: it only records the request,
// and a timer on the loop's thread sees it within a tenth of a second.
#include <windows.h>

#include <atomic>

#include "platform/stop_signals.h"

namespace platform {

namespace {

std::atomic<DWORD> g_request{~DWORD{0}};

BOOL WINAPI OnControl(DWORD type) {
  g_request = type;
  // The console's closing ends the process when the handler returns: give the loop time
  // to store what it must.
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
    Sleep(3000);
  return TRUE;
}

}  // namespace

struct StopSignals::Impl {
  explicit Impl(EventLoop& loop) : timer(loop, 100) {}
  Timer timer;
};

StopSignals::StopSignals(EventLoop& loop) : impl_(std::make_unique<Impl>(loop)) {
  if (!SetConsoleCtrlHandler(OnControl, TRUE)) return;
  impl_->timer.OnTimer = [&loop] {
    if (g_request != ~DWORD{0}) loop.Quit();
  };
  impl_->timer.SetEnabled(true);
  ok_ = true;
}

StopSignals::~StopSignals() { SetConsoleCtrlHandler(OnControl, FALSE); }

std::string StopSignals::Received() const {
  switch (g_request.load()) {
    case CTRL_C_EVENT:
      return "Ctrl+C";
    case CTRL_BREAK_EVENT:
      return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
      return "console closed";
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return "system shutting down";
    default:
      return {};
  }
}

}  // namespace platform
