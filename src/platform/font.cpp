/*
 * Draws CP949 text into 16-bit bitmaps through SDL_ttf. Measuring and drawing both go through
 * FaceFor, which opens a family's font and a Korean fallback once per name and size and keeps them
 * in faces_ until the renderer is destroyed. Render turns the text into UTF-8, splits it by font
 * and copies the drawn pieces side by side on one baseline.
 */
#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/font_sys.h"
#include "platform/text.h"

namespace platform {

namespace {

// Turns points into pixels: 9 points give 9 * 96 / 72 = 12 pixels.
constexpr int kDpi = 96;

// Decodes one UTF-8 code point; advances i. A malformed byte gives U+FFFD and is passed over.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  uint32_t cp = 0;
  size_t len = 0;
  if (!DecodeUtf8(s, i, &cp, &len)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

}  // namespace

// Owns both fonts. A null main means neither font could be opened; korean is null when it has no
// file of its own.
struct FontRenderer::Face {
  TTF_Font* main = nullptr;
  TTF_Font* korean = nullptr;
  int ascent = 0;
  int height = 0;
  ~Face() {
    if (main) TTF_CloseFont(main);
    if (korean) TTF_CloseFont(korean);
  }
};

FontRenderer::FontRenderer() {
  // SDL_ttf counts its users: every renderer takes one and gives it back, so one renderer's
  // end never closes the library under another's fonts.
  ttf_started_ = TTF_Init() == 0;
}

FontRenderer::~FontRenderer() {
  // The fonts must be closed while SDL_ttf is still running; left to the member's own destructor,
  // they would be closed after TTF_Quit.
  faces_.clear();
  if (ttf_started_) TTF_Quit();
}

std::string FontRenderer::FontFileFor(const std::string& family) { return sys::FontFile(family); }

std::string FontRenderer::KoreanFontFile() { return sys::KoreanFontFile(); }

FontRenderer::Face* FontRenderer::FaceFor(const std::string& name, int size) {
  if (!ttf_started_ || size <= 0 || size > 200) return nullptr;
  auto key = std::make_pair(name, size);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  auto face = std::make_unique<Face>();
  const std::string main_file = FontFileFor(Cp949ToUtf8(name.empty() ? "Arial" : name));
  const std::string korean_file = KoreanFontFile();
  auto open = [&](const std::string& file) -> TTF_Font* {
    if (file.empty()) return nullptr;
    TTF_Font* f = TTF_OpenFontDPI(file.c_str(), size, kDpi, kDpi);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_MONO);
    return f;
  };
  face->main = open(main_file);
  face->korean = korean_file == main_file ? nullptr : open(korean_file);
  // With only the Korean font open, it becomes main, so callers need to test main alone.
  if (!face->main) std::swap(face->main, face->korean);
  if (face->main) {
    // SDL_ttf gives the descent as a negative number. Ascents 12 and 11 with descents -3 and -4
    // make a line of 12 + 4 = 16, room for both fonts on one baseline.
    int ascent = TTF_FontAscent(face->main);
    int descent = -TTF_FontDescent(face->main);
    if (face->korean) {
      ascent = std::max(ascent, TTF_FontAscent(face->korean));
      descent = std::max(descent, -TTF_FontDescent(face->korean));
    }
    face->ascent = ascent;
    face->height = ascent + descent;
  }
  Face* raw = face.get();
  // A face without fonts is kept too, so a failed lookup is not repeated.
  faces_[key] = std::move(face);
  return raw;
}

bool FontRenderer::Usable() {
  Face* f = FaceFor("Arial", 9);
  return f && f->main;
}

int FontRenderer::LineHeight(const std::string& font_name, int point_size) {
  Face* f = FaceFor(font_name, point_size);
  return f && f->main ? f->height : 0;
}

// Draws the whole text to measure it, so the width is exactly that of Render's bitmap.
int FontRenderer::TextWidth(std::string_view cp949, const std::string& font_name, int size) {
  return Render(cp949, font_name, size).width;
}

TextBitmap FontRenderer::Render(std::string_view cp949, const std::string& font_name,
                                int point_size, uint16_t ink) {
  TextBitmap out;
  Face* face = FaceFor(font_name, point_size);
  if (!face || !face->main) return out;
  out.height = face->height;
  // 0 marks an empty pixel, so ink of 0 would leave the text invisible.
  if (ink == 0) ink = 0x7FFF;
  const std::string utf8 = Cp949ToUtf8(cp949);

  // Cut the text into runs that one font can draw, then draw the runs side by side.
  struct Run {
    TTF_Font* font;
    std::string text;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const uint32_t cp = NextCodePoint(utf8, i);
    TTF_Font* font = face->main;
    // A character that neither font has stays with main.
    if (face->korean && !TTF_GlyphIsProvided32(face->main, cp) &&
        TTF_GlyphIsProvided32(face->korean, cp))
      font = face->korean;
    if (runs.empty() || runs.back().font != font) runs.push_back({font, {}});
    runs.back().text.append(utf8, start, i - start);
  }

  struct Drawn {
    SDL_Surface* surface;
    int y;
  };
  std::vector<Drawn> drawn;
  const SDL_Color white{255, 255, 255, 255};
  for (const auto& r : runs) {
    SDL_Surface* s = TTF_RenderUTF8_Solid(r.font, r.text.c_str(), white);
    // A run that fails to draw adds no width, so the next one closes the gap.
    if (!s) continue;
    // Rows to move down so baselines meet: a face ascent of 14 and a font ascent of 12 give 2.
    drawn.push_back({s, face->ascent - TTF_FontAscent(r.font)});
    out.width += s->w;
  }
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  int x0 = 0;
  for (const auto& d : drawn) {
    SDL_Surface* s = d.surface;
    SDL_LockSurface(s);
    const bool indexed = s->format->BytesPerPixel == 1;
    for (int y = 0; y < s->h; ++y) {
      const int ty = y + d.y;
      if (ty < 0 || ty >= out.height) continue;
      // Rows are pitch bytes apart, which can be more than the width.
      const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < s->w; ++x) {
        bool on;
        if (indexed) {
          on = row[x] != 0;
        } else {
          uint32_t px = 0;
          std::memcpy(&px, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
          on = (px & s->format->Amask) != 0;
        }
        if (on) out.pixels[static_cast<size_t>(ty) * out.width + x0 + x] = ink;
      }
    }
    SDL_UnlockSurface(s);
    x0 += s->w;
    SDL_FreeSurface(s);
  }
  return out;
}

}  // namespace platform
