// Text rendered to 16-bit pixels for the glyph cache: a CP949 text in a named font and point
// size at 96 dots per inch, without anti-aliasing. Inked pixels get the ink value, the rest 0.
// The system picks the family's file (fontconfig; on Windows the fonts folder beside the
// program, then the system's); characters the family lacks (Hangul in "Arial") come from a
// Korean font.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct TextBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;  // width * height, rows top first
  bool Inked() const {
    for (auto p : pixels)
      if (p) return true;
    return false;
  }
};

class FontRenderer {
 public:
  FontRenderer();
  ~FontRenderer();
  FontRenderer(const FontRenderer&) = delete;
  FontRenderer& operator=(const FontRenderer&) = delete;

  // False when no font at all could be found (then Render gives empty bitmaps).
  bool Usable();

  TextBitmap Render(std::string_view cp949, const std::string& font_name, int point_size,
                    uint16_t ink = 0x7FFF);
  // Height of a line of text in pixels, and the width a text would take.
  int LineHeight(const std::string& font_name, int point_size);
  int TextWidth(std::string_view cp949, const std::string& font_name, int point_size);

  // The font file chosen for a family (UTF-8 name), and the Korean fallback's.
  std::string FontFileFor(const std::string& family);
  std::string KoreanFontFile();

 private:
  struct Face;
  Face* FaceFor(const std::string& font_name, int point_size);
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
  bool ttf_started_ = false;
};

}  // namespace platform
