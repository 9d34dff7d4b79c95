// Sounds and music, synthesized: the effect sound library "wav\effect.qlw" and the music
// pieces under "wav\". Mono, 16-bit, 22050 samples a second.
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace assetgen {

// The effect sounds in the library (names as the server and the windows ask for them; at most
// 12 characters so that they fit the sound message's field).
std::vector<std::string> EffectSoundNames();
// The music pieces, file names under "wav\" ("logon.wav" is the log-on music).
std::vector<std::string> MusicNames();

void WriteSounds(Output& out);

}  // namespace assetgen
