// Tables and texts: the translation table "nclMorvane.acs", the names the game already uses
// ("ect\Cdata.sdb"), the manufacture recipes ("ect\manufacture.qld") and the help index and
// pages ("ect\help.idx", "ect\help.chp").
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace assetgen {

// Help page names; "main" is the first page, every link names one of these.
std::vector<std::string> HelpPageNames();

void WriteData(Output& out);

}  // namespace assetgen
