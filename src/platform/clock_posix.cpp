/*
 * Converts a time to local calendar fields with localtime_r, which fills the caller's own struct.
 */
#include "platform/clock_sys.h"

namespace platform::sys {

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace platform::sys
