// assetgen OUTDIR: writes the sample installation, the same bytes on every run.
// assetgen icon DIR: writes the game's icon (PNG files of several sizes and a Windows .ico).
#include <chrono>
#include <cstdio>
#include <string>

#include "generate.h"
#include "icon_assets.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "icon") return assetgen::WriteIcons(argv[2]) ? 0 : 1;
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr,
                 "usage: assetgen OUTDIR\n  writes a complete sample installation into OUTDIR\n"
                 "       assetgen icon DIR\n  writes the game's icon into DIR: morvane-SIZE.png"
                 " (16 to 256) and morvane.ico\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  assetgen::Output out(argv[1]);
  assetgen::GenerateInstallation(out);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!out.Ok()) {
    std::fprintf(stderr, "assetgen: some files could not be written into %s\n", argv[1]);
    return 1;
  }
  std::printf("assetgen: %zu files, %.1f MB in %s (%.1f s)\n", out.Written().size(),
              static_cast<double>(out.Bytes()) / 1e6, argv[1], seconds);
  return 0;
}
