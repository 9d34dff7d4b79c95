// The English text for a Windows Sockets error number, as the patcher shows it.
#pragma once

#include <string>

namespace updater {

// "Not a WinSock error" for a number outside the table.
std::string WinSockErrorText(int code);

}  // namespace updater
