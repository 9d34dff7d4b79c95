// assetgen OUTDIR: writes the sample installation, the same bytes on every run.
#include <chrono>
#include <cstdio>
#include <string>

#include "generate.h"

// The exit status is 2 for a wrong argument count or --help, 1 when a file could not be written,
// and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr,
                 "usage: assetgen OUTDIR\n  writes a complete sample installation into OUTDIR\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  assetgen::Output out(argv[1]);
  assetgen::GenerateInstallation(out);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A failed write does not end the run, so this single check afterwards covers all files; those
  // already written stay on disk.
  if (!out.Ok()) {
    std::fprintf(stderr, "assetgen: some files could not be written into %s\n", argv[1]);
    return 1;
  }
  std::printf("assetgen: %zu files, %.1f MB in %s (%.1f s)\n", out.Written().size(),
              static_cast<double>(out.Bytes()) / 1e6, argv[1], seconds);
  return 0;
}
