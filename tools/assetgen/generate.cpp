/*
 * Runs the asset writers one after another on a single Output, which collects the file list and
 * any failure; the ports go only to the configuration writer.
 */
#include "generate.h"

#include "data_assets.h"
#include "effect_assets.h"
#include "figure_assets.h"
#include "item_assets.h"
#include "sound_assets.h"
#include "tool_assets.h"
#include "ui_assets.h"
#include "weather_assets.h"
#include "world_assets.h"

namespace assetgen {

void GenerateInstallation(Output& out, const ServerPorts& ports) {
  WriteConfig(out, ports);
  WriteWorld(out);
  WriteWeather(out);
  WriteSounds(out);
  WriteData(out);
  WriteEffects(out);
  WriteItems(out);
  WriteTools(out);
  WriteFigures(out);
  WriteInterface(out);
}

}  // namespace assetgen
