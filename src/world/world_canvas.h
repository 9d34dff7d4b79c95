// Where the world is painted: positions are world pixels (a cell's top-left corner is
// (x * 32, y * 24)); the canvas applies its camera and the image's pivot.
#pragma once

namespace graphics {
class TA2Image;
}

namespace world {

class TWorldCanvas {
 public:
  virtual ~TWorldCanvas() = default;
  virtual void DrawAt(const graphics::TA2Image* image, int x, int y, bool transparent) = 0;
  virtual void DrawShadowedAt(const graphics::TA2Image* image, int x, int y) = 0;
};

}  // namespace world
