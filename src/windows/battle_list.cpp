/*
 * Shows one of three server-filled lists in a single window and sends the player's choice back.
 * ShowBattleList records the kind in type_, edits the rows and lays out the buttons on a fresh
 * fill; type_ then decides what each button, double click and Enter do. The button methods go
 * through Answer, which builds the reply from type_ and the selected row, and then through
 * AfterInput, which returns the focus to the chat line. The constructor must find the list control
 * before the pictures are composed, since those are sized from it.
 */
#include "windows/battle_list.h"

#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/input.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_listbox.h"

namespace windows {

using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

// A2ButtonRanking spans x 165 to 232 and overlaps both A2ButtonFight (127 to 188) and A2ButtonShow
// (210 to 271), so Arrange shows either the pair or the single button. The buttons start hidden
// until Arrange has chosen.
const TControlDesc kControls[] = {
    {.kind = TKind::kListBox,
     .name = "A2ListBox",
     .left = 50,
     .top = 64,
     .width = 300,
     .height = 168},
    {.kind = TKind::kButton,
     .name = "A2ButtonOK",
     .left = 37,
     .top = 243,
     .width = 68,
     .height = 26,
     .visible = false},
    {.kind = TKind::kButton,
     .name = "A2ButtonCanCel",
     .left = 293,
     .top = 243,
     .width = 67,
     .height = 25,
     .visible = false},
    {.kind = TKind::kButton,
     .name = "A2ButtonFight",
     .left = 127,
     .top = 242,
     .width = 61,
     .height = 26,
     .visible = false},
    {.kind = TKind::kButton,
     .name = "A2ButtonShow",
     .left = 210,
     .top = 243,
     .width = 61,
     .height = 26,
     .visible = false},
    {.kind = TKind::kButton,
     .name = "A2ButtonRanking",
     .left = 165,
     .top = 245,
     .width = 67,
     .height = 24,
     .visible = false},
};
const ui::TWindowDesc kWindow = {.name = "TFrmbatList",
                                 .left = 0,
                                 .top = 0,
                                 .width = 400,
                                 .height = 329,
                                 .image_file = "mubase.bmp",
                                 .color = 0,
                                 .transparent = true,
                                 .controls = kControls};

// The part of a row before its first ":", or the whole row.
std::string KeyOf(const std::string& row) { return row.substr(0, row.find(':')); }

}  // namespace

TFrmbatList::TFrmbatList(shell::TSession& session, const ui::TUiContext& ctx,
                         const graphics::TA2ImageLib* munetc)
    : session_(session), window_(std::make_unique<ui::TWindow>(kWindow, ctx)), munetc_(munetc) {
  list_ = &window_->Get<ui::TA2ListBox>("A2ListBox");
  list_->FontColor = 3171;
  list_->FontSelColor = 54272;
  list_->ItemHeight = 12;
  list_->ItemMerginX = 10;
  list_->ItemMerginY = 3;
  list_->FontEmphasis = false;
  list_->ScrollBarView = true;
  list_->UpdateRowCount();
  // These rows stay until a message with command 0 clears the list. The number is put in by hand,
  // and a text without "%d" is added unchanged.
  for (int i = 0; i < 1000; ++i) {
    std::string row = window_->Ui().Text("아이템 %d");
    const size_t at = row.find("%d");
    if (at != std::string::npos) row.replace(at, 2, std::to_string(i));
    list_->AddItem(std::move(row));
  }
  ComposeImages(munetc);
  Arrange();
  Button("A2ButtonOK").OnClick = [this] { Ok(); };
  Button("A2ButtonCanCel").OnClick = [this] { Cancel(); };
  Button("A2ButtonFight").OnClick = [this] { Fight(); };
  Button("A2ButtonShow").OnClick = [this] { Show(); };
  Button("A2ButtonRanking").OnClick = [this] { Ranking(); };
  list_->OnDblClick = [this] { DoubleClick(); };
  // Every key works as in the chat line first (the game's hotkeys; Enter sends a line there);
  // the list still gets its own keys (arrows, pages) and Enter acts for list 20.
  list_->OnKeyDown = [this](int& key, uint32_t shift) {
    // The chat handler gets a copy because it takes the key by reference: whatever it changes, the
    // list still sees the original key.
    int chat_key = key;
    if (ChatKey) ChatKey(chat_key, shift);
    if (key != platform::vk::kReturn) return;
    // Zeroing the key marks Enter as used up, so the list does not handle it as well.
    key = 0;
    if (type_ == 0) Answer(0, true, true);
    AfterInput();
  };
  toolkit::TForm& form = window_->Form();
  // The handler already on the form is kept and run first; assigning OnShow alone would drop it.
  auto shown = form.OnShow;
  form.OnShow = [this, shown] {
    if (shown) shown();
    // Selecting the first row gives the buttons a row to send before the player has clicked one.
    list_->ItemIndex = 0;
    toolkit::TForm& f = window_->Form();
    // With the form at its described 400 x 329, Top is 181 - 164 = 17. Left is 230 - 200 = 30
    // beside the 180 wide attribute panel, or 320 - 200 = 120 without it.
    f.Top = (480 - 117) / 2 - f.Height / 2;
    f.Left = (AttribVisible && AttribVisible() ? (640 - 180) / 2 : 320) - f.Width / 2;
  };
}

TFrmbatList::~TFrmbatList() = default;

bool TFrmbatList::Visible() const { return window_->Form().Visible; }
ui::TA2Button& TFrmbatList::Button(const std::string& name) {
  return window_->Get<ui::TA2Button>(name);
}

void TFrmbatList::ComposeImages(const graphics::TA2ImageLib* lib) {
  if (!lib) return;
  list_->SetUpButtonImages(lib->Images(52), lib->Images(53));
  list_->SetDownButtonImages(lib->Images(54), lib->Images(55));
  list_->SetThumbImages(lib->Images(56), lib->Images(57));
  const int h = list_->Height;
  // track_ and back_ are members because the list is handed their addresses, which must stay valid
  // after this method returns.
  track_ = TA2Image(16, h);
  if (const TA2Image* top = lib->Images(68)) {
    track_.Draw(top, 0, 0, true);
    if (const TA2Image* rest = lib->Images(69)) track_.Draw(rest, 0, top->Height(), true);
  }
  list_->SetTrackImage(&track_);
  const int w = list_->Width - 16;
  back_ = TA2Image(w, h);
  const TA2Image* corner_top = lib->Images(70);
  const TA2Image* corner_bottom = lib->Images(71);
  const TA2Image* edge = lib->Images(72);
  const TA2Image* side = lib->Images(73);
  // The edge pieces advance by their width less 2, so a width of 2 or less would never move right,
  // and a width of 0 would divide by zero.
  if (corner_top && corner_bottom && edge && side && edge->Width() > 2) {
    // Two extra pieces make up for the overlaps. With w = 284 and an edge 20 wide, n is 16 and the
    // steps are 18, so the run covers 290 pixels.
    const int n = w / edge->Width() + 2;
    back_.Draw(corner_top, 0, -1, true);
    for (int i = 0, x = corner_top->Width() - 4; i < n; ++i, x += edge->Width() - 2)
      back_.Draw(edge, x, -1, true);
    back_.Draw(corner_bottom, 0, h - corner_bottom->Height(), true);
    for (int i = 0, x = corner_bottom->Width() - 4; i < n; ++i, x += edge->Width() - 2)
      back_.Draw(edge, x, h - edge->Height(), true);
    const int y = corner_top->Height() - 2;
    back_.Draw(side, 0, y, true);
    back_.Draw(side, 0, y + side->Height(), true);
  }
  list_->SetBackImage(&back_);
}

void TFrmbatList::Arrange() {
  auto faces = [this](const char* name, int up, int down) {
    ui::TA2Button& b = Button(name);
    // Without the picture library the buttons keep their faces, but their visibility is still set
    // below.
    if (!munetc_) return;
    b.SetUpA2Image(munetc_->Images(up));
    b.SetDownA2Image(munetc_->Images(down));
  };
  const bool duel = type_ == 1;
  Button("A2ButtonOK").Visible = true;
  Button("A2ButtonCanCel").Visible = true;
  Button("A2ButtonFight").Visible = duel;
  Button("A2ButtonShow").Visible = duel;
  Button("A2ButtonRanking").Visible = !duel;
  faces("A2ButtonCanCel", 60, 61);
  switch (type_) {
    case 0:
      faces("A2ButtonOK", 58, 59);
      faces("A2ButtonRanking", 106, 107);
      break;
    case 1:
      faces("A2ButtonOK", 62, 63);
      faces("A2ButtonFight", 64, 65);
      faces("A2ButtonShow", 66, 67);
      break;
    default:
      faces("A2ButtonOK", 108, 109);
      faces("A2ButtonRanking", 110, 111);
      break;
  }
}

void TFrmbatList::ShowBattleList(const net::SOpenDuelList& m) {
  // The range check keeps type_ within 0..2; Answer adds the 20 back, so window 21 is stored as 1
  // and answered as 21.
  if (!IsBattleList(m.window) || m.command > 3) return;
  type_ = m.window - 20;
  toolkit::TForm& form = window_->Form();
  switch (m.command) {
    case 0: {
      if (m.window != 22 && HideDuelBar) HideDuelBar();
      list_->Clear();
      std::string rest = m.text;
      while (!rest.empty()) {
        std::string part = shell::SplitAtText(rest, ",");
        // An empty part ends the fill, even if more text follows it.
        if (part.empty()) break;
        list_->AddItem(std::move(part));
      }
      // The buttons are set for the new kind before the form appears.
      Arrange();
      form.Show();
      return;
    }
    case 1:
      if (!form.Visible) form.Show();
      list_->AddItem(m.text);
      return;
    default: {
      if (!form.Visible) form.Show();
      // Rows match on the key alone: "A:5" finds "A:9". Without a match the rows stay as they are.
      const std::string key = KeyOf(m.text);
      for (int i = 0; i < list_->ItemCount(); ++i) {
        if (KeyOf(list_->GetItem(i)) != key) continue;
        if (m.command == 2)
          list_->DeleteItem(i);
        else
          list_->SetItem(i, m.text);
        // Only the first match is changed, and leaving here means the loop never runs on with
        // indexes shifted by a deletion.
        return;
      }
      return;
    }
  }
}

void TFrmbatList::CloseBattleList() { window_->Form().Hide(); }

// The button code has meaning only together with the window: 2 is Show on list 21 but Cancel on 20
// and 22. With no valid selection, as in an empty list, the answer still goes out with line left
// at its default; a longer row is cut to 30 bytes.
void TFrmbatList::Answer(uint8_t button, bool with_row, bool hide) {
  net::CWindowAnswer a;
  a.window = static_cast<uint8_t>(20 + type_);
  a.key = 0;
  a.answer = 1;
  a.button = button;
  if (with_row && list_->ItemIndex >= 0 && list_->ItemIndex < list_->ItemCount())
    a.line = list_->GetItem(list_->ItemIndex).substr(0, 30);
  session_.SendData(net::WriteMessage(a));
  if (hide) window_->Form().Hide();
}

void TFrmbatList::AfterInput() {
  if (BottomVisible && BottomVisible() && FocusChat) FocusChat();
}

// List 21 answers without a row, and list 22 stays open after the answer.
void TFrmbatList::Ok() {
  if (type_ == 0)
    Answer(0, true, true);
  else if (type_ == 1)
    Answer(0, false, true);
  else
    Answer(0, true, false);
  AfterInput();
}

// Code 3 is used on list 21 because Show already takes 2 there. List 22 is not hidden here;
// CloseBattleList does that.
void TFrmbatList::Cancel() {
  if (type_ == 1)
    Answer(3, true, true);
  else
    Answer(2, true, type_ == 0);
  AfterInput();
}

void TFrmbatList::Fight() {
  if (type_ == 1) Answer(1, true, true);
  AfterInput();
}

void TFrmbatList::Show() {
  if (type_ == 1) Answer(2, true, true);
  AfterInput();
}

void TFrmbatList::Ranking() {
  if (type_ != 1) Answer(1, true, false);
  AfterInput();
}

// Ok and Fight call AfterInput themselves, so only list 22, which sends nothing on a double click,
// calls it directly.
void TFrmbatList::DoubleClick() {
  if (type_ == 0)
    Ok();
  else if (type_ == 1)
    Fight();
  else
    AfterInput();
}

}  // namespace windows
