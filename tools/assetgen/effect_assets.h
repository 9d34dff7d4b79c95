// Visual effects: ".\effect\_N.eft" in the three effect data formats, their pictures glowing
// shapes on black (the blend tables add them to the scene; black adds nothing).
#pragma once

#include <vector>

#include "output.h"

namespace assetgen {

struct EffectInfo {
  int number;
  const char* format;  // "EFD0", "EFD1", "EFD2"
  const char* what;
  int kind_hint;  // the running kind it is made for: 2 directional, 5 looping, else once
};

std::vector<EffectInfo> Effects();
void WriteEffects(Output& out);

}  // namespace assetgen
