// Window descriptions as data: each window lists its controls once (class, name, place, size,
// pictures, captions, fonts, tags) in a table; BuildWindow makes the controls from it, so the
// window's own code holds only its behaviour.
//
// Captions and hints are written in UTF-8 and pass through the text translation table once,
// when the controls are made.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/control.h"
#include "ui/a2_form.h"
#include "ui/pictures.h"

namespace platform {
class EventLoop;
class Files;
}  // namespace platform
namespace data {
class TAnsStringClass;
class TWordFilter;
}  // namespace data

namespace ui {

enum class TKind {
  kLabel,
  kILabel,
  kButton,
  kPanel,
  kComboBox,
  kProgressBar,
  kAnimateButton,
  kAnimateImage,
  kListBox,
  kEdit,
  kMemo,
  kPaintLabel,
};

struct TControlDesc {
  TKind kind = TKind::kLabel;
  const char* name = "";
  int left = 0, top = 0, width = 0, height = 0;
  const char* caption = "";  // UTF-8
  const char* parent = "";   // a panel of the same window; empty: the window itself
  int tag = 0;
  uint16_t font_color = 32767;
  uint16_t font_sel_color = 31;
  const char* hint = "";
  bool visible = true;
  bool centred = false;  // captions centred in the control
  bool right = false;    // captions against the control's right edge (labels)
  // Edits.
  int max_length = 0;  // bytes; 0: none
  char pass_char = 0;
  uint32_t edit_color = 0xFFFFFF;  // toolkit colour of the edit's text
  // Pictures drawn by the program (ui/pictures.h); the caption goes on a button's face.
  pictures::TPictureKind picture = pictures::TPictureKind::kNone;
  pictures::TPictureKind up = pictures::TPictureKind::kNone;
  pictures::TPictureKind down = pictures::TPictureKind::kNone;
  // Image library controls.
  const char* qln = "";
  int qln_count = 0;
  // List boxes.
  int item_height = 12;
};

struct TWindowDesc {
  const char* name = "";
  const char* caption = "";  // UTF-8
  int left = 0, top = 0, width = 0, height = 0;
  const char* image_file = "";  // background bitmap of the installation
  const char* upbox_file = "";
  uint16_t color = 0;
  TShowMethod show_method = TShowMethod::FSM_NONE;
  bool transparent = false;
  std::span<const TControlDesc> controls;
};

// A window description made in code: its rows, its window, and the names of rows made at run
// time ("ILabel17"), which stay where they are as more are added (a deque never moves what it
// holds) for as long as the table lives. It may be moved (the names, the rows and the window's
// span into them go along), never copied.
class TDescriptionTable {
 public:
  TDescriptionTable() = default;
  TDescriptionTable(TDescriptionTable&&) = default;
  TDescriptionTable(const TDescriptionTable&) = delete;
  TDescriptionTable& operator=(const TDescriptionTable&) = delete;

  // A name kept by the table, for a row's `name`.
  const char* Name(std::string name) { return names_.emplace_back(std::move(name)).c_str(); }
  std::vector<TControlDesc> rows;
  // The window over the rows (its controls are set to them).
  void SetWindow(TWindowDesc w) {
    window = w;
    window.controls = rows;
  }
  TWindowDesc window;

 private:
  std::deque<std::string> names_;
};

// What the builder and the windows need around them: the loop and the files, and the client's
// own text (its fonts, translation table and word filter; each client has its own).
struct TUiContext {
  platform::EventLoop& loop;
  const platform::Files& files;
  graphics::TFonts& fonts;
  const data::TAnsStringClass* translation = nullptr;  // none: texts as written
  const data::TWordFilter* words = nullptr;            // none: nothing is masked
  std::string font_name = "Arial";                     // CP949

  // A fixed text of the program: UTF-8 converted to CP949 and passed through the translation
  // table.
  std::string Text(const char* utf8) const;
  // A CP949 text passed through the translation table.
  std::string Translate(std::string_view cp949) const;
  // A text players wrote, through the word filter.
  std::string Filter(std::string_view cp949) const;
  graphics::TA2FontClass& Font() const { return fonts.Glyphs; }
};

// A window made from its description: the toolkit form, its painter and its controls by name.
class TWindow {
 public:
  TWindow(const TWindowDesc& desc, const TUiContext& ctx);
  ~TWindow();

  toolkit::TForm& Form() { return *form_; }
  TA2Form& Painter() { return *painter_; }
  // What the window was made with: its client's loop, files and text.
  const TUiContext& Ui() const { return ctx_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string cp949) { caption_ = std::move(cp949); }
  // The control of that name, of that class; nullptr when there is none.
  template <class T>
  T* Find(const std::string& name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : dynamic_cast<T*>(it->second);
  }
  // Like Find, but a missing control is a mistake in the description: it aborts.
  template <class T>
  T& Get(const std::string& name) const {
    T* c = Find<T>(name);
    if (!c) Missing(name);
    return *c;
  }
  // False when a background named by the description could not be loaded (the window is then
  // drawn in its colour); the loader's error in LoadError().
  bool Loaded() const { return loaded_; }
  const std::string& LoadError() const { return load_error_; }

 private:
  [[noreturn]] static void Missing(const std::string& name);
  TUiContext ctx_;
  std::unique_ptr<toolkit::TForm> form_;
  std::unique_ptr<TA2Form> painter_;
  std::map<std::string, toolkit::TControl*> controls_;
  std::string caption_;
  bool loaded_ = true;
  std::string load_error_;
};

}  // namespace ui
