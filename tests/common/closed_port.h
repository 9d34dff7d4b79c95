// A loopback port on which nothing listens: the system hands out a free port, which is closed
// again at once. For tests that need a connection refused, in place of a fixed port number
// that some program on the machine might use.
#pragma once

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/socket.h"

namespace test {

inline int ClosedPort() {
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::ListenSocket s(loop);
  EXPECT_TRUE(s.Listen("127.0.0.1", 0)) << s.LastError();
  const int port = s.Port();
  s.Close();
  return port;
}

}  // namespace test
