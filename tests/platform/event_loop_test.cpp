/*
 * Checks when and in what order an EventLoop runs timer handlers and posted calls. All but the
 * last test drive a ManualClock through Advance, so exact millisecond deadlines can be expected;
 * the last runs the loop on a SteadyClock until a handler quits it. Each timer is bound to its
 * loop at construction, then given a handler and enabled before time moves.
 */
#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {
namespace {

struct Recorder {
  std::vector<std::pair<std::string, int64_t>> fired;
};

TEST(EventLoopTest, TimersFireAtTheirDeadlinesInOrder) {
  ManualClock clock;
  EventLoop loop(clock);
  Recorder rec;
  Timer pump(loop, 10), frame(loop, 30), slow(loop, 30);
  pump.OnTimer = [&] { rec.fired.push_back({"pump", clock.NowMs()}); };
  frame.OnTimer = [&] { rec.fired.push_back({"frame", clock.NowMs()}); };
  slow.OnTimer = [&] { rec.fired.push_back({"slow", clock.NowMs()}); };
  pump.SetEnabled(true);
  frame.SetEnabled(true);
  slow.SetEnabled(true);  // same deadline as frame, armed later: fires after it

  loop.Advance(60);
  // At 30 all three are due: frame and slow were armed at 0, pump was re-armed at 20, so
  // frame and slow come first.
  const std::vector<std::pair<std::string, int64_t>> want = {
      {"pump", 10}, {"pump", 20}, {"frame", 30}, {"slow", 30}, {"pump", 30},
      {"pump", 40}, {"pump", 50}, {"frame", 60}, {"slow", 60}, {"pump", 60}};
  EXPECT_EQ(rec.fired, want);
}

TEST(EventLoopTest, DisablingInsideTheHandlerStopsTheTimer) {
  ManualClock clock;
  EventLoop loop(clock);
  Timer t(loop, 100);
  int n = 0;
  t.OnTimer = [&] {
    // The second call comes at 200 ms; the other 800 ms of the advance must add none.
    if (++n == 2) t.SetEnabled(false);
  };
  t.SetEnabled(true);
  loop.Advance(1000);
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(t.Enabled());
  t.SetEnabled(true);  // re-enabled: counts from now
  // Enabled again at 1000, the timer is due at 1100: 1099 is too early, 1100 itself counts.
  loop.Advance(99);
  EXPECT_EQ(n, 2);
  loop.Advance(1);
  EXPECT_EQ(n, 3);
}

TEST(EventLoopTest, IntervalChangeRearmsFromNowAndZeroIntervalNeverFires) {
  ManualClock clock;
  EventLoop loop(clock);
  Timer t(loop, 500);
  std::vector<int64_t> at;
  t.OnTimer = [&] { at.push_back(clock.NowMs()); };
  t.SetEnabled(true);
  loop.Advance(300);
  // At 300 the pending deadline of 500 is replaced by 300 + 100.
  t.SetInterval(100);  // next at 400
  loop.Advance(250);
  EXPECT_EQ(at, (std::vector<int64_t>{400, 500}));
  // The timer is still enabled here, so the zero interval alone must keep it quiet.
  t.SetInterval(0);
  loop.Advance(1000);
  EXPECT_EQ(at.size(), 2u);
}

TEST(EventLoopTest, TimerDestroyedByAnotherHandlerDoesNotFire) {
  ManualClock clock;
  EventLoop loop(clock);
  auto victim = std::make_unique<Timer>(loop, 20);
  Timer killer(loop, 10);
  int victim_calls = 0;
  victim->OnTimer = [&] { ++victim_calls; };
  // Runs at 10, before the victim's deadline of 20; later calls reset an already empty pointer.
  killer.OnTimer = [&] { victim.reset(); };
  victim->SetEnabled(true);
  killer.SetEnabled(true);
  loop.Advance(100);
  EXPECT_EQ(victim_calls, 0);
}

TEST(EventLoopTest, PostedCallsRunOnTheNextRoundAndTickCounterFollowsTheClock) {
  ManualClock clock;
  EventLoop loop(clock);
  std::vector<int> order;
  loop.Post([&] {
    order.push_back(1);
    // Posted while the loop is running calls, it goes behind 2, and the single RunOnce below still
    // reaches it.
    loop.Post([&] { order.push_back(3); });
  });
  loop.Post([&] { order.push_back(2); });
  loop.RunOnce(0);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

  EXPECT_EQ(TicksOf(clock), 0);
  loop.Advance(129);
  EXPECT_EQ(TicksOf(clock), 12);  // one tick is 10 ms
}

TEST(EventLoopTest, RealClockLoopSleepsUntilTheTimerAndQuits) {
  SteadyClock clock;
  EventLoop loop(clock);
  Timer t(loop, 20);
  int n = 0;
  t.OnTimer = [&] {
    if (++n == 3) loop.Quit();
  };
  t.SetEnabled(true);
  loop.Run();
  EXPECT_EQ(n, 3);
  // Three intervals of 20 ms; a real sleep may overrun, so only the lower bound is checked.
  EXPECT_GE(clock.NowMs(), 60);
}

}  // namespace
}  // namespace platform
