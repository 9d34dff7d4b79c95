// Figures: the animation definitions "0.qld" (people, composed of part layers) and "1.qld"
// (single-sprite monsters), and the sprite libraries under ".\sprite\" they are drawn from:
// part layers of both part families in every image group, their shadows, monsters with their
// glow overlays, weapon swing trails, dynamic objects and flying magic.
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace assetgen {

// What the sample installation provides, for the tools and the tests that read it back.
struct FigureCatalogue {
  struct Part {
    int layer;                 // part layer 0..9
    std::vector<int> numbers;  // sprite numbers drawn for it
    bool dyed;                 // holds recolourable pure-green areas
  };
  int person_set = 0;                // animation set of composed figures
  int monster_set = 1;               // animation set of single-sprite figures
  std::vector<int> groups;           // image groups of the composed figures' libraries
  std::vector<Part> parts;           // the same in both part families
  std::vector<int> monsters;         // "z%d.qln" and "z%dm.qln"
  std::vector<std::string> swings;   // "_%d%d%d.qln" names
  std::vector<int> dynamic_objects;  // "x%d.qln"
  std::vector<int> magic;            // "y%d.qln", 8 directions x 10 steps each
};

const FigureCatalogue& Figures();

void WriteFigures(Output& out);

}  // namespace assetgen
