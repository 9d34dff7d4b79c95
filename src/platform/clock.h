// Monotonic time in milliseconds, and the 10 ms tick counter derived from it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the clock was made; never goes backwards.
  virtual int64_t NowMs() const = 0;
};

// The real clock: std::chrono::steady_clock.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  int64_t NowMs() const override;

 private:
  int64_t origin_ns_;
};

// A clock that only moves when told to; tests drive whole programs with it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t start_ms = 0) : now_(start_ms) {}
  int64_t NowMs() const override { return now_; }
  void Advance(int64_t ms) { now_ += ms > 0 ? ms : 0; }
  void Set(int64_t ms) {
    if (ms > now_) now_ = ms;
  }

 private:
  int64_t now_;
};

// The tick counter: a signed 32-bit count of 10 ms periods of the clock.
int32_t TicksOf(const Clock& clock);

}  // namespace platform

namespace platform {
// The local date and time as "YYYY-MM-DD HH:MM:SS", for log lines.
std::string LocalDateTimeText();
struct DateTime {
  int year, month, day, hour, minute, second;
};
DateTime LocalDateTime();
}  // namespace platform
