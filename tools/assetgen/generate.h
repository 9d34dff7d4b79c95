// The whole sample installation.
#pragma once

#include "config_assets.h"
#include "output.h"

namespace assetgen {

void GenerateInstallation(Output& out, const ServerPorts& ports = {});

}  // namespace assetgen
