/*
 * Puts text on 16-bit pictures in two ways. TA2FontClass splits a string into character codes, has
 * the renderer make a picture for each code on first use, keeps it in a slot and stamps the
 * pictures side by side through DrawMask; its measuring functions go through the same slots.
 * TTextCanvas instead renders whole strings, keeps the recent ones in a small cache, colours them
 * onto its own fixed-size canvas, and CopyTo then moves the canvas's top-left part to a target.
 */
#include "graphics/glyph_font.h"

#include <algorithm>

#include "platform/font.h"
#include "shell/text_helpers.h"

namespace graphics {

namespace {
constexpr int kGlyphArea = 64;
}  // namespace

// One slot for every 16-bit value, so GetGlyph can index with any code without a range check.
TA2FontClass::TA2FontClass(platform::FontRenderer* renderer, std::string font_name, int point_size)
    : renderer_(renderer),
      font_name_(std::move(font_name)),
      point_size_(point_size),
      slots_(65536) {}

TA2FontClass::~TA2FontClass() = default;

// The low byte of the code is the character's first byte and the high byte its second, 0 for a
// single-byte character: bytes B0 A1 have the code 0xA1B0. The slot keeps ownership of the
// returned picture. A failed rendering leaves the slot empty, so the next call asks the renderer
// again.
const TA2Image* TA2FontClass::GetGlyph(uint16_t code) {
  if (code == 0) return nullptr;
  if (slots_[code]) return slots_[code].get();
  std::string text;
  const char lo = static_cast<char>(code & 0xFF), hi = static_cast<char>(code >> 8);
  if (lo == 0) return nullptr;
  text += lo;
  if (hi != 0) text += hi;
  if (!renderer_) return nullptr;
  const platform::TextBitmap bm = renderer_->Render(text, font_name_, point_size_);
  if (bm.width <= 0 || bm.height <= 0) return nullptr;
  // The glyph is the top-left part of a 64 x 64 drawing area.
  auto glyph = std::make_unique<TA2Image>(bm.width, bm.height);
  const int w = std::min({bm.width, kGlyphArea, glyph->Width()});
  const int h = std::min(bm.height, kGlyphArea);
  for (int y = 0; y < h; ++y)
    std::copy_n(bm.pixels.data() + static_cast<size_t>(y) * bm.width, w, glyph->Row(y));
  glyph->TrimWidth();
  slots_[code] = std::move(glyph);
  return slots_[code].get();
}

std::vector<uint16_t> CharacterCodes(std::string_view text) {
  std::vector<uint16_t> codes;
  codes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t next = shell::NextCharStart(text, i);
    const uint8_t b = static_cast<uint8_t>(text[i]);
    codes.push_back(
        next - i == 2 ? static_cast<uint16_t>(b | (static_cast<uint8_t>(text[i + 1]) << 8)) : b);
    i = next;
  }
  return codes;
}

int TA2FontClass::GlyphWidth(uint16_t code) {
  const TA2Image* g = GetGlyph(code);
  return g ? g->Width() : 0;
}

void TA2FontClass::DrawText(TA2Image& image, int x, int y, std::string_view text, uint16_t colour) {
  for (uint16_t code : CharacterCodes(text)) {
    const TA2Image* g = GetGlyph(code);
    // A character without a glyph is skipped and does not move x.
    if (!g) continue;
    image.DrawMask(g, x, y, colour);
    x += g->Width() + 1;
  }
}

// One column between glyphs and one after the last: widths 8 and 6 run 8, 9, 15, 16, which is how
// far DrawText moves x for them.
int TA2FontClass::TextWidth(std::string_view text) {
  int w = 0;
  for (uint16_t code : CharacterCodes(text)) {
    if (w > 0) ++w;
    w += GlyphWidth(code);
  }
  if (w > 0) ++w;
  return w;
}

int TA2FontClass::TextHeight(std::string_view text) {
  int h = 0;
  for (uint16_t code : CharacterCodes(text)) {
    const TA2Image* g = GetGlyph(code);
    if (g) h = std::max(h, g->Height());
  }
  return h;
}

// The height is that of the tallest single line, not the sum of the lines.
std::pair<int, int> TA2FontClass::MeasureLines(const std::vector<std::string>& lines) {
  int w = 0, h = 0;
  for (const auto& l : lines) {
    w = std::max(w, TextWidth(l));
    h = std::max(h, TextHeight(l));
  }
  return {w, h};
}

std::pair<std::string, std::string> TA2FontClass::SplitToWidth(std::string_view text, int width) {
  if (width <= 0) return {std::string(), std::string(text)};
  int sum = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = shell::NextCharStart(text, i) - i;
    // Each character is measured alone, so its trailing column is already counted and one more is
    // added: glyphs 8 wide take 10 each, and a width of 25 holds two.
    sum += TextWidth(text.substr(i, n)) + 1;
    // The cut falls before the character that did not fit, never inside a two-byte one. If the
    // first character is already too wide the head is empty, so a caller that loops must not rely
    // on progress.
    if (sum > width) return {std::string(text.substr(0, i)), std::string(text.substr(i))};
    i += n;
  }
  return {std::string(text), std::string()};
}

TTextCanvas::TTextCanvas(platform::FontRenderer* renderer)
    : renderer_(renderer), pixels_(kWidth, kHeight) {}

void TTextCanvas::Fill(int x, int y, int width, int height, uint16_t colour) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(kWidth, x + width), y1 = std::min(kHeight, y + height);
  for (int r = y0; r < y1; ++r)
    std::fill(pixels_.Row(r) + x0, pixels_.Row(r) + std::max(x0, x1), colour);
}

// The reference is good only until the next call, which may overwrite or move the entry.
const TTextCanvas::Rendered& TTextCanvas::Render(std::string_view text) {
  ++use_counter_;
  for (Rendered& r : cache_) {
    if (r.size == point_size_ && r.text == text && r.font == font_name_) {
      r.used = use_counter_;
      return r;
    }
  }
  Rendered fresh;
  fresh.text = std::string(text);
  fresh.font = font_name_;
  fresh.size = point_size_;
  fresh.used = use_counter_;
  if (renderer_ && !text.empty()) {
    const platform::TextBitmap bm = renderer_->Render(text, font_name_, point_size_);
    fresh.width = bm.width;
    fresh.height = bm.height;
    fresh.inked.resize(bm.pixels.size());
    // Only inked or not is kept, so one cached rendering serves every colour.
    for (size_t i = 0; i < bm.pixels.size(); ++i) fresh.inked[i] = bm.pixels[i] != 0;
  }
  if (cache_.size() < kCacheEntries) {
    cache_.push_back(std::move(fresh));
    return cache_.back();
  }
  // The one used longest ago makes room.
  auto oldest =
      std::min_element(cache_.begin(), cache_.end(),
                       [](const Rendered& a, const Rendered& b) { return a.used < b.used; });
  *oldest = std::move(fresh);
  return *oldest;
}

int TTextCanvas::TextOut(int x, int y, std::string_view text, uint16_t colour) {
  if (!renderer_ || text.empty()) return 0;
  const Rendered& bm = Render(text);
  // 0 is what a transparent CopyTo leaves out, so text asked for in 0 is drawn in 0x7FFF instead.
  if (colour == 0) colour = 0x7FFF;
  for (int r = 0; r < bm.height; ++r) {
    const int ty = y + r;
    if (ty < 0 || ty >= kHeight) continue;
    const uint8_t* inked = bm.inked.data() + static_cast<size_t>(r) * bm.width;
    uint16_t* row = pixels_.Row(ty);
    for (int c = 0; c < bm.width; ++c) {
      const int tx = x + c;
      if (inked[c] && tx >= 0 && tx < kWidth) row[tx] = colour;
    }
  }
  // The full width of the text, even where the canvas edge cut it off.
  return bm.width;
}

int TTextCanvas::TextWidth(std::string_view text) {
  return renderer_ && !text.empty() ? Render(text).width : 0;
}

int TTextCanvas::TextHeight() {
  return renderer_ ? renderer_->LineHeight(font_name_, point_size_) : 0;
}

void TTextCanvas::CopyTo(TA2Image& target, int x, int y, bool transparent, int height,
                         int width) const {
  if (width <= 0 || height <= 0) return;
  width = std::min(width, kWidth);
  height = std::min(height, kHeight);
  TA2Image part;
  part.SetSize(width, height);
  for (int r = 0; r < height; ++r) std::copy_n(pixels_.Row(r), width, part.Row(r));
  target.Draw(&part, x, y, transparent);
}

}  // namespace graphics
