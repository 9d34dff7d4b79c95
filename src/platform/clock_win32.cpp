/*
 * Converts a time to local calendar fields with localtime_s, which takes the result first.
 */
#include "platform/clock_sys.h"

namespace platform::sys {

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_s(&tm, &t);
  return tm;
}

}  // namespace platform::sys
