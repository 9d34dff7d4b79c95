/*
 * Reads the steady clock for elapsed time and the system clock for dates: SteadyClock reports time
 * since its own construction, TicksOf turns a clock's milliseconds into 10 ms ticks, and both date
 * functions convert the current time through sys::LocalTime.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

#include "platform/clock_sys.h"

namespace platform {

namespace {
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SteadyClock::SteadyClock() : origin_ns_(SteadyNs()) {}

int64_t SteadyClock::NowMs() const { return (SteadyNs() - origin_ns_) / 1000000; }

int32_t TicksOf(const Clock& clock) {
  // Wraps like the 32-bit counter it stands for (after about 248 days).
  return static_cast<int32_t>(static_cast<uint32_t>(clock.NowMs() / 10));
}

DateTime LocalDateTime() {
  const std::tm tm = sys::LocalTime(std::time(nullptr));
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string LocalDateTimeText() {
  const std::tm tm = sys::LocalTime(std::time(nullptr));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}
}  // namespace platform
