/*
 * Drives timers, posted calls, descriptor watches and an event source from one thread. A round
 * runs posted calls and due timers, waits in sys::Poll, calls back the ready watches, pumps the
 * source, then runs posted calls and timers once more. Timer objects hold only their settings; the
 * deadlines live in the loop's timers_ entries, which Timer::Rearm arms or disarms. With a
 * ManualClock, deadlines do not shorten the wait, and Advance steps time from one deadline to the
 * next.
 */
#include "platform/event_loop.h"

#include <algorithm>

#include "platform/poll_sys.h"

namespace platform {

// manual_ is null for any other clock; RunOnce, Advance and RunUntil choose their behaviour by it.
EventLoop::EventLoop(Clock& clock) : clock_(clock), manual_(dynamic_cast<ManualClock*>(&clock)) {}

EventLoop::~EventLoop() {
  // Timers that outlive the loop must not call back into it.
  for (auto& e : timers_) e.timer->enabled_ = false;
}

void EventLoop::Run() {
  while (!quit_) RunOnce(-1);
}

void EventLoop::Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void EventLoop::RunPosted() {
  // Calls posted by these calls wait for the next round.
  std::vector<std::function<void()>> now;
  // Swapped out first because a call may Post, which would otherwise grow the vector being
  // iterated.
  now.swap(posted_);
  for (auto& fn : now) fn();
}

void EventLoop::Arm(Timer* t, int64_t deadline) {
  for (auto& e : timers_) {
    if (e.timer == t) {
      e.deadline = deadline;
      // A fresh number puts a re-armed timer behind others that share its deadline.
      e.armed_seq = seq_++;
      e.armed = true;
      return;
    }
  }
  timers_.push_back({t, deadline, seq_++, true});
}

void EventLoop::Disarm(Timer* t) {
  for (auto& e : timers_)
    if (e.timer == t) e.armed = false;
}

void EventLoop::Unregister(Timer* t) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [t](const TimerEntry& e) { return e.timer == t; }),
                timers_.end());
}

int64_t EventLoop::MsToNextTimer() const {
  int64_t best = -1;
  const int64_t now = clock_.NowMs();
  for (const auto& e : timers_) {
    if (!e.armed) continue;
    // An overdue timer counts as 0, which leaves -1 free to mean that none is armed.
    const int64_t d = std::max<int64_t>(0, e.deadline - now);
    if (best < 0 || d < best) best = d;
  }
  return best;
}

bool EventLoop::FireOneDue() {
  const int64_t now = clock_.NowMs();
  TimerEntry* due = nullptr;
  for (auto& e : timers_) {
    if (!e.armed || e.deadline > now) continue;
    if (!due || e.deadline < due->deadline ||
        (e.deadline == due->deadline && e.armed_seq < due->armed_seq))
      due = &e;
  }
  if (!due) return false;
  // Copied out because the handler may create or destroy timers and so move the entries; due is
  // not used after the call.
  Timer* t = due->timer;
  int64_t next = due->deadline + t->interval_;
  // With a 100 ms interval and a deadline of 1000, firing at 1050 gives 1100, which keeps the
  // rhythm. Firing at 1250 would also give 1100, but that is not later than 1150, so the next
  // deadline becomes 1350.
  if (next <= now - t->interval_) next = now + t->interval_;
  due->deadline = next;
  due->armed_seq = seq_++;
  // Re-armed before the call, so the handler may disable or re-time its own timer.
  if (t->OnTimer) t->OnTimer();
  return true;
}

void EventLoop::FireDue() {
  // Bounded, so a handler that keeps re-arming at 0 ms cannot starve the sockets.
  for (int i = 0; i < 1000 && FireOneDue(); ++i) {
  }
}

EventLoop::WatchId EventLoop::AddWatch(int fd, short events, std::function<void(short)> on_ready) {
  WatchId id = next_watch_++;
  watches_.push_back({id, fd, events, std::move(on_ready)});
  return id;
}

void EventLoop::SetWatchEvents(WatchId id, short events) {
  for (auto& w : watches_)
    if (w.id == id) w.events = events;
}

void EventLoop::RemoveWatch(WatchId id) {
  watches_.erase(
      std::remove_if(watches_.begin(), watches_.end(), [id](const Watch& w) { return w.id == id; }),
      watches_.end());
}

void EventLoop::WaitAndDispatch(int timeout_ms) {
  std::vector<sys::PollEntry> fds;
  std::vector<WatchId> ids;
  fds.reserve(watches_.size() + 1);
  for (const auto& w : watches_) {
    fds.push_back({w.fd, w.events, 0});
    ids.push_back(w.id);
  }
  const int wake = source_ ? source_->WakeFd() : -1;
  // Goes last, after the watches, so fds[i] and ids[i] still match. It has no callback: it only
  // ends the wait, and Pump follows in any case.
  if (wake >= 0) fds.push_back({wake, watch::kRead, 0});
  if (source_) {
    const int cap = source_->MaxSleepMs();
    // A negative timeout means no limit, so the source's cap replaces it as well as any longer
    // wait.
    if (cap >= 0 && (timeout_ms < 0 || timeout_ms > cap)) timeout_ms = cap;
  }
  if (sys::Poll(fds, timeout_ms) > 0) {
    for (size_t i = 0; i < ids.size(); ++i) {
      if (!fds[i].revents) continue;
      // The watch may have gone during an earlier callback of this round.
      auto it = std::find_if(watches_.begin(), watches_.end(),
                             [&](const Watch& w) { return w.id == ids[i]; });
      if (it == watches_.end()) continue;
      auto cb = it->on_ready;  // a copy: the callback may remove its own watch
      cb(fds[i].revents);
    }
  }
  if (source_) source_->Pump();
}

void EventLoop::RunOnce(int max_wait_ms) {
  RunPosted();
  FireDue();
  if (quit_) return;
  int timeout = max_wait_ms;
  // Calls posted during this round's first half must not sit through a wait, so the poll only
  // checks. A manual clock stands still while waiting, so its deadlines say nothing about how long
  // to sleep.
  if (!posted_.empty()) {
    timeout = 0;
  } else if (!manual_) {
    const int64_t next = MsToNextTimer();
    if (next >= 0 && (timeout < 0 || next < timeout)) timeout = static_cast<int>(next);
  }
  WaitAndDispatch(timeout);
  RunPosted();
  FireDue();
}

void EventLoop::Advance(int64_t ms) {
  if (!manual_) return;
  const int64_t target = manual_->NowMs() + std::max<int64_t>(0, ms);
  for (;;) {
    RunPosted();
    FireDue();
    WaitAndDispatch(0);
    if (quit_) break;
    const int64_t next = MsToNextTimer();
    // Stops once no armed timer falls within the span. Advance(250) from 0 with a 100 ms timer
    // enabled at 0 stops at 100 and 200, then moves on to 250.
    if (next < 0 || manual_->NowMs() + next > target) break;
    manual_->Set(manual_->NowMs() + next);
  }
  manual_->Set(target);
  RunPosted();
  FireDue();
}

bool EventLoop::RunUntil(const std::function<bool()>& pred, int max_real_ms) {
  SteadyClock real;
  while (!pred()) {
    if (real.NowMs() >= max_real_ms) return pred();
    // The limit is measured on a separate steady clock, because a manual loop clock would never
    // reach it. Short waits let pred be tested again soon.
    RunOnce(manual_ ? 5 : std::min<int64_t>(10, max_real_ms - real.NowMs()));
  }
  return true;
}

Timer::Timer(EventLoop& loop, int interval_ms) : loop_(loop), interval_(interval_ms) {}

Timer::~Timer() { loop_.Unregister(this); }

void Timer::Rearm() {
  // An interval of 0 or less disarms the timer even while it stays enabled; a later positive
  // interval arms it again.
  if (enabled_ && interval_ > 0)
    loop_.Arm(this, loop_.clock().NowMs() + interval_);
  else
    loop_.Disarm(this);
}

void Timer::SetInterval(int ms) {
  // Setting the same value returns early, so it does not restart the running countdown.
  if (ms == interval_) return;
  interval_ = ms;
  Rearm();
}

void Timer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Rearm();
}

}  // namespace platform
