// The calendar in the local time zone, one implementation per system.
#pragma once

#include <ctime>

namespace platform::sys {

std::tm LocalTime(std::time_t t);

}  // namespace platform::sys
