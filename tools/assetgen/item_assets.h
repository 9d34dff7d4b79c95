// Item pictures ("item.qln"), magic icons ("newmagic.qln"), both 32 x 32, and the help page's
// illustration (".\sprite\helpimg.qln", 84 x 112).
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace assetgen {

// The item pictures in library order (UTF-8 names; a server names an item's picture by its
// position here).
std::vector<std::string> ItemNames();
// The magic icons in library order.
std::vector<std::string> MagicNames();

void WriteItems(Output& out);

}  // namespace assetgen
