/*
 * Converts between cell offsets, headings and the eight directions on a screen whose y grows
 * downwards. Angles come from atan2 and are snapped to a sector or rounded to whole degrees. The
 * functions keep no state beyond two constant step tables.
 */
#include "world/geometry.h"

#include <cmath>
#include <numbers>

namespace world {

namespace {
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
}  // namespace

void StepCell(int direction, int& x, int& y) {
  if (direction < 0 || direction > 7) return;
  x += kStepX[direction];
  y += kStepY[direction];
}

int CellDirection(int x1, int y1, int x2, int y2) {
  const int dx = static_cast<int>(static_cast<uint16_t>(x2)) - static_cast<uint16_t>(x1);
  const int dy = static_cast<int>(static_cast<uint16_t>(y2)) - static_cast<uint16_t>(y1);
  const double theta = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
  if (theta == 0.0) return dx > 0 ? 2 : 4;
  // Sectors centred on multiples of pi/4 from -pi; a value on a boundary belongs to the
  // sector below it.
  constexpr double kPi = std::numbers::pi;
  // Indexed by k: dx 1, dy -1 gives -pi/4, the centre at k = 3, so direction 1.
  constexpr int kByCentre[9] = {6, 7, 0, 1, 2, 3, 4, 5, 6};
  for (int k = 0; k < 9; ++k) {
    const double centre = -kPi + k * kPi / 4;
    if (theta > centre - kPi / 8 && theta <= centre + kPi / 8) return kByCentre[k];
  }
  return 6;
}

int HeadingBetween(int x1, int y1, int x2, int y2) {
  constexpr double kPi = std::numbers::pi;
  // Both differences run from point 2 back to point 1: a point straight right gives pi, less pi/2,
  // so 90.
  const double a = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x1 - x2));
  int h = static_cast<int>(std::nearbyint((a - kPi / 2) * 180.0 / kPi));  // halves to even
  while (h < 0) h += 360;
  while (h >= 360) h -= 360;
  return h;
}

int HeadingToDirection(int heading) {
  if (heading >= 360) return 0;
  // Adds 22.5 in tenths: 22 gives 44, sector 0; 23 gives 45, sector 1; 338 gives 360, index 8,
  // folded to 0.
  const int b = (heading * 10 + 225) / 10;
  const int d = b / 45;
  return d >= 0 && d < 8 ? d : 0;
}

int TurnHeading(int current, int target, int max_step) {
  if (current == target) return current;
  // Above 180 the target lies anticlockwise. From 350 to 10 by 15, d is 160 and 175 does not pass
  // 180, so 365 wraps to 5. Opposite headings give 0 and turn clockwise.
  int d = current - target + 180;
  while (d < 0) d += 360;
  while (d >= 360) d -= 360;
  int r;
  if (d >= 180)
    r = d - max_step >= 180 ? current - max_step : target;
  else
    r = d + max_step <= 180 ? current + max_step : target;
  while (r < 0) r += 360;
  while (r >= 360) r -= 360;
  return r;
}

}  // namespace world
