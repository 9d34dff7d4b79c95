// TA2Form: the painter of a skinned window. It keeps the window image (the window's size),
// rebuilds it from the background and from every skinned control of the window, and puts it
// onto the back screen at the window's place (DrawTo), faded, darkened or with transparency as
// the window asks. A window that keeps its picture (KeepPicture) rebuilds it only when its
// paint key changed: what the background, the window's own painting and every control's
// painting depend on.
//
// TA2Control is what every skinned control is besides its toolkit control: it paints itself
// into the window image of its ADXForm, and says what that painting depends on (PaintKey).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "graphics/glyph_font.h"
#include "graphics/image.h"
#include "toolkit/control.h"

namespace platform {
class Files;
}

namespace ui {

class TA2Form;

// What a picture depends on, as bytes: two equal keys stand for the same picture. Pictures go
// in by identity (where the object and its pixels lie, and its size); whoever changes a picture's
// pixels in place hands it over again, which counts as a change (TA2Control::Changed).
class TPaintKey {
 public:
  void Clear() { bytes_.clear(); }
  template <class T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T>
  void Add(T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes_.append(raw, sizeof(T));
  }
  void Add(const void* pointer) { Add(reinterpret_cast<uintptr_t>(pointer)); }
  void Add(const std::string& text) {
    Add(text.size());
    bytes_.append(text);
  }
  void Add(const char* text) = delete;
  void Add(const graphics::TA2Image* image);
  void Add(const std::optional<graphics::TA2Image>& image) { Add(image ? &*image : nullptr); }
  bool operator==(const TPaintKey& other) const { return bytes_ == other.bytes_; }
  void swap(TPaintKey& other) noexcept { bytes_.swap(other.bytes_); }

 private:
  std::string bytes_;
};

class TA2Control {
 public:
  virtual ~TA2Control() = default;
  // The window this control paints into; nullptr: it paints nowhere.
  TA2Form* ADXForm = nullptr;
  virtual void AdxPaint() = 0;
  // Adds what AdxPaint depends on besides the toolkit control's place, size, visibility,
  // enabling, focus and hint (the window adds those). False: the control cannot say, and a
  // window holding it is painted again every frame.
  virtual bool PaintKey(TPaintKey& key) const {
    (void)key;
    return false;
  }
  // Counts changes made through the control's setters (a picture handed over, even the same
  // one again): part of the key.
  void Changed() { ++changes_; }
  uint32_t Changes() const { return changes_; }

 private:
  uint32_t changes_ = 0;
};

enum class TShowMethod { FSM_NONE, FSM_DITHER, FSM_DARKEN };

class TA2Form {
 public:
  static constexpr int kHiddenFade = 4;
  static constexpr uint16_t kShadowBlack = 1057;
  static constexpr uint16_t kWhite = 32767;

  explicit TA2Form(toolkit::TForm& window);
  ~TA2Form();
  TA2Form(const TA2Form&) = delete;
  TA2Form& operator=(const TA2Form&) = delete;

  uint16_t Color = 0;
  std::string ImageFileName;
  std::string UpBoxFileName;
  TShowMethod ShowMethod = TShowMethod::FSM_NONE;
  bool TransParent = false;
  std::function<void(graphics::TA2Image& image)> OnAdxPaintStart;
  std::function<void(graphics::TA2Image& image)> OnAdxPaint;
  // What OnAdxPaintStart and OnAdxPaint depend on; without it a window that has either is
  // painted again every frame. False: not now.
  std::function<bool(TPaintKey& key)> OnPaintKey;
  // Rebuild the window image only when the paint key changed (off: every frame, as before).
  bool KeepPicture = false;
  // For tests: a kept picture is built again all the same, compared with the kept one (a
  // difference counts as stale) and replaced.
  bool VerifyKept = false;
  struct TKeepCounts {
    int64_t composed = 0;  // frames the picture was built
    int64_t kept = 0;      // frames the kept picture was drawn
    int64_t stale = 0;     // VerifyKept: kept pictures that differed from a fresh one
  };
  const TKeepCounts& KeepCounts() const { return keep_counts_; }
  // The client's text its controls draw with (none: they draw no text).
  graphics::TFonts* Fonts = nullptr;
  graphics::TA2FontClass* Font() const { return Fonts ? &Fonts->Glyphs : nullptr; }

  // Once the window and its controls exist: follows the window's showing and hiding,
  // loads the background and up-box bitmaps named above (false with the loader's error when
  // one is missing or not an 8-bit bitmap; the window is then drawn in Color), makes the
  // window image and collects the skinned controls in tree order.
  bool Load(const platform::Files& files, std::string* error = nullptr);
  // Collects the skinned controls again (after controls were added).
  void CollectControls();
  // The background from a bitmap file; an empty name clears the background to 0.
  bool LoadBackImage(const platform::Files& files, const std::string& name, std::string* error);
  // A background drawn by the program.
  void SetBackImage(graphics::TA2Image image);
  void SetUpBoxImage(graphics::TA2Image image);
  bool HasBackImage() const { return has_back_; }

  // Called by the controls while they paint: the text is drawn by the DrawTo in progress.
  void SetHintText(int x, int y, const std::string& text);
  const std::string& HintText() const { return hint_text_; }
  void PaintControls();
  // Rebuilds the window image and puts it onto target at the window's Left and Top.
  void DrawTo(graphics::TA2Image& target);
  // The same in two steps, once a frame: the picture made ready (false: nothing to draw), then
  // put onto target. In between, Covers says whether it will hide every pixel of the window's
  // rectangle (drawn whole, opaque, with no 0 where it is drawn with transparency).
  bool Prepare();
  bool Covers() const;
  void Blit(graphics::TA2Image& target);

  toolkit::TForm& Window() { return window_; }
  graphics::TA2Image& WindowImage() { return image_; }
  const std::vector<TA2Control*>& ControlsList() const { return controls_; }
  int FadeLevel() const { return fade_; }
  bool Shown() const { return shown_; }

 private:
  // The key of what the window image would show now; false when it cannot be said.
  bool BuildKey(TPaintKey& key) const;
  void Compose();

  toolkit::TForm& window_;
  std::vector<const toolkit::TControl*> tree_;  // the toolkit side of controls_
  TPaintKey key_, last_key_;
  bool composed_ = false;
  bool prepared_ = false;
  mutable bool opaque_known_ = false, opaque_ = false;
  uint32_t back_changes_ = 0;
  TKeepCounts keep_counts_;
  graphics::TA2Image verify_;
  int hint_x_ = 0, hint_y_ = 0;
  std::string hint_text_;
  int fade_ = kHiddenFade;
  bool shown_ = false;
  std::vector<TA2Control*> controls_;
  graphics::TA2Image image_;
  graphics::TA2Image back_;
  graphics::TA2Image upbox_;
  bool has_back_ = false;
  bool has_upbox_ = false;
};

// The control's top-left corner in its window's image.
inline std::pair<int, int> WindowPos(const toolkit::TControl& c) { return c.OriginInForm(); }

}  // namespace ui
