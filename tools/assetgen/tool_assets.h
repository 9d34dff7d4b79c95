// The craft tools' animations, shown by the skill window while a making runs: "m01.qln" an
// anvil and its hammer (연금술사), "m02.qln" an embroidery frame and its needle (복식가),
// "m03.qln" a workbench and its plane (장인), "m04.qln" a cauldron on its fire (연단술사).
// Eight frames each, 56 x 56 on a transparent ground; frame 0 is the tool at rest.
#pragma once

#include "output.h"

namespace assetgen {

inline constexpr int kToolLibraries = 4;
inline constexpr int kToolFrames = 8;
inline constexpr int kToolSize = 56;

void WriteTools(Output& out);

}  // namespace assetgen
