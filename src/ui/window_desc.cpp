/*
 * Turns a window's table of descriptions into live controls. The TWindow constructor makes a
 * hidden form and its painter, then takes the rows in order: Make builds the control, the parent
 * takes ownership, and controls_ keeps a plain pointer under its name for Find and Get. Captions
 * and hints go through TUiContext::Text on the way. The context is copied, but the loop, files,
 * fonts, translation table and word filter it refers to must live as long as the window.
 */
#include "ui/window_desc.h"

#include <cstdio>
#include <cstdlib>

#include "data/translation.h"
#include "data/word_filter.h"
#include "platform/text.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"

namespace ui {

std::string TUiContext::Text(const char* utf8) const {
  // Null and empty both give an empty string before any conversion or lookup.
  if (!utf8 || !*utf8) return std::string();
  return Translate(platform::Utf8ToCp949(utf8));
}

std::string TUiContext::Translate(std::string_view cp949) const {
  return translation ? translation->Translate(cp949) : std::string(cp949);
}

std::string TUiContext::Filter(std::string_view cp949) const {
  return words ? words->Filter(cp949) : std::string(cp949);
}

namespace {

std::unique_ptr<toolkit::TControl> Make(const TControlDesc& d, const TUiContext& ctx,
                                        TA2Form* painter) {
  const std::string caption = ctx.Text(d.caption);
  std::unique_ptr<toolkit::TControl> c;
  switch (d.kind) {
    case TKind::kLabel: {
      auto l = std::make_unique<TA2Label>();
      l->Caption = caption;
      l->FontColor = d.font_color;
      if (d.centred) l->Alignment = TTextAlign::kCenter;
      if (d.right) l->Alignment = TTextAlign::kRight;
      c = std::move(l);
      break;
    }
    case TKind::kILabel: {
      auto l = std::make_unique<TA2ILabel>();
      l->Caption = caption;
      c = std::move(l);
      break;
    }
    case TKind::kButton: {
      auto b = std::make_unique<TA2Button>();
      b->FontColor = d.font_color;
      b->FontSelColor = d.font_sel_color;
      if (d.centred) b->Alignment = TTextAlign::kCenter;
      // The kind of the up picture decides for both: the words are painted into the two faces and
      // Caption stays unset.
      if (d.up != pictures::TPictureKind::kNone) {
        b->SetUpImage(pictures::Make(d.up, d.width, d.height, caption, &ctx.Font()));
        b->SetDownImage(pictures::Make(d.down, d.width, d.height, caption, &ctx.Font()));
      } else {
        b->Caption = caption;
      }
      c = std::move(b);
      break;
    }
    case TKind::kPanel: {
      auto p = std::make_unique<TA2Panel>();
      p->Caption = caption;
      c = std::move(p);
      break;
    }
    case TKind::kComboBox: {
      auto cb = std::make_unique<TA2ComboBox>();
      if (d.picture != pictures::TPictureKind::kNone)
        cb->Picture = pictures::Make(d.picture, d.height, d.height, std::string(), nullptr);
      c = std::move(cb);
      break;
    }
    case TKind::kProgressBar:
      c = std::make_unique<TA2ProgressBar>();
      break;
    case TKind::kAnimateButton: {
      auto a = std::make_unique<TA2AnimateButton>(ctx.loop);
      a->QlnFileName = d.qln;
      a->QlnImageCount = d.qln_count;
      c = std::move(a);
      break;
    }
    case TKind::kAnimateImage: {
      auto a = std::make_unique<TA2AnimateImage>(ctx.loop);
      a->QlnFileName = d.qln;
      a->QlnImageCount = d.qln_count;
      c = std::move(a);
      break;
    }
    case TKind::kListBox: {
      auto l = std::make_unique<TA2ListBox>();
      l->FontColor = d.font_color;
      l->ItemHeight = static_cast<uint16_t>(d.item_height);
      c = std::move(l);
      break;
    }
    case TKind::kEdit: {
      auto e = std::make_unique<TA2Edit>(ctx.loop);
      e->FontName = ctx.font_name;
      e->FontColor = d.edit_color;
      e->PassChar = d.pass_char;
      if (d.max_length > 0) e->SetMaxLength(static_cast<size_t>(d.max_length));
      c = std::move(e);
      break;
    }
    case TKind::kMemo:
      c = std::make_unique<TA2Memo>(ctx.loop);
      break;
    case TKind::kPaintLabel:
      c = std::make_unique<TPaintLabel>();
      break;
  }
  c->Name = d.name;
  // Controls that size themselves keep their size unless the description gives one.
  const bool sized = d.width > 0 && d.height > 0;
  c->Left = d.left;
  c->Top = d.top;
  // Both must be positive: a width of 100 with a height of 0 changes neither.
  if (sized) {
    c->Width = d.width;
    c->Height = d.height;
  }
  c->Tag = d.tag;
  c->Hint = ctx.Text(d.hint);
  c->Visible = d.visible;
  if (auto* a2 = dynamic_cast<TA2Control*>(c.get())) a2->ADXForm = painter;
  // Height was written directly, past Resize, so the constructor's count of 16 has to be replaced:
  // a height of 100 with 12 pixel items gives 94 / 12 = 7.
  if (auto* l = dynamic_cast<TA2ListBox*>(c.get())) l->UpdateRowCount();
  // Runs after the file name and image count are set. The qln pointer is dereferenced, so a row
  // without a library needs "" and not null.
  if (auto* a = dynamic_cast<TA2QlnControl*>(c.get()); a && *d.qln) a->LoadLibrary(ctx.files);
  return c;
}

}  // namespace

// form_ is declared before painter_ and so is built first; the painter takes a reference to it.
TWindow::TWindow(const TWindowDesc& desc, const TUiContext& ctx)
    : ctx_(ctx),
      form_(std::make_unique<toolkit::TForm>(nullptr, desc.width, desc.height)),
      painter_(std::make_unique<TA2Form>(*form_)),
      caption_(ctx.Text(desc.caption)) {
  form_->Name = desc.name;
  form_->Left = desc.left;
  form_->Top = desc.top;
  form_->Visible = false;
  painter_->Color = desc.color;
  painter_->ImageFileName = desc.image_file;
  painter_->UpBoxFileName = desc.upbox_file;
  painter_->ShowMethod = desc.show_method;
  painter_->TransParent = desc.transparent;
  painter_->Fonts = &ctx.fonts;
  for (const TControlDesc& d : desc.controls) {
    toolkit::TControl* parent = form_.get();
    if (*d.parent) {
      // Finds just the rows already made, so a parent must come before its children; an unknown
      // name ends the program.
      auto it = controls_.find(d.parent);
      if (it == controls_.end()) Missing(d.parent);
      parent = it->second;
    }
    auto c = Make(d, ctx, painter_.get());
    // The plain pointer is taken before the move empties c. A repeated name replaces the earlier
    // entry in controls_, though both controls stay inserted.
    toolkit::TControl* raw = c.get();
    parent->Insert(std::move(c));
    controls_[d.name] = raw;
  }
  // A failed load does not stop construction; the outcome is kept for Loaded and LoadError.
  loaded_ = painter_->Load(ctx.files, &load_error_);
}

TWindow::~TWindow() = default;

// The callers dereference the looked-up control right after their check, so this must not return.
void TWindow::Missing(const std::string& name) {
  std::fprintf(stderr, "window description: no control \"%s\"\n", name.c_str());
  std::abort();
}

}  // namespace ui
