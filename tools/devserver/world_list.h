// Reads the world list ("World.txt" beside the maps, written by assetgen for the sample
// installation): the people, monsters, items and scenery the game world places at Load. The
// format is formats/world_list.h's, described in docs/devserver.md ("The world list").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/world_list.h"

namespace devserver {

// The longest world list read.
inline constexpr size_t kWorldListMaxBytes = 1 << 20;

// Every entry of a world list's text (UTF-8; LF or CR LF; a byte-order mark is skipped), each
// checked on its own: the kind, the fields the kind takes, their forms and ranges, names that
// have a CP949 form of at most 18 bytes. False with "line N: reason" at the first mistake, and
// `entries` left as it was. Whether the map exists and the cell lies on it is for the world.
bool ParseWorldList(std::string_view text, std::vector<formats::WorldEntry>* entries,
                    std::string* error);

}  // namespace devserver
