// Text drawn from a cache of glyph pictures that the platform's font renderer makes once per
// character. A text is CP949 bytes: a byte 0x81..0xFE with a byte after it starts a two-byte
// character whose code is first byte + 256 x second byte; any other byte is a character of its
// own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/image.h"

namespace platform {
class FontRenderer;
}

namespace graphics {

class TA2FontClass {
 public:
  // Without a renderer there are no glyphs (every text is 0 wide).
  explicit TA2FontClass(platform::FontRenderer* renderer, std::string font_name = "Arial",
                        int point_size = 9);
  ~TA2FontClass();
  TA2FontClass(const TA2FontClass&) = delete;
  TA2FontClass& operator=(const TA2FontClass&) = delete;

  // The glyph of a character, or nullptr (code 0, a code whose low byte is 0, a blank
  // rendering). Glyphs stay for the font's life.
  const TA2Image* GetGlyph(uint16_t code);
  // Glyphs made from now on use this font; those made keep their look.
  void SetFontName(std::string name) { font_name_ = std::move(name); }
  const std::string& FontName() const { return font_name_; }
  platform::FontRenderer* Renderer() const { return renderer_; }
  int PointSize() const { return point_size_; }

  // Draws left to right with DrawMask in the colour; each glyph advances by its width + 1.
  void DrawText(TA2Image& image, int x, int y, std::string_view text, uint16_t colour);
  int TextWidth(std::string_view text);
  int TextHeight(std::string_view text);
  // The largest TextWidth and the largest TextHeight of the lines.
  std::pair<int, int> MeasureLines(const std::vector<std::string>& lines);
  // A head that fits into width pixels and the rest. A width of 0 or less gives an empty head.
  std::pair<std::string, std::string> SplitToWidth(std::string_view text, int width);

 private:
  int GlyphWidth(uint16_t code);
  platform::FontRenderer* renderer_;
  std::string font_name_;
  int point_size_;
  std::vector<std::unique_ptr<TA2Image>> slots_;
};

// The character codes of a text, in order.
std::vector<uint16_t> CharacterCodes(std::string_view text);

// The 640 x 256 text canvas on which the skinned controls draw platform text (white on black in
// "Arial" 9 unless told otherwise), and the copy of its top-left part into a picture.
class TTextCanvas {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 256;
  explicit TTextCanvas(platform::FontRenderer* renderer);
  void Fill(int x, int y, int width, int height, uint16_t colour);
  // Draws a text with its top-left corner at (x, y); returns its width.
  int TextOut(int x, int y, std::string_view text, uint16_t colour);
  int TextWidth(std::string_view text);
  int TextHeight();
  void SetFont(std::string name, int point_size) {
    font_name_ = std::move(name);
    point_size_ = point_size;
  }
  const TA2Image& Pixels() const { return pixels_; }
  // Brings the top-left width x height pixels into the target at (x, y).
  void CopyTo(TA2Image& target, int x, int y, bool transparent, int height, int width) const;

 private:
  // Texts rendered lately, in their shape only (the colour is applied when they are drawn):
  // the controls draw the same few texts every frame.
  struct Rendered {
    std::string text, font;
    int size = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> inked;
    uint64_t used = 0;
  };
  static constexpr size_t kCacheEntries = 64;
  const Rendered& Render(std::string_view text);
  platform::FontRenderer* renderer_;
  std::string font_name_ = "Arial";
  int point_size_ = 9;
  TA2Image pixels_;
  std::vector<Rendered> cache_;
  uint64_t use_counter_ = 0;
};

// One client's text: the glyph font the game draws with and the canvas its edits render on.
// Each client has its own; nothing of it is shared between clients.
struct TFonts {
  explicit TFonts(platform::FontRenderer* renderer) : Glyphs(renderer), Canvas(renderer) {}
  TA2FontClass Glyphs;
  TTextCanvas Canvas;
};

}  // namespace graphics
