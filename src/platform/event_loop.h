// The one event loop: timers, socket readiness and window events, all on one thread.
//
// Timers fire in order of deadline, equal deadlines in the order they were armed. A repeating
// timer is re-armed at deadline + interval so it does not drift; a timer more than one interval
// late (the program was stalled) is re-armed from now instead of firing a burst.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"

namespace platform {

class ManualClock;
class Timer;

// What a descriptor watch waits for and what it reports, the same bits on every system.
namespace watch {
constexpr short kRead = 0x001;    // data (or a connection to accept) is waiting
constexpr short kWrite = 0x004;   // sending may go on; a connect has completed
constexpr short kError = 0x008;   // reported only
constexpr short kHangup = 0x010;  // reported only: the peer closed
}  // namespace watch

// Window and input events, pumped by the loop (the SDL back end, or nothing when headless).
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Handles every pending event without waiting.
  virtual void Pump() = 0;
  // A descriptor that turns readable when new events arrive, or -1.
  virtual int WakeFd() const { return -1; }
  // The longest the loop may sleep between two pumps; -1 for no limit.
  virtual int MaxSleepMs() const { return -1; }
};

class EventLoop {
 public:
  explicit EventLoop(Clock& clock);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Clock& clock() const { return clock_; }

  // Runs rounds until Quit().
  void Run();
  void Quit() { quit_ = true; }
  bool Quitting() const { return quit_; }

  // One round: runs posted calls and due timers, then waits at most max_wait_ms (less when a
  // timer falls due sooner on a real clock) for sockets and window events and dispatches them.
  void RunOnce(int max_wait_ms);

  // With a ManualClock: moves time forward by ms, firing every timer at its own deadline and
  // dispatching ready sockets (without waiting) between them.
  void Advance(int64_t ms);

  // Runs rounds until pred() holds or max_real_ms of real time have passed; returns pred().
  // For tests that wait on real sockets.
  bool RunUntil(const std::function<bool()>& pred, int max_real_ms = 2000);

  void SetEventSource(EventSource* source) { source_ = source; }

  // Runs fn at the start of the next round.
  void Post(std::function<void()> fn);

  // Descriptor watches (socket handles on Windows), for the socket classes; events are
  // watch:: bits.
  using WatchId = uint64_t;
  WatchId AddWatch(int fd, short events, std::function<void(short revents)> on_ready);
  void SetWatchEvents(WatchId id, short events);
  void RemoveWatch(WatchId id);

  // Milliseconds until the next enabled timer falls due (0 when one is due, -1 when none).
  int64_t MsToNextTimer() const;

 private:
  friend class Timer;
  struct TimerEntry {
    Timer* timer;
    int64_t deadline;
    uint64_t armed_seq;
    bool armed;
  };
  struct Watch {
    WatchId id;
    int fd;
    short events;
    std::function<void(short)> on_ready;
  };

  void Arm(Timer* t, int64_t deadline);
  void Disarm(Timer* t);
  void Unregister(Timer* t);
  bool FireOneDue();
  void FireDue();
  void RunPosted();
  void WaitAndDispatch(int timeout_ms);

  Clock& clock_;
  ManualClock* manual_;
  EventSource* source_ = nullptr;
  bool quit_ = false;
  uint64_t seq_ = 0;
  WatchId next_watch_ = 1;
  std::vector<TimerEntry> timers_;
  std::vector<Watch> watches_;
  std::vector<std::function<void()>> posted_;
};

// A repeating timer on the loop, like the window toolkit's: Interval in milliseconds, Enabled,
// and OnTimer. Enabling (or changing the interval while enabled) arms it at now + interval.
class Timer {
 public:
  explicit Timer(EventLoop& loop, int interval_ms = 1000);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);

  std::function<void()> OnTimer;

 private:
  friend class EventLoop;
  void Rearm();
  EventLoop& loop_;
  int interval_;
  bool enabled_ = false;
};

}  // namespace platform
