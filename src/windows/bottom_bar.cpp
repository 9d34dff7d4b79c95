/*
 * Runs the strip along the bottom of the screen: gauges, recent chat rows, the typing line, eight
 * shortcut slots and the page buttons. Server messages arrive through the ApplyMessage overloads
 * and end up in gauge positions, captions and chat lines, while keys come in through ChatKeyDown
 * and leave as a sent line, a used magic or a call into the shared key handler. Two values steer
 * the typing line: locked_ is the lasting mode, and the edit's ReadOnly says whether the line is
 * closed right now. Slots keep a magic's name and icon, never its index, and are read from the ini
 * at construction and written back at destruction. The Links callbacks may be unset, so they are
 * tested before use.
 */
#include "windows/bottom_bar.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "data/archive.h"
#include "data/translation.h"
#include "data/word_filter.h"
#include "graphics/glyph_font.h"
#include "graphics/image.h"
#include "net/client_messages.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/text.h"
#include "shell/ini_file.h"
#include "shell/log.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "toolkit/desktop.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"
#include "ui/pictures.h"
#include "windows/chat_manager.h"
#include "windows/game_keys.h"
#include "windows/history_window.h"

namespace windows {

using graphics::Pack;
using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;
namespace vk = platform::vk;

namespace {

using ui::pictures::Fill;
using ui::pictures::kDarkGold;
using ui::pictures::kGold;
using ui::pictures::kPaper;
using ui::pictures::kWood;
using ui::pictures::kWoodLight;
// Ground used wherever a background value is 0, both under the gauges and under the chat rows.
const uint16_t kInset = ui::pictures::kSunken;

// Left edges of the painted sockets. They repeat the lblShortcut0 to lblShortcut7 positions in
// kControls, so a slot has to be moved in both places or its icon leaves its socket.
constexpr int kSlotX[TFrmBottom::kSlots] = {167, 194, 221, 248, 352, 379, 406, 433};
// Paired by index with kFlatFaces: entry i of one belongs to entry i of the other, so both need
// the same length and order.
constexpr const char* kFlatButtons[] = {"BtnItem",      "BtnMagic", "BtnMystery",
                                        "BtnBestMagic", "BtnSkill", "BtnExit"};
// One syllable on each small face; the hint says the whole.
constexpr const char* kFlatFaces[] = {"템", "무", "술", "절", "기", "종"};

// A toolkit colour (0x00BBGGRR) as a pixel.
uint16_t Colour(uint32_t c) { return ui::ToolkitColorToPixel(c); }

// Positions are relative to the window. EdChatX sits at top 124, below the window's height of 117,
// so it can hold the keyboard focus without being seen. The names are the lookup keys used
// throughout the constructor and the handlers.
const TControlDesc kControls[] = {
    {.kind = TKind::kLabel, .name = "Image1", .left = 0, .top = 0, .width = 640, .height = 117},
    {.kind = TKind::kLabel, .name = "UseMagic1", .left = 15, .top = 35, .width = 120, .height = 12},
    {.kind = TKind::kLabel, .name = "UseMagic2", .left = 15, .top = 47, .width = 120, .height = 12},
    {.kind = TKind::kLabel, .name = "UseMagic3", .left = 15, .top = 59, .width = 120, .height = 12},
    {.kind = TKind::kLabel, .name = "UseMagic4", .left = 15, .top = 71, .width = 120, .height = 12},
    {.kind = TKind::kLabel,
     .name = "LbPos",
     .left = 51,
     .top = 96,
     .width = 40,
     .height = 13,
     .centred = true},
    {.kind = TKind::kILabel,
     .name = "lblShortcut0",
     .left = 167,
     .top = 0,
     .width = 24,
     .height = 24,
     .tag = 0},
    {.kind = TKind::kILabel,
     .name = "lblShortcut1",
     .left = 194,
     .top = 0,
     .width = 24,
     .height = 24,
     .tag = 1},
    {.kind = TKind::kILabel,
     .name = "lblShortcut2",
     .left = 221,
     .top = 0,
     .width = 24,
     .height = 24,
     .tag = 2},
    {.kind = TKind::kILabel,
     .name = "lblShortcut3",
     .left = 248,
     .top = 0,
     .width = 24,
     .height = 24,
     .tag = 3},
    {.kind = TKind::kILabel,
     .name = "lblShortcut4",
     .left = 352,
     .top = 0,
     .width = 24,
     .height = 24,
     .tag = 4},
    {.kind = TKind::kILabel,
     .name = "lblShortcut5",
     .left = 379,
     .top = 0,
     .width = 24,
     .height = 24,
     .tag = 5},
    {.kind = TKind::kILabel,
     .name = "lblShortcut6",
     .left = 406,
     .top = 0,
     .width = 24,
     .height = 24,
     .tag = 6},
    {.kind = TKind::kILabel,
     .name = "lblShortcut7",
     .left = 433,
     .top = 0,
     .width = 24,
     .height = 24,
     .tag = 7},
    {.kind = TKind::kButton,
     .name = "BtnSelMagic",
     .left = 101,
     .top = 88,
     .width = 48,
     .height = 29,
     .caption = "설정"},
    {.kind = TKind::kButton,
     .name = "BtnWAttrib",
     .left = 448,
     .top = 88,
     .width = 52,
     .height = 29,
     .caption = "정보"},
    {.kind = TKind::kButton,
     .name = "BtnItem",
     .left = 499,
     .top = 93,
     .width = 23,
     .height = 21,
     .hint = "아이템"},
    {.kind = TKind::kButton,
     .name = "BtnMagic",
     .left = 522,
     .top = 93,
     .width = 23,
     .height = 21,
     .hint = "무공"},
    {.kind = TKind::kButton,
     .name = "BtnMystery",
     .left = 545,
     .top = 93,
     .width = 23,
     .height = 21,
     .hint = "술장법"},
    {.kind = TKind::kButton,
     .name = "BtnBestMagic",
     .left = 568,
     .top = 93,
     .width = 23,
     .height = 21,
     .hint = "절세무공"},
    {.kind = TKind::kButton,
     .name = "BtnSkill",
     .left = 591,
     .top = 93,
     .width = 23,
     .height = 21,
     .hint = "기술"},
    {.kind = TKind::kButton,
     .name = "BtnExit",
     .left = 614,
     .top = 93,
     .width = 23,
     .height = 21,
     .hint = "게임종료"},
    {.kind = TKind::kEdit, .name = "EdChat", .left = 156, .top = 92, .width = 285, .height = 15},
    {.kind = TKind::kEdit, .name = "EdChatX", .left = 156, .top = 124, .width = 285, .height = 15},
};

// Top 363 plus height 117 ends at 480, and Image1 covers the same 640 by 117 area with the painted
// background.
const ui::TWindowDesc kWindow = {
    .name = "TFrmBottom",
    .left = 0,
    .top = 363,
    .width = 640,
    .height = 117,
    .color = 0,
    .controls = kControls,
};

using shell::Hundredths;

}  // namespace

// Lays the ground over the full width first and then the filled part on top, so a BackColor other
// than 0 shows as a second colour behind the bar. The energy gauge relies on this when its value
// exceeds the maximum.
void TBarGauge::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  const auto [x, y] = ui::WindowPos(*this);
  TA2Image& img = ADXForm->WindowImage();
  // A black background is drawn as the bar's sunken ground.
  Fill(img, x, y, Width, Height, BackColor ? BackColor : kInset);
  Fill(img, x, y, FillWidth(), Height, BarColor);
  PaintHint();
}

// Collects the values the picture is drawn from. Position and Max enter through FillWidth(), so a
// change too small to move the bar by a pixel leaves the key alone. Anything new that AdxPaint
// draws from belongs here too.
bool TBarGauge::PaintKey(ui::TPaintKey& key) const {
  key.Add(BackColor);
  key.Add(BarColor);
  key.Add(FillWidth());
  key.Add(hover_);
  return true;
}

// The last four chat lines, each on its own background in its own colour.
class TChatRows : public toolkit::TControl, public ui::TA2Control {
 public:
  // Four rows of 14 pixels make the 56 pixels of height that the constructor gives this control.
  static constexpr int kRows = 4, kRowHeight = 14;
  // Keeps only a reference, so the chat manager has to outlive this control.
  explicit TChatRows(const TChatManager& chat) : chat_(chat) {}
  void AdxPaint() override {
    if (!ADXForm || !Showing()) return;
    const auto [x0, y0] = ui::WindowPos(*this);
    TA2Image& img = ADXForm->WindowImage();
    const auto& lines = chat_.Lines();
    // Rows without a line borrow the oldest line's background, so a short chat still looks like
    // one block.
    const uint16_t first_back = lines.empty() ? 0 : lines.front().Background();
    for (int r = 0; r < kRows; ++r) {
      const size_t count = lines.size();
      const size_t index = count <= 3 ? static_cast<size_t>(r) : count - 4 + static_cast<size_t>(r);
      const int y = y0 + r * kRowHeight;
      if (index >= count) {
        Fill(img, x0, y, Width, kRowHeight, first_back ? first_back : kInset);
        continue;
      }
      const TChatLine& line = lines[index];
      Fill(img, x0, y, Width, kRowHeight, line.Background() ? line.Background() : kInset);
      // A text colour of 0 counts as unset and is drawn in light grey.
      if (graphics::TA2FontClass* font = ADXForm->Font())
        font->DrawText(img, x0 + 2, y + 1, line.text,
                       line.Colour() ? line.Colour() : Pack(28, 28, 28));
    }
  }
  // Follows the same choice of lines as AdxPaint. The first line's background is added separately
  // because empty rows are painted with it, even though that line itself may have scrolled out of
  // the last four.
  bool PaintKey(ui::TPaintKey& key) const override {
    const auto& lines = chat_.Lines();
    key.Add(lines.empty() ? uint16_t{0} : lines.front().Background());
    const size_t first = lines.size() <= 3 ? 0 : lines.size() - 4;
    key.Add(lines.size() - first);
    for (size_t i = first; i < lines.size(); ++i) {
      key.Add(lines[i].text);
      key.Add(lines[i].value);
    }
    return true;
  }

 private:
  const TChatManager& chat_;
};

// Used both as the edit's length limit and as the cut in SendLine, so a full line still fits one
// message.
size_t TFrmBottom::MaxChatBytes() {
  // Code, the text's two-byte length, the text.
  return static_cast<size_t>(net::TConnection::kMaxMessage) - 3;
}

// The order matters: controls are created and named first, since BuildPictures and the wiring look
// them up by name, and the slots are read last because ShowSlot writes through slot_labels_. Links
// is not filled in here, so the icons may need a later ShowShortcuts. The handlers capture this
// and the controls by reference, which ties them to the window's lifetime.
TFrmBottom::TFrmBottom(shell::TSession& session, const ui::TUiContext& ctx, TfrmHistory& history,
                       ui::TDragItem& drag_item, TGameKeys& game_keys)
    : session_(session),
      history_(history),
      chat_(history.Chat()),
      keys_(game_keys),
      drag_item_(drag_item),
      window_(std::make_unique<ui::TWindow>(kWindow, ctx)) {
  toolkit::TForm& form = window_->Form();
  // The gauges and the chat rows.
  struct GaugeDesc {
    const char* name;
    int left, top, width, height, max;
  };
  // PGSkillLevel2 has a maximum of 9 because ShowSkillLevel gives it a single digit; the others
  // start at 100 until a message sets their range.
  const GaugeDesc gauges[] = {
      {"PGEnergy", 570, 20, 58, 5, 100},   {"PGInPower", 568, 34, 58, 5, 100},
      {"PgOutPower", 568, 48, 58, 5, 100}, {"PgMagic", 571, 61, 59, 6, 100},
      {"PgLife", 574, 75, 59, 6, 100},     {"PGSkillLevel1", 36, 10, 50, 3, 100},
      {"PGSkillLevel2", 36, 15, 50, 3, 9}};
  // One colour for each row of gauges, matched by index.
  const uint16_t bars[] = {Colour(4473924), Pack(6, 12, 28), Pack(8, 24, 8), Pack(20, 8, 26),
                           Pack(28, 4, 4),  Pack(28, 22, 6), Pack(22, 14, 4)};
  for (size_t i = 0; i < std::size(gauges); ++i) {
    const GaugeDesc& d = gauges[i];
    auto* g = form.Add<TBarGauge>();
    g->Name = d.name;
    g->SetBounds(d.left, d.top, d.width, d.height);
    g->Max = d.max;
    g->BarColor = bars[i];
    // Without a painter AdxPaint returns at once, so controls added by hand need this set.
    g->ADXForm = &window_->Painter();
    gauges_.push_back(g);
  }
  rows_ = form.Add<TChatRows>(chat_);
  rows_->Name = "LbChat";
  rows_->SetBounds(146, 29, 330, 56);
  rows_->ADXForm = &window_->Painter();
  window_->Painter().CollectControls();

  BuildPictures();
  for (int i = 0; i < 4; ++i) {
    use_magic_[static_cast<size_t>(i)] =
        &window_->Get<ui::TA2Label>("UseMagic" + std::to_string(i + 1));
    use_magic_[static_cast<size_t>(i)]->FontColor = ui::TA2Form::kWhite;
    use_magic_[static_cast<size_t>(i)]->Shadow = true;
  }
  window_->Get<ui::TA2Label>("LbPos").Shadow = true;

  // The chat line and its stand-in while locked.
  edit_ = &window_->Get<ui::TA2Edit>("EdChat");
  edit_x_ = &window_->Get<ui::TA2Edit>("EdChatX");
  edit_->AutoScroll = true;
  edit_->SetMaxLength(MaxChatBytes());
  edit_->FontColor = 0xFFFFFF;
  edit_x_->ReadOnly = true;
  edit_x_->TabStop = false;
  auto keys = [this](int& key, uint32_t shift) { ChatKeyDown(key, shift); };
  edit_->OnKeyDown = keys;
  edit_x_->OnKeyDown = keys;
  edit_->OnKeyUp = [this](int&, uint32_t shift) { last_shift_ = shift; };
  // Some keys open the line with their character already in it. The key press that follows would
  // type it a second time, so a press matching swallow_ is dropped once: Shift+1 on a locked line
  // gives "!", not "!!".
  edit_->OnKeyPress = [this](std::string& text) {
    if (swallow_ && text.size() == 1 && text[0] == swallow_) {
      swallow_ = 0;
      text.clear();
      return;
    }
    // Any other text ends the wait, so a mark typed later is not lost.
    swallow_ = 0;
    // "//" answers the last whisper.
    if (text == "/" && edit_->Text() == "/") {
      // The text is the character about to be inserted. It is dropped because StartWhisper
      // replaces the whole line, including the first slash.
      text.clear();
      StartWhisper(chat_.LastSender());
    }
  };
  edit_->OnEnter = [this] {
    if (edit_->ReadOnly) {
      FocusChat();
      return;
    }
    shell::SetImeMode(session_.input, platform::ImeMode::kHangul);
  };
  // The reverse of the handler above. The two conditions exclude each other, so the focus cannot
  // bounce between the edits.
  edit_x_->OnEnter = [this] {
    if (!edit_->ReadOnly) FocusChat();
  };

  // The chat rows: a press gives the chat line the focus, a click shows or hides the overlay.
  rows_->OnMouseDown = [this](platform::MouseButton, int, int) { FocusChat(); };
  rows_->OnClick = [this] { session_.ChatOverlay = !session_.ChatOverlay; };

  // Buttons.
  for (const char* name : {"BtnSelMagic", "BtnWAttrib", "BtnItem", "BtnMagic", "BtnMystery",
                           "BtnBestMagic", "BtnSkill", "BtnExit"}) {
    ui::TA2Button& b = window_->Get<ui::TA2Button>(name);
    const std::string n = name;
    // The focus returns to the chat line after the action, so the chat keys keep working after a
    // mouse click.
    b.OnClick = [this, n] {
      ButtonClicked(n);
      FocusChat();
    };
    // The six small buttons have room for one syllable only, so their full name goes to the status
    // text. The two larger ones carry a caption and have no hint in kControls.
    if (n != "BtnSelMagic" && n != "BtnWAttrib")
      b.OnMouseMove = [this, &b](int, int) { session_.StatusText = b.Hint; };
  }

  // Shortcut slots.
  for (int s = 0; s < kSlots; ++s) {
    ui::TA2ILabel& l = window_->Get<ui::TA2ILabel>("lblShortcut" + std::to_string(s));
    slot_labels_[static_cast<size_t>(s)] = &l;
    l.OnClick = [this, s] { ClickShortcut(s); };
    // Same action as a single click, so a quick second press also reaches the slot.
    l.OnDblClick = [this, s] { ClickShortcut(s); };
    // Accepts exactly the source kinds that the drop handler below can turn into an index; a new
    // kind has to be added to both.
    l.OnDragOver = [](toolkit::TDragObject& o, int, int) {
      const auto* d = dynamic_cast<ui::TDragItem*>(&o);
      return d && (d->SourceKind == 4 || d->SourceKind == 5 || d->SourceKind == 15 ||
                   d->SourceKind == 24 || d->SourceKind == 28);
    };
    l.OnDragDrop = [this, s](toolkit::TDragObject& o, int, int) {
      const auto* d = dynamic_cast<ui::TDragItem*>(&o);
      if (!d) return;
      // Each source page starts at its own base in the common magic numbering, 30 apart. Slot 7
      // dragged from kind 24 becomes 7 + 90 = 97.
      const int base = d->SourceKind == 5    ? 0
                       : d->SourceKind == 4  ? 30
                       : d->SourceKind == 15 ? 60
                       : d->SourceKind == 24 ? 90
                       : d->SourceKind == 28 ? 120
                                             : -1;
      if (base < 0 || !Links.MagicAt) return;
      const auto magic = Links.MagicAt(d->SourceSlot + base);
      if (!magic) return;
      TMagicEntry& slot = slots_[static_cast<size_t>(s)];
      // Only the name and icon are kept. The index is looked up again by name at each use, so the
      // slot still finds its magic after the magic has moved to another place.
      slot.name = std::string(shell::FitBytes(magic->name, kMaxMagicName));
      slot.icon = magic->icon;
      ShowSlot(s);
    };
    l.OnMouseMove = [this, s, &l](int, int) {
      const TMagicEntry& slot = slots_[static_cast<size_t>(s)];
      // Cleared first so that an empty slot, or one whose magic is not found, does not go on
      // showing an earlier hint.
      l.Hint.clear();
      if (slot.name.empty() || !Links.FindMagic || !Links.MagicAt) return;
      const int index = Links.FindMagic(slot.name);
      if (index < 0) return;
      if (const auto m = Links.MagicAt(index)) l.Hint = m->hint;
    };
    // A slot without an icon cannot be dragged. The drag object is shared, so each field is set
    // here to leave nothing over from an earlier drag.
    l.OnStartDrag = [this, s]() -> toolkit::TDragObject* {
      if (slots_[static_cast<size_t>(s)].icon <= 0) return nullptr;
      drag_item_.SourceSlot = s;
      drag_item_.SourceKind = ui::drag::kShortcut;
      drag_item_.SourceId = 0;
      drag_item_.SourceX = 0;
      drag_item_.SourceY = 0;
      return &drag_item_;
    };
  }
  ReadShortcuts();

  // A click on a history line starts a whisper to its speaker.
  history_.OnStartWhisper = [this](const std::string& name) { StartWhisper(name); };
  // The four kinds of chat lines are shown from the start.
  session_.ShowShout = session_.ShowGuild = session_.ShowNotice = session_.ShowNormal = true;
}

TFrmBottom::~TFrmBottom() {
  // The callback captures this, so it is removed before the object goes; the history window is
  // held by reference and may live longer.
  history_.OnStartWhisper = nullptr;
  WriteShortcuts();
}

TBarGauge& TFrmBottom::Gauge(const std::string& name) {
  for (TBarGauge* g : gauges_)
    if (g->Name == name) return *g;
  // Names come from the fixed table in the constructor, so an unknown one is a programming error
  // and there is no gauge to return.
  std::abort();
}

ui::TA2Label& TFrmBottom::Label(const std::string& name) {
  return window_->Get<ui::TA2Label>(name);
}

// Paints everything that stays still into one picture for Image1, leaving gauges, captions and
// icons to be drawn by their own controls. Coordinates are repeated from kControls and the gauge
// table, so a moved control needs its frame moved here too.
void TFrmBottom::BuildPictures() {
  TA2Image img(640, 117);
  img.Clear(kWood);
  // Grain.
  for (int y = 0; y < 117; y += 3)
    for (int x = (y * 7) % 11; x < 640; x += 17) Fill(img, x, y, 9, 1, kWoodLight);
  Fill(img, 0, 0, 640, 1, kGold);
  Fill(img, 0, 116, 640, 1, kDarkGold);
  // The magics in use and their level.
  ui::pictures::Sunken(img, 8, 30, 132, 56);
  // One frame for both training bars, which lie at tops 10 and 15 with a height of 3 each, inside
  // its 8 pixels.
  ui::pictures::Sunken(img, 36, 10, 50, 8);
  window_->Ui().Font().DrawText(img, 8, 8, window_->Ui().Text("수련"), kPaper);
  window_->Ui().Font().DrawText(img, 8, 96, window_->Ui().Text("위치"), kPaper);
  ui::pictures::Sunken(img, 44, 95, 54, 15);
  // The chat: four lines over the line being typed.
  ui::pictures::Sunken(img, 146, 29, 330, 56);
  ui::pictures::Sunken(img, 152, 90, 292, 19, Pack(1, 1, 2));
  // The shortcut sockets with their keys.
  for (int s = 0; s < kSlots; ++s) {
    ui::pictures::Sunken(img, kSlotX[s], 1, 24, 24);
    window_->Ui().Font().DrawText(img, kSlotX[s] + 25 - 6, 16, std::to_string(s + 1), kDarkGold);
  }
  // Between the two groups of sockets, the game's mark.
  window_->Ui().Font().DrawText(img, 282, 6, "MORVANE", kGold);
  window_->Ui().Font().DrawText(img, 283, 7, "MORVANE", kDarkGold);
  // The gauges' names and rails.
  const char* names[] = {"원기", "내공", "외공", "마력", "생명"};
  // The bounds of the first five gauges, repeated so that each rail lies exactly under its bar.
  const int rails[][4] = {
      {570, 20, 58, 5}, {568, 34, 58, 5}, {568, 48, 58, 5}, {571, 61, 59, 6}, {574, 75, 59, 6}};
  for (int i = 0; i < 5; ++i) {
    window_->Ui().Font().DrawText(img, 530, rails[i][1] - 4, window_->Ui().Text(names[i]), kPaper);
    ui::pictures::Sunken(img, rails[i][0], rails[i][1], rails[i][2], rails[i][3]);
  }
  // The picture is moved away here, so all drawing into it has to come before this line.
  window_->Get<ui::TA2Label>("Image1").Picture = std::move(img);

  // Button faces.
  for (const char* name : {"BtnSelMagic", "BtnWAttrib"}) {
    ui::UseDrawnFaces(window_->Get<ui::TA2Button>(name));
  }
  for (size_t i = 0; i < std::size(kFlatButtons); ++i) {
    ui::TA2Button& b = window_->Get<ui::TA2Button>(kFlatButtons[i]);
    // The face text is UTF-8 in the source and is converted to code page 949 for the font.
    const std::string face = platform::Utf8ToCp949(kFlatFaces[i]);
    b.SetUpImage(ui::pictures::ButtonFace(&window_->Ui().Font(), b.Width, b.Height, face, false));
    b.SetDownImage(ui::pictures::ButtonFace(&window_->Ui().Font(), b.Width, b.Height, face, true));
  }
}

// ---- Shortcut slots ----

void TFrmBottom::ReadShortcuts() {
  for (int s = 0; s < kSlots; ++s) {
    const std::string value = session_.Ini.ReadString("KEYSET", std::to_string(s + 1), "");
    // A value has the form name,icon. "abc,12" gives the name "abc" and icon 12. Without a comma
    // the whole value is the name and the icon is 0, and a missing key gives an empty slot.
    const size_t comma = value.find(',');
    TMagicEntry& slot = slots_[static_cast<size_t>(s)];
    slot.name = std::string(shell::FitBytes(value.substr(0, comma), kMaxMagicName));
    slot.icon = comma == std::string::npos ? 0 : shell::StrToIntSafe(value.substr(comma + 1));
    ShowSlot(s);
  }
}

// An empty slot is written as ",0", which ReadShortcuts turns back into an empty name and icon 0.
// The file is updated once, after all the slots.
void TFrmBottom::WriteShortcuts() {
  for (int s = 0; s < kSlots; ++s) {
    const TMagicEntry& slot = slots_[static_cast<size_t>(s)];
    session_.Ini.WriteString("KEYSET", std::to_string(s + 1),
                             slot.name + "," + std::to_string(slot.icon));
  }
  session_.Ini.UpdateFile();
}

void TFrmBottom::ShowSlot(int s) {
  const TMagicEntry& slot = slots_[static_cast<size_t>(s)];
  // Icon numbers of 0 or less mean no picture, and so does an unset MagicIcon link; the label then
  // gets a null image.
  const TA2Image* icon = slot.icon > 0 && Links.MagicIcon ? Links.MagicIcon(slot.icon) : nullptr;
  slot_labels_[static_cast<size_t>(s)]->SetA2Image(icon);
}

void TFrmBottom::ShowShortcuts() {
  for (int s = 0; s < kSlots; ++s) ShowSlot(s);
}

void TFrmBottom::ClearShortcut(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  slots_[static_cast<size_t>(slot)] = {};
  ShowSlot(slot);
}

// Looks the magic up by name at the moment of use. An empty name, an unset FindMagic or a name
// that is not found all give -1, and the slot is then emptied instead of used.
void TFrmBottom::ClickShortcut(int s) {
  if (s < 0 || s >= kSlots) return;
  TMagicEntry& slot = slots_[static_cast<size_t>(s)];
  const int index = Links.FindMagic && !slot.name.empty() ? Links.FindMagic(slot.name) : -1;
  if (index < 0) {
    ClearShortcut(s);
    return;
  }
  if (Links.UseMagic) Links.UseMagic(index);
}

// ---- Messages ----

void TFrmBottom::ApplyMessage(const net::SVitals& v) {
  // Life and its maximum are remembered because the shorter life message brings only the current
  // value.
  life_ = v.life;
  life_max_ = v.life_max;
  TBarGauge& energy = Gauge("PGEnergy");
  const auto e = static_cast<int32_t>(v.energy), emax = static_cast<int32_t>(v.energy_max);
  // Above the maximum, the normal bar colour becomes the ground and a second colour shows the
  // excess. With a value of 12000 and a maximum of 10000 the position is 2000, so a fifth of the
  // bar is drawn over a full one.
  if (emax < e) {
    energy.BackColor = Colour(4473924);
    energy.BarColor = Colour(4473992);
    energy.Max = emax;
    // The excess over the maximum; values from the server may be far apart (a negative
    // maximum), and the difference is kept within the gauge's range.
    energy.Position = static_cast<int32_t>(
        std::min<int64_t>(int64_t{e} - emax, std::numeric_limits<int32_t>::max()));
  } else {
    // Undoes the colours of the other branch; a BackColor of 0 brings back the sunken ground.
    energy.BackColor = 0;
    energy.BarColor = Colour(4473924);
    energy.Max = emax;
    energy.Position = e;
  }
  // The hint gives the real value and maximum in both cases, not the excess.
  energy.Hint = Hundredths(e) + "/" + Hundredths(emax);
  auto set = [this](const char* name, int value, int max) {
    TBarGauge& g = Gauge(name);
    g.Max = max;
    g.Position = value;
    g.Hint = Hundredths(value) + "/" + Hundredths(max);
  };
  set("PGInPower", v.inner_power, v.inner_power_max);
  set("PgOutPower", v.outer_power, v.outer_power_max);
  set("PgMagic", v.magic, v.magic_max);
  set("PgLife", v.life, v.life_max);
}

// Changes only the position and the hint. The gauge's Max and life_max_ stay as the last full
// vitals message left them.
void TFrmBottom::ApplyMessage(const net::SLife& m) {
  life_ = m.life;
  TBarGauge& g = Gauge("PgLife");
  g.Position = life_;
  g.Hint = std::to_string(life_) + "/" + std::to_string(life_max_);
}

// Takes up to four names separated by commas. "A,B" sets the first two captions and empties the
// last two, since nothing remains after the last comma. The session's list is kept equal to the
// captions.
void TFrmBottom::ApplyMessage(const net::SShortcutNames& m) {
  std::string names = m.names;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = names.find(',');
    ui::TA2Label& l = *use_magic_[static_cast<size_t>(i)];
    l.Caption = names.substr(0, comma);
    session_.MagicsInUse[static_cast<size_t>(i)] = l.Caption;
    l.Tag = 0;
    names = comma == std::string::npos ? std::string() : names.substr(comma + 1);
  }
  // The training gauges follow the first magic in use; if there is none, they keep their last
  // value.
  if (!use_magic_[0]->Caption.empty() && Links.LevelOf)
    ShowSkillLevel(Links.LevelOf(use_magic_[0]->Caption));
}

void TFrmBottom::ApplyMessage(const net::SAddressedChat& m) {
  // The first word is the name with a mark stuck to its end, as in: abc" hello. Here the name is
  // abc, the mark is the quote and the rest is "hello". Only the rest goes through the word
  // filter, so the name is shown as sent.
  const size_t space = m.text.find(' ');
  std::string first = m.text.substr(0, space);
  const std::string rest = space == std::string::npos ? std::string() : m.text.substr(space + 1);
  const std::string line = rest.empty() ? m.text : first + " " + window_->Ui().Filter(rest);
  // Must come before back() and pop_back(), which need a character to be there. It is empty when
  // the text is empty or begins with a space.
  if (first.empty()) return;
  const char mark = first.back();
  first.pop_back();
  // The mark decides the line's colour and the flag stored with the whisper name. A message with
  // any other mark adds no line.
  if (mark == '"') {
    chat_.AddWhisperName(first, true);
    chat_.AddLine(line, Pack(18, 17, 0), 0);
  } else if (mark == '>') {
    chat_.AddWhisperName(first, false);
    chat_.AddLine(line, Pack(22, 22, 0), 0);
  }
}

// A level of "12.34" puts 12 % 10 = 2 on the lower bar, whose range ends at 9, and 34 on the upper
// one. The tens of the level are not shown.
void TFrmBottom::ShowSkillLevel(const std::string& level_text) {
  const auto [whole, fraction] = shell::SplitAt(level_text, '.');
  Gauge("PGSkillLevel2").Position = shell::StrToIntSafe(whole) % 10;
  Gauge("PGSkillLevel1").Position = shell::StrToIntSafe(fraction);
}

void TFrmBottom::FrameTick(int32_t now) {
  // Room for two 32-bit numbers of up to 11 characters with their sign, the colon and the closing
  // zero: 11 + 1 + 11 + 1 = 24.
  char pos[24];
  std::snprintf(pos, sizeof pos, "%d:%d", session_.PlayerX, session_.PlayerY);
  window_->Get<ui::TA2Label>("LbPos").Caption = pos;
  for (size_t i = 0; i < 4; ++i) {
    int32_t& t = flash_start_[i];
    ui::TA2Label& l = *use_magic_[i];
    // A start time of 0 means not flashing. Until kFlashTicks have passed the label takes a new
    // random colour on each call, then it returns to white.
    if (t > 0 && t + kFlashTicks < now) {
      t = 0;
      l.FontColor = ui::TA2Form::kWhite;
    } else if (t > 0) {
      l.FontColor = Colour(static_cast<uint32_t>(session_.Random(16777215)));
    } else {
      l.FontColor = ui::TA2Form::kWhite;
    }
  }
}

// Matches by caption, so a name that stands in two places flashes in both, and using a magic again
// restarts its time.
void TFrmBottom::FlashUsedMagic(const std::string& name, int32_t now) {
  for (size_t i = 0; i < 4; ++i)
    if (use_magic_[i]->Caption == name) flash_start_[i] = now;
}

// ---- The chat line ----

void TFrmBottom::FocusChat() {
  toolkit::TForm& form = window_->Form();
  if (toolkit::TDesktop* d = form.Desktop(); d && d->ActiveForm() != &form && form.Visible)
    d->Activate(&form);
  form.SetActiveControl(edit_->ReadOnly ? static_cast<toolkit::TControl*>(edit_x_) : edit_);
}

// Replaces whatever was typed. It opens the line without touching locked_, so in locked mode the
// line closes again once the whisper is sent. The caret goes to the end, where the message, or the
// missing name, is to be typed.
void TFrmBottom::StartWhisper(const std::string& name) {
  const std::string& mark = platform::K("@쪽지");
  edit_->ReadOnly = false;
  edit_->SetText(name.empty() ? mark + " " : mark + " " + name + " ");
  edit_->Editor().MoveCaret(edit_->Text().size(), false);
  FocusChat();
}

// True only while the locked mode is on and the line is closed. In that mode a line opened for one
// message makes this false until SendLine closes it.
bool TFrmBottom::LockedNow() const { return locked_ && edit_->ReadOnly; }

void TFrmBottom::Lock(bool on) {
  locked_ = on;
  edit_->ReadOnly = on;
  FocusChat();
}

// Opens the line for one message only: locked_ is left as it is, and SendLine closes the line
// again.
void TFrmBottom::OpenLineWith(const std::string& text) {
  edit_->ReadOnly = false;
  edit_->SetText(text);
  FocusChat();
}

void TFrmBottom::SendLine() {
  const std::string& text = edit_->Text();
  if (!text.empty()) {
    net::CSay say;
    say.text = std::string(shell::FitBytes(text, MaxChatBytes()));
    // A line that could not go out (a second one within a quarter of a second, or no
    // connection) stays in the chat line for another Enter instead of vanishing unsent.
    if (!session_.SendData(net::WriteMessage(say))) return;
  }
  edit_->SetText("");
  // In locked mode each line is followed by closing the edit, also when Enter was pressed on an
  // empty line.
  if (locked_) {
    edit_->ReadOnly = true;
    FocusChat();
  }
}

void TFrmBottom::SelectWhisperPartner(bool up) {
  const std::string& mark = platform::K("@쪽지");
  const std::string& line = edit_->Text();
  // A line that holds other text is left alone, so Up or Down cannot wipe out something half
  // typed.
  if (line.compare(0, mark.size(), mark) != 0) {
    if (line.empty()) StartWhisper(chat_.LastWhisperName());
    return;
  }
  // Characters 7 to 26 of the line: the name after "@쪽지 ", up to its first space.
  const std::string part = line.size() > 6 ? line.substr(6, 20) : std::string();
  const size_t space = part.find(' ');
  // The name counts as complete only when a space follows it within those 20 bytes. From a line
  // such as "@쪽지 abc hi" the name abc is taken, and its neighbour in the whisper list replaces the
  // whole line, message included.
  if (space == std::string::npos) return;
  const std::string name = part.substr(0, space);
  const std::string other = up ? chat_.PreviousWhisperName(name) : chat_.NextWhisperName(name);
  if (!other.empty()) StartWhisper(other);
}

// Steps run from the most specific to the most general, and each one that handles a key sets it to
// 0 and returns. Alt comes before the locked keys, and the locked keys before Enter, because the
// same key means different things in each state. What no step takes goes to the shared key
// handler.
void TFrmBottom::ChatKeyDown(int& key, uint32_t shift) {
  const bool alt = shift & platform::kAlt, ctrl = shift & platform::kCtrl,
             with_shift = shift & platform::kShift;
  // Each new key press drops an unused swallow, so it can affect only the character that belongs
  // to its own key.
  swallow_ = 0;
  auto consume = [&key] { key = 0; };
  // The digit or letter that clicks a shortcut slot, or -1.
  auto slot_of = [](int k) {
    switch (k) {
      case '1':
        return 0;
      case '2':
        return 1;
      case '3':
        return 2;
      case '4':
        return 3;
      case '5':
      case 'Q':
        return 4;
      case '6':
      case 'W':
        return 5;
      case '7':
      case 'E':
        return 6;
      case '8':
      case 'R':
        return 7;
      default:
        return -1;
    }
  };
  if (key == vk::kEscape) {
    edit_->SetText("");
    if (history_.Visible()) history_.HideHistory();
    consume();
    return;
  }
  if (alt) {
    // The shared handler gets the first say on Alt keys, and the lock toggle is tried only for a
    // key it did not take.
    if (keys_.AltKey(key)) {
      consume();
      return;
    }
    if (key == 'K') Lock(!locked_);
    // Every other Alt key goes on to the later steps: Alt+Up picks a whisper partner, Alt+F5
    // uses its binding.
  }
  if (ctrl) {
    // With Ctrl the slots work even while a line is being typed; without it they work only on a
    // closed line, where the digits and letters are not needed as text.
    if (const int s = slot_of(key); s >= 0) {
      ClickShortcut(s);
      consume();
      return;
    }
  } else if (!alt && LockedNow()) {
    // On a closed line, Shift with 1, 2, 3 or 5 opens it with the mark that selects a kind of chat
    // line. Other shifted keys go on to the steps below.
    if (with_shift) {
      const char mark = key == '1'   ? '!'
                        : key == '2' ? '@'
                        : key == '3' ? '#'
                        : key == '5' ? '%'
                                     : 0;
      if (mark) {
        OpenLineWith(std::string(1, mark));
        swallow_ = mark;
        consume();
        return;
      }
    } else if (key == vk::kReturn) {
      // Enter opens the line but keeps locked_ set, so the next Enter sends the text and closes it
      // again.
      edit_->ReadOnly = false;
      FocusChat();
      consume();
      return;
    } else if (const int s = slot_of(key); s >= 0) {
      ClickShortcut(s);
      consume();
      return;
    }
  }
  if (key == vk::kUp || key == vk::kDown) {
    SelectWhisperPartner(key == vk::kUp);
    consume();
    return;
  }
  // The slash opens a closed line in the same way as the marks above, and its key press is
  // swallowed for the same reason.
  if (key == vk::kOem2 && !with_shift && LockedNow()) {
    OpenLineWith("/");
    swallow_ = '/';
    consume();
    return;
  }
  if (key == vk::kReturn) {
    SendLine();
    consume();
    return;
  }
  last_shift_ = shift;
  keys_.OtherKey(key);
}

// The names are those wired up in the constructor; a name not listed here does nothing.
void TFrmBottom::ButtonClicked(const std::string& name) {
  if (name == "BtnItem") {
    keys_.ShowPage(1, "아이템");
  } else if (name == "BtnMagic") {
    keys_.ShowPage(-1, "무공");
  } else if (name == "BtnMystery") {
    keys_.ShowPage(5, "술장법");
  } else if (name == "BtnBestMagic") {
    keys_.ShowPage(6, "절세무공");
  } else if (name == "BtnSkill") {
    keys_.ToggleSkill();
  } else if (name == "BtnExit") {
    keys_.AskQuit();
  } else if (name == "BtnWAttrib") {
    keys_.ToggleAttrib();
  } else if (name == "BtnSelMagic") {
    keys_.ToggleOptions();
  }
}

// The wheel scrolls the history window, not the four rows shown here.
void TFrmBottom::MouseWheel(int notches) { history_.ScrollBy(notches); }

}  // namespace windows
