// The configuration files of the installation, pointing at the local servers.
#include "config_assets.h"

#include "platform/text.h"

namespace assetgen {

namespace {
// Ends each entry with CR LF, the last one included, so an empty string becomes the blank line
// between two sections.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}
}  // namespace

void WriteConfig(Output& out, const ServerPorts& ports) {
  using platform::K;
  out.WriteText(".\\ClientIni.ini", Lines({"[FONT]", "FontName=Arial", "", "[SOUND]",
                                           "BASEVOLUME=-2000", "EFFECTVOLUME=-2000", "", "[CLIENT]",
                                           "NAMEOFLEND=" + K(kServerName), "", "[KEYSET]"}));
  out.WriteText(".\\page.ini", Lines({"[HOMEPAGE]", "REGIST=https://www.morvane.example/register",
                                      "CHANGEPASSWORD=https://www.morvane.example/password"}));
  out.WriteText("addr.txt", Lines({"127.0.0.1," + std::to_string(ports.logon) + "," +
                                   K(kServerGroup) + "," + K(kServerName)}));
  out.WriteText(".\\CPatch.ini",
                Lines({"[PATCH]", "DIV_ADDRESS=127.0.0.1", "DIV_PORT=" + std::to_string(ports.div),
                       "PATCH_ADDRESS=127.0.0.1", "PATCH_PORT=" + std::to_string(ports.patch)}));
  // The constants are UTF-8, so each name is converted by K before Lines, which only joins bytes.
  std::vector<std::string> villages;
  for (const char* v : kVillages) villages.push_back(K(v));
  out.WriteText("ect\\Village.txt", Lines(villages));
}

}  // namespace assetgen
