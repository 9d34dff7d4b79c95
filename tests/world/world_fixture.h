// A temporary installation directory for the world tests, filled by the writers.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "graphics/image.h"
#include "platform/files.h"
#include "world/world_canvas.h"

namespace world_test {

// Tests put input files in with Write and hand Files() to the code under test; both are rooted at
// the same directory.
class TempInstall {
 public:
  explicit TempInstall(const std::string& test_name)
      : dir_(test_name), files_(std::make_unique<platform::Files>(path_.string())) {}
  // The name may contain subdirectories. Opening a stream creates a file but not its parent
  // folders, so those are made first. Writing a name again replaces its content.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void Remove(const std::string& name) const { std::filesystem::remove(path_ / name); }
  const platform::Files& Files() const { return *files_; }
  std::string Path() const { return path_.string(); }

 private:
  test::TempDir dir_;
  // Members initialise in declaration order, whatever the constructor's list says: dir_, then
  // path_ from it, then files_ from path_. Declared after files_, path_ would be read before it is
  // constructed.
  std::filesystem::path path_ = dir_.path();
  std::unique_ptr<platform::Files> files_;
};

// Records what was drawn where (world pixels), with the image's first pixel.
struct Draw {
  int x, y;
  bool transparent;
  bool shadowed;
  uint16_t first_pixel;
  int width, height;
};

// Draws are appended in call order, so a test can check stacking by index. The pixel and size are
// copied during the call.
class RecordingCanvas : public world::TWorldCanvas {
 public:
  std::vector<Draw> draws;
  void DrawAt(const graphics::TA2Image* image, int x, int y, bool transparent) override {
    draws.push_back(
        {x, y, transparent, false, image->Pixel(0, 0), image->Width(), image->Height()});
  }
  void DrawShadowedAt(const graphics::TA2Image* image, int x, int y) override {
    draws.push_back({x, y, true, true, image->Pixel(0, 0), image->Width(), image->Height()});
  }
};

// n pixels of one colour.
inline std::vector<uint16_t> Solid(size_t n, uint16_t colour) {
  return std::vector<uint16_t>(n, colour);
}

}  // namespace world_test
