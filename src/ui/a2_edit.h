// TA2Edit and TA2Memo: text fields painted into the window image. The toolkit's TEdit does the
// editing; these add the look: the text rendered in the edit's font through the shared text
// canvas, a blinking underline caret under the character at the caret (or under a space after
// the text), the syllable being composed drawn in place at the caret and marked, and the width
// limit (a change that would make the shown text wider than Width - 8 pixels is undone).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/edit.h"
#include "ui/a2_form.h"

namespace platform {
class EventLoop;
class Timer;
}  // namespace platform

namespace ui {

// A toolkit colour (0x00BBGGRR) as a pixel.
uint16_t ToolkitColorToPixel(uint32_t colour);

class TA2Edit : public toolkit::TEdit, public TA2Control {
 public:
  static constexpr int kBlinkMs = 400;
  explicit TA2Edit(platform::EventLoop& loop);
  ~TA2Edit() override;

  bool TransParent = false;       // kept only: an edit is always drawn with transparency
  uint32_t FontColor = 0xFFFFFF;  // toolkit colour
  char PassChar = 0;
  std::string FontName = "Arial";
  int FontSize = 9;
  // Background of the syllable in composition (our addition).
  uint16_t CompositionBack = graphics::Pack(6, 9, 18);
  // Our addition: no width limit; a text wider than the field scrolls so that the caret and
  // the syllable in composition stay in sight.
  bool AutoScroll = false;

  bool CaretVisible() const { return caret_visible_; }
  // The blink timer's work (public for tests).
  void Blink();
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(int key, uint32_t shift) override;

 private:
  std::string last_accepted_;
  size_t first_shown_ = 0;  // AutoScroll: the first byte in sight
  bool caret_visible_ = false;
  std::unique_ptr<platform::Timer> timer_;
};

class TA2Memo : public toolkit::TEdit, public TA2Control {
 public:
  static constexpr int kBlinkMs = 400;
  explicit TA2Memo(platform::EventLoop& loop);
  ~TA2Memo() override;
  bool TransParent = false;
  bool CaretVisible() const { return caret_visible_; }
  void Blink();
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;
  void DoEnter() override;
  void DoExit() override;

 private:
  bool caret_visible_ = false;
  std::unique_ptr<platform::Timer> timer_;
};

}  // namespace ui
