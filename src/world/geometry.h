// Directions, cell steps and headings.
//
// Directions 0..7 go clockwise from up: 0 up, 1 up-right, 2 right, 3 down-right, 4 down,
// 5 down-left, 6 left, 7 up-left (8 means none). Headings are whole degrees 0..359, 0 up and
// clockwise on the screen (screen y grows downwards).
#pragma once

#include <cstdint>

namespace world {

constexpr int kNoDirection = 8;

// One step in the direction; any other direction leaves the cell as it is.
void StepCell(int direction, int& x, int& y);
// The direction from cell 1 to cell 2 (coordinates taken as unsigned 16-bit values); 4 for
// the same cell.
int CellDirection(int x1, int y1, int x2, int y2);
// The heading from point 1 to point 2.
int HeadingBetween(int x1, int y1, int x2, int y2);
// The direction whose 45-degree sector holds the heading (0..22 and 338..359 are up).
int HeadingToDirection(int heading);
// The heading after turning from current towards target by at most max_step degrees, the
// shorter way round.
int TurnHeading(int current, int target, int max_step);

}  // namespace world
