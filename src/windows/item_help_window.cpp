/*
 * Fills and shows a small window about one item. ShowItemHelp sets the picture with its dye, the
 * name and the grade, and has ItemHelpRows cut the description into rows that fit the list. The
 * rows go into the list with their colour tags still in the text; RowColour takes a tag off only
 * when the row is painted. Closing hides the window and hands the focus on through FocusChat, and
 * the next item overwrites what is left in the controls.
 */
#include "windows/item_help_window.h"

#include <algorithm>
#include <cctype>

#include "data/translation.h"
#include "graphics/glyph_font.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/text.h"
#include "scene/char_list.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_form.h"
#include "ui/a2_listbox.h"

namespace windows {

using graphics::Pack;
using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

// Equal to the width of listContent below; rows are cut to this width, so the two change together.
constexpr int kRowWidth = 220;
constexpr int kBottomHeight = 117;

const TControlDesc kItemHelp[] = {
    {.kind = TKind::kILabel, .name = "imgItem", .left = 21, .top = 17, .width = 32, .height = 32},
    {.kind = TKind::kLabel,
     .name = "lbItemName",
     .left = 64,
     .top = 27,
     .width = 129,
     .height = 17,
     .centred = true},
    {.kind = TKind::kLabel,
     .name = "lbGrade",
     .left = 208,
     .top = 19,
     .width = 33,
     .height = 17,
     .centred = true},
    {.kind = TKind::kListBox,
     .name = "listContent",
     .left = 16,
     .top = 60,
     .width = 220,
     .height = 96,
     .item_height = 14},
    {.kind = TKind::kButton,
     .name = "btnClose",
     .left = 196,
     .top = 164,
     .width = 44,
     .height = 18,
     .caption = "닫기"},
};
const ui::TWindowDesc kItemHelpWindow = {.name = "TfrmItemHelp",
                                         .left = 100,
                                         .top = 100,
                                         .width = 256,
                                         .height = 187,
                                         .image_file = ".\\ect\\itembase2.bmp",
                                         .controls = kItemHelp};

// A text of the translation table with its "%d" replaced by the number (the table is data: its
// text is never used as a format).
std::string WithNumber(const ui::TUiContext& ui, const char* utf8, int64_t n) {
  std::string text = ui.Text(utf8);
  // Only the first "%d" is replaced: "[%d품]" with 3 gives "[3품]". A table text without "%d" comes
  // back unchanged, without the number.
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

}  // namespace

// The outer loop takes one paragraph at a time off rest, the inner one cuts it into rows.
// "ab<br><br>cd" gives "ab", an empty row and "cd", while an empty description still gives one
// empty row. A colour tag is ordinary text here, so in a paragraph of several rows only the first
// one carries it.
std::vector<std::string> ItemHelpRows(const ui::TUiContext& ui, std::string_view description,
                                      int32_t price, int width) {
  std::vector<std::string> rows;
  std::string rest(description);
  while (true) {
    std::string paragraph = shell::SplitAtText(rest, "<br>");
    // A paragraph is at least one row, even when empty.
    do {
      auto [head, tail] = ui.Font().SplitToWidth(paragraph, width);
      if (head.empty() && !tail.empty()) {  // one character wider than the row: it stands alone
        // Takes the whole first character, which may be several bytes long. Without this step the
        // tail would never get shorter and the inner loop would not end.
        const size_t n = shell::NextCharStart(tail, 0);
        head = tail.substr(0, n);
        tail = tail.substr(n);
      }
      rows.push_back(std::move(head));
      // A row that begins where a line was cut at a blank starts at its first word.
      if (!tail.empty() && tail[0] == ' ') tail.erase(0, 1);
      // A tail that was just one blank is empty by now, so it ends the paragraph without adding a
      // row.
      paragraph = std::move(tail);
    } while (!paragraph.empty());
    if (rest.empty()) break;
  }
  if (price > 0) {
    rows.emplace_back();
    rows.push_back(WithNumber(ui, "가격 : %d 전", price));
  }
  return rows;
}

// "<C1>Fire" gives "Fire" in the colour of c1. A row that doesn't open with '<', or has no '>',
// comes back whole in the default colour 32767. An unknown tag is still cut off, but the colour
// stays the default.
std::pair<std::string, uint16_t> RowColour(const std::string& row) {
  if (row.empty() || row[0] != '<') return {row, 32767};
  const size_t end = row.find('>');
  if (end == std::string::npos) return {row, 32767};
  std::string tag = row.substr(1, end - 1);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of non-ASCII text can have as plain char.
  for (char& ch : tag) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  struct Colour {
    const char* tag;
    uint16_t colour;
  };
  static const Colour kColours[] = {{"c1", Pack(30, 0, 0)},  {"c2", Pack(30, 15, 0)},
                                    {"c3", Pack(30, 30, 0)}, {"c4", Pack(0, 30, 0)},
                                    {"c5", Pack(0, 0, 30)},  {"c6", Pack(15, 0, 30)},
                                    {"c7", Pack(30, 0, 30)}};
  uint16_t colour = 32767;
  for (const Colour& c : kColours)
    if (tag == c.tag) colour = c.colour;
  return {row.substr(end + 1), colour};
}

TfrmItemHelp::TfrmItemHelp(shell::TSession& session, const ui::TUiContext& ctx,
                           const graphics::TA2ImageLib* view)
    : session_(session), window_(std::make_unique<ui::TWindow>(kItemHelpWindow, ctx)) {
  list_ = &window_->Get<ui::TA2ListBox>("listContent");
  list_->ItemMerginX = 4;
  list_->ItemMerginY = 4;
  list_->UpdateRowCount();
  if (view) {
    list_->SetDownButtonImages(view->Images(18), view->Images(19));
    list_->SetUpButtonImages(view->Images(20), view->Images(21));
    list_->SetThumbImages(view->Images(22), view->Images(23));
  }
  list_->OnAdxDrawItem = [this](TA2Image& surface, int, const std::string& text,
                                const toolkit::TRect& rect, bool) {
    ui::pictures::Fill(surface, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top,
                       0);
    const auto [shown, colour] = RowColour(text);
    window_->Ui().Font().DrawText(surface, rect.Left, rect.Top, shown, colour);
  };
  ui::TA2Button& close = window_->Get<ui::TA2Button>("btnClose");
  ui::UseDrawnFaces(close);
  close.OnClick = [this] {
    window_->Form().Hide();
    if (FocusChat) FocusChat();
  };
  window_->Get<ui::TA2Label>("lbItemName").Shadow = true;
  window_->Get<ui::TA2Label>("lbGrade").Shadow = true;
  ui::MoveByBackground(window_->Form(), 480 - kBottomHeight);
}

TfrmItemHelp::~TfrmItemHelp() = default;

bool TfrmItemHelp::Visible() const { return window_->Form().Visible; }
// Refers to the label's own caption, so the text changes with the next ShowItemHelp; copy it to
// keep it. The same goes for Grade.
const std::string& TfrmItemHelp::Name() const {
  return window_->Get<ui::TA2Label>("lbItemName").Caption;
}
const std::string& TfrmItemHelp::Grade() const {
  return window_->Get<ui::TA2Label>("lbGrade").Caption;
}

void TfrmItemHelp::ShowItemHelp(const net::SItemDetails& m) {
  ui::TA2ILabel& image = window_->Get<ui::TA2ILabel>("imgItem");
  const scene::TDye dye = scene::DyeOf(m.colour);
  image.DyeColor = dye.tint;
  image.DyeBrightness = static_cast<int16_t>(dye.brightness);
  // There is no picture when the image number is 0, when ItemImage isn't set or when it finds
  // none; the control then gets a plain background instead.
  const TA2Image* picture = m.image != 0 && ItemImage ? ItemImage(m.image) : nullptr;
  image.SetA2Image(picture);
  if (!picture) image.SetBackColor(0);
  list_->Clear();
  window_->Get<ui::TA2Label>("lbItemName").Caption = m.name;
  window_->Get<ui::TA2Label>("lbGrade").Caption =
      m.grade != 0 ? WithNumber(window_->Ui(), "[%d품]", m.grade) : std::string();
  for (std::string& row : ItemHelpRows(window_->Ui(), m.description, m.price, kRowWidth))
    list_->AddItem(std::move(row));
  window_->Form().Show();
  if (HideMagicWindows) HideMagicWindows();
  // Counts the price rows too: six description rows with a price make 8, and the list takes the
  // focus. With 7 or fewer this function doesn't move the focus.
  if (list_->ItemCount() > 7) list_->SetFocus();
}
}  // namespace windows
