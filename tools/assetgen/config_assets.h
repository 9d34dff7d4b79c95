// Configuration: "ClientIni.ini", "page.ini", "addr.txt", "CPatch.ini", "ect\Village.txt".
// Texts are written in CP949 with CR LF line ends, as the client reads them.
#pragma once

#include "output.h"

namespace assetgen {

struct ServerPorts {
  int div = 3000;
  int patch = 3050;
  int logon = 3051;
  int game = 3052;
};

// The one local server of "addr.txt" (UTF-8 here, CP949 in the files).
inline constexpr const char* kServerGroup = "로컬";
inline constexpr const char* kServerName = "창조";
inline constexpr const char* kVillages[] = {"남쪽마을", "북쪽마을", "호숫가"};

void WriteConfig(Output& out, const ServerPorts& ports);

}  // namespace assetgen
