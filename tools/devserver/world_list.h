// Reads the world list ("World.txt" beside the maps, written by assetgen for the sample
// installation): the maps, named places, item and magic names and figure sets of the
// installation, and the people, monsters, items and scenery the game world places at Load. The
// format is formats/world_list.h's, described in docs/devserver.md ("The world list").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/world_list.h"

namespace devserver {

// The longest world list read.
inline constexpr size_t kWorldListMaxBytes = 1 << 20;

// The error of a list without a map line.
inline constexpr const char* kNoMap =
    "no map (a line \"map file=NAME.map tiles=... objects=... roofs=... x=X y=Y\" names each "
    "map the server serves; the first is where new characters start)";

// Every entry of a world list's text (UTF-8; LF or CR LF; a byte-order mark is skipped), each
// checked: the kind, the fields the kind takes, their forms and ranges, names that have a CP949
// form of at most 18 bytes; and against the lines above it: a map listed above the entries on
// it, no map, picture or magic number listed twice, no picture or magic name given to two
// numbers, the figures given once. False with "line N: reason" at the first mistake, or with
// kNoMap when no map is listed, and `entries` left as it was. Whether the map file exists and
// the cell lies on it is for the world.
bool ParseWorldList(std::string_view text, std::vector<formats::WorldEntry>* entries,
                    std::string* error);

}  // namespace devserver
