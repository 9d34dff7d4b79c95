// The system's requests that a server stop (Ctrl+C, SIGINT and SIGTERM; on Windows Ctrl+C,
// Ctrl+Break and the console's closing): each ends the event loop. One per program: the
// system's handlers are process-wide.
#pragma once

#include <memory>
#include <string>

#include "platform/event_loop.h"

namespace platform {

class StopSignals {
 public:
  explicit StopSignals(EventLoop& loop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // False when the handlers could not be installed.
  bool Ok() const { return ok_; }
  // The request that came ("SIGINT", "SIGTERM", "Ctrl+C", ...), empty while none.
  std::string Received() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ok_ = false;
};

}  // namespace platform
