// Rain and snow: ".\ect\rain.qln" (a falling streak, then the frames of its splash) and
// ".\ect\snow.qln" (flakes; the game counts the rain pictures for both, so both hold four).
#pragma once

#include "output.h"

namespace assetgen {

void WriteWeather(Output& out);

}  // namespace assetgen
