#include "ui/a2_edit.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "platform/event_loop.h"
#include "platform/text.h"
#include "shell/text_helpers.h"

namespace ui {

uint16_t ToolkitColorToPixel(uint32_t colour) {
  return graphics::RgbToPixel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

TA2Edit::TA2Edit(platform::EventLoop& loop)
    : timer_(std::make_unique<platform::Timer>(loop, kBlinkMs)) {
  timer_->OnTimer = [this] { Blink(); };
  timer_->SetEnabled(true);
}
TA2Edit::~TA2Edit() = default;

void TA2Edit::Blink() {
  if (Focused()) {
    caret_visible_ = !caret_visible_;
  } else {
    // A field without the focus runs its exit behaviour at every tick, the window's exit
    // handler included.
    caret_visible_ = false;
    TEdit::DoExit();
  }
}

void TA2Edit::DoEnter() {
  caret_visible_ = true;
  TEdit::DoEnter();
}

void TA2Edit::DoExit() {
  caret_visible_ = false;
  TEdit::DoExit();
}

void TA2Edit::KeyDown(int key, uint32_t shift) {
  TEdit::KeyDown(key, shift);
  // Keys that move the caret show it at once.
  if (key >= platform::vk::kLeft && key <= platform::vk::kDown) caret_visible_ = Focused();
}

void TA2Edit::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  if (!ADXForm->Fonts) return;
  graphics::TTextCanvas* canvas = &ADXForm->Fonts->Canvas;
  const uint16_t ink = ToolkitColorToPixel(FontColor);
  canvas->SetFont(FontName, FontSize);
  const int w = std::min(Width, graphics::TTextCanvas::kWidth);
  const int h = std::min(Height, graphics::TTextCanvas::kHeight);
  canvas->Fill(0, 0, w, h, 0);

  auto shown = [&](const std::string& text) {
    const char mask = PasswordChar ? PasswordChar : PassChar;
    return mask ? std::string(shell::CharCount(text), mask) : text;
  };
  // The width limit, measured on what is shown.
  if (AutoScroll) {
    // Nothing is refused; the view follows the caret.
  } else if (canvas->TextWidth(shown(Text())) > Width - 8) {
    toolkit::TEditText& e = Editor();
    e.SetText(last_accepted_);
  } else {
    last_accepted_ = Text();
  }
  // Skinned edits never keep a selection.
  if (Editor().HasSelection()) Editor().MoveCaret(Editor().SelEnd(), false);

  const std::string& full = Text();
  size_t caret = Editor().Caret();
  std::string scrolled;
  if (AutoScroll) {
    // The first character in sight: never after the caret, and far enough on that the text
    // up to the caret (and the syllable in composition) fits.
    if (first_shown_ > caret || first_shown_ > full.size())
      first_shown_ = shell::FitBytes(full, caret).size();
    while (first_shown_ < caret &&
           canvas->TextWidth(shown(full.substr(first_shown_, caret - first_shown_)) +
                             Composition() + " ") > w - 6)
      first_shown_ = shell::NextCharStart(full, first_shown_);
    // Back off when the text before the caret would fit from further back.
    while (first_shown_ > 0) {
      const size_t back = shell::PrevCharStart(full, first_shown_);
      if (canvas->TextWidth(shown(full.substr(back, caret - back)) + Composition() + " ") > w - 6)
        break;
      first_shown_ = back;
    }
    scrolled = full.substr(first_shown_);
    caret -= first_shown_;
  }
  const std::string& text = AutoScroll ? scrolled : full;
  const std::string before = shown(text.substr(0, caret));
  const std::string after = shown(text.substr(caret));
  // A masked field never shows what is being typed, not even the syllable in composition.
  const std::string comp = Composition().empty() ? std::string() : shown(Composition());
  const int line_h = canvas->TextHeight();
  const int ty = (h - line_h) / 2;
  int x = 2;
  x += canvas->TextOut(x, ty, before, ink);
  if (!comp.empty()) {
    // The syllable in composition, on its own ground, underlined.
    const int cw = canvas->TextWidth(comp);
    canvas->Fill(x, ty, cw + 1, line_h, CompositionBack);
    canvas->TextOut(x, ty, comp, ink);
    canvas->Fill(x, ty + line_h - 1, cw + 1, 1, ink);
    x += cw;
  } else if (caret_visible_) {
    // The caret: an underline under the character at the caret, or under a space at the end.
    const std::string at =
        after.empty() ? std::string(" ") : after.substr(0, shell::NextCharStart(after, 0));
    const int cw = std::max(2, canvas->TextWidth(at));
    canvas->Fill(x, ty + line_h - 1, cw, 1, ink);
  }
  canvas->TextOut(x, ty, after, ink);
  const auto [wx, wy] = WindowPos(*this);
  canvas->CopyTo(ADXForm->WindowImage(), wx, wy, true, h, w);
}

bool TA2Edit::PaintKey(TPaintKey& key) const {
  key.Add(Text());
  key.Add(Composition());
  key.Add(Editor().Caret());
  key.Add(Editor().HasSelection());
  key.Add(caret_visible_);
  key.Add(FontColor);
  key.Add(PassChar);
  key.Add(PasswordChar);
  key.Add(FontName);
  key.Add(FontSize);
  key.Add(CompositionBack);
  key.Add(AutoScroll);
  key.Add(first_shown_);
  return true;
}

TA2Memo::TA2Memo(platform::EventLoop& loop)
    : timer_(std::make_unique<platform::Timer>(loop, kBlinkMs)) {
  timer_->OnTimer = [this] { Blink(); };
}
TA2Memo::~TA2Memo() = default;

void TA2Memo::Blink() { caret_visible_ = !caret_visible_; }

void TA2Memo::DoEnter() {
  timer_->SetEnabled(true);
  caret_visible_ = true;
  TEdit::DoEnter();
}

void TA2Memo::DoExit() {
  timer_->SetEnabled(false);
  caret_visible_ = false;
  TEdit::DoExit();
}

void TA2Memo::AdxPaint() {
  if (!ADXForm || !Showing() || !ADXForm->Font()) return;
  graphics::TA2FontClass& font = *ADXForm->Font();
  const size_t caret = Editor().Caret();
  const std::string mark = !Composition().empty() ? Composition() : caret_visible_ ? "&" : "";
  std::string text = Text().substr(0, caret) + mark + Text().substr(caret);
  const int line_h = font.TextHeight(platform::K("안"));
  const auto [x, y0] = WindowPos(*this);
  int y = y0;
  while (!text.empty() && y < y0 + Height) {
    auto [head, rest] = font.SplitToWidth(text, Width - 4);
    if (head.empty()) break;
    font.DrawText(ADXForm->WindowImage(), x + 2, y, head, TA2Form::kShadowBlack);
    y += line_h + 1;
    text = std::move(rest);
  }
}

bool TA2Memo::PaintKey(TPaintKey& key) const {
  key.Add(Text());
  key.Add(Composition());
  key.Add(Editor().Caret());
  key.Add(caret_visible_);
  return true;
}

}  // namespace ui
