/*
 * Builds the character screen from a constant control table, binds its buttons to actions, and
 * turns selecting, deleting and creating into messages handed to the session. None of these
 * actions edits the list: new contents arrive from outside through FillList, and status texts
 * through SetStatus or the name checks in Create. ShowForSelection and HideForGame open and close
 * the screen, and phase_change_ tells the hide handler whether HideForGame is at work or the
 * program is to end.
 */
#include "logon/selchar_window.h"

#include "net/client_messages.h"
#include "net/layout.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/ini_file.h"
#include "shell/log.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"

namespace logon {

using ui::TControlDesc;
using ui::TKind;
using PK = ui::pictures::TPictureKind;

namespace {

// Three 5-bit channels packed into 15 bits: 31 * 1024 + 27 * 32 + 14 = 32622.
constexpr uint16_t kGold = (31 << 10) | (27 << 5) | 14;

// The constructor finds controls by these name strings, so a name changed here must change in its
// Get and click calls too.
const TControlDesc kControls[] = {
    {.kind = TKind::kListBox,
     .name = "ListBox1",
     .left = 166,
     .top = 152,
     .width = 84,
     .height = 102},
    {.kind = TKind::kButton,
     .name = "BtnSelect",
     .left = 256,
     .top = 150,
     .width = 68,
     .height = 24,
     .caption = "선택",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
    {.kind = TKind::kButton,
     .name = "BtnDelete",
     .left = 256,
     .top = 222,
     .width = 68,
     .height = 24,
     .caption = "지우기",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
    {.kind = TKind::kButton,
     .name = "BtnChangePass",
     .left = 201,
     .top = 262,
     .width = 100,
     .height = 24,
     .caption = "비밀번호 변경",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
    {.kind = TKind::kEdit,
     .name = "EditChar",
     .left = 374,
     .top = 175,
     .width = 126,
     .height = 16,
     .max_length = 12},
    {.kind = TKind::kComboBox,
     .name = "CBVillage",
     .left = 377,
     .top = 205,
     .width = 126,
     .height = 18,
     .picture = PK::kComboArrow},
    {.kind = TKind::kLabel,
     .name = "LbSex",
     .left = 431,
     .top = 233,
     .width = 22,
     .height = 20,
     .font_color = kGold,
     .centred = true},
    {.kind = TKind::kButton,
     .name = "BtnWaMan",
     .left = 352,
     .top = 258,
     .width = 50,
     .height = 24,
     .caption = "여자",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
    {.kind = TKind::kButton,
     .name = "BtnMan",
     .left = 408,
     .top = 258,
     .width = 50,
     .height = 24,
     .caption = "남자",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
    {.kind = TKind::kButton,
     .name = "BtnCreateChar",
     .left = 367,
     .top = 310,
     .width = 110,
     .height = 24,
     .caption = "만들기",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
    {.kind = TKind::kLabel, .name = "Pninfo", .left = 170, .top = 374, .width = 354, .height = 14},
};

const ui::TWindowDesc kWindow = {
    .name = "FrmSelChar",
    .caption = "Morvane [케릭터 선택]",
    .width = 640,
    .height = 480,
    .image_file = "selectchar.bmp",
    .controls = kControls,
};

}  // namespace

const ui::TWindowDesc& TFrmSelChar::Description() { return kWindow; }

TFrmSelChar::TFrmSelChar(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(kWindow, ctx)) {
  ui::TWindow& w = *window_;
  list_ = &w.Get<ui::TA2ListBox>("ListBox1");
  edit_char_ = &w.Get<ui::TA2Edit>("EditChar");
  village_ = &w.Get<ui::TA2ComboBox>("CBVillage");
  sex_ = &w.Get<ui::TA2Label>("LbSex");
  info_ = &w.Get<ui::TA2Label>("Pninfo");
  info_->SetCaption(window_->Ui().Text("케릭터가 없는분은 만들기를 누르세요"));
  sex_->SetCaption(window_->Ui().Text("남"));
  list_->FontSelColor = kGold;

  // Gives every button the same behaviour: the click sound first, then its own action. The action
  // is moved into the handler because it must outlive this constructor.
  auto click = [this](const char* name, std::function<void()> action) {
    window_->Get<ui::TA2Button>(name).OnClick = [this, action = std::move(action)] {
      session_.PlaySound("click.wav");
      action();
    };
  };
  click("BtnSelect", [this] { Select(); });
  click("BtnDelete", [this] { Delete(); });
  click("BtnCreateChar", [this] { Create(); });
  // The caption is the only place the chosen sex is kept; Create reads it back from there.
  click("BtnWaMan", [this] { sex_->SetCaption(window_->Ui().Text("여")); });
  click("BtnMan", [this] { sex_->SetCaption(window_->Ui().Text("남")); });
  click("BtnChangePass", [this] {
    shell::TIniFile page(session_.files, ".\\page.ini");
    const std::string address =
        page.ReadString("HOMEPAGE", "CHANGEPASSWORD", "https://www.morvane.example/password");
    // OpenBrowser is optional; while it is unset the click only plays its sound.
    if (session_.OpenBrowser) session_.OpenBrowser(address);
  });
  list_->OnDblClick = [this] { Select(); };
  list_->OnKeyDown = [this](int& key, uint32_t) {
    if (key == platform::vk::kReturn) Select();
  };

  // Villages are read again at each show, which also puts the choice back to the first one.
  w.Form().OnShow = [this] { LoadVillages(); };
  w.Form().OnHide = [this] {
    // Any hiding outside HideForGame counts as the player leaving.
    if (!phase_change_ && OnCloseProgram) OnCloseProgram();
  };
}

TFrmSelChar::~TFrmSelChar() = default;

// Reads one village per line. The old items are cleared only after a successful read, so a missing
// or unreadable file leaves the list as it was.
void TFrmSelChar::LoadVillages() {
  if (!session_.files.Exists("ect\\Village.txt")) return;
  const auto bytes = session_.files.ReadAll("ect\\Village.txt");
  if (!bytes) return;
  village_->Items.clear();
  std::string line;
  // Empty lines are dropped, which also makes CR LF work: in "A\r\nB" the CR stores A and the LF
  // finds nothing to store.
  auto flush = [&] {
    if (!line.empty()) village_->Items.push_back(line);
    line.clear();
  };
  for (uint8_t b : *bytes) {
    if (b == '\r' || b == '\n')
      flush();
    else
      line += static_cast<char>(b);
  }
  // Stores a last line that has no line end.
  flush();
  if (!village_->Items.empty()) village_->SetText(village_->Items.front());
}

void TFrmSelChar::ShowForSelection() {
  session_.Log.Write(1, "Form SelChar Show");
  phase_change_ = false;
  window_->Form().Show();
  // A preset name is sent without waiting for the player, then cleared so that the next show does
  // not send it again.
  if (!session_.AutoSelectName.empty()) {
    net::CSelectCharacter m;
    m.name = session_.AutoSelectName;
    session_.SendData(net::WriteMessage(m));
    session_.AutoSelectName.clear();
  }
  list_->SetFocus();
}

void TFrmSelChar::HideForGame() {
  session_.Log.Write(1, "Form SelChar Hide");
  // Must be set before Hide, because the OnHide handler reads it to tell this from the program's
  // end.
  phase_change_ = true;
  window_->Form().Hide();
  phase_change_ = false;
}

// Splits the text at commas, skips empty parts and stops at kMaxEntries rows. For example,
// "kim:east,,lee:west" gives two rows, and with CurrentServer "west" row 1 is preselected.
void TFrmSelChar::FillList(const std::string& entries) {
  list_->Clear();
  size_t start = 0;
  // The last part ends at size(), which puts start at size() + 1 and ends the loop; an empty text
  // takes one pass and adds nothing.
  while (start <= entries.size() && list_->ItemCount() < kMaxEntries) {
    size_t comma = entries.find(',', start);
    if (comma == std::string::npos) comma = entries.size();
    std::string entry = entries.substr(start, comma - start);
    if (!entry.empty()) list_->AddItem(std::move(entry));
    start = comma + 1;
  }
  // Row 0 stays chosen when no entry matches the current server.
  list_->ItemIndex = 0;
  for (int i = 0; i < list_->ItemCount(); ++i) {
    const std::string text = list_->GetItem(i);
    const size_t colon = text.find(':');
    // The search starts after the colon, so a character whose own name contains the server's name
    // does not match. The first match wins.
    if (colon != std::string::npos && !session_.CurrentServer.empty() &&
        text.find(session_.CurrentServer, colon + 1) != std::string::npos) {
      list_->ItemIndex = i;
      break;
    }
  }
}

void TFrmSelChar::SetStatus(const std::string& text) { info_->SetCaption(text); }

// Sends the row's text exactly as listed, including whatever follows a colon; an empty row sends
// nothing.
void TFrmSelChar::Select() {
  const std::string entry = list_->GetItem(list_->ItemIndex);
  if (entry.empty()) return;
  net::CSelectCharacter m;
  m.name = entry;
  session_.SendData(net::WriteMessage(m));
}

void TFrmSelChar::Delete() {
  const std::string entry = list_->GetItem(list_->ItemIndex);
  if (entry.empty()) return;
  // The entry is captured by value, so the answer applies to the character named in the question
  // even if the selection has changed since.
  session_.ShowMessage(entry + " " + window_->Ui().Text("아이디를 지웁니다."),
                       window_->Ui().Text("지우기"), shell::TMessageButtons::kOkCancel,
                       [this, entry](bool ok) {
                         if (!ok) return;
                         net::CDeleteCharacter m;
                         m.name = entry;
                         session_.SendData(net::WriteMessage(m));
                       });
}

// Checks the input and sends the request; each failed check shows a status text, moves the focus
// to the field concerned and sends nothing.
void TFrmSelChar::Create() {
  const std::string name = edit_char_->Text();
  if (shell::CharCount(name) < 2) {
    info_->SetCaption(window_->Ui().Text("케릭터 이름은 2자 이상입니다."));
    edit_char_->SetFocus();
    return;
  }
  // FillList separates entries at commas, so a name containing one would be read as two
  // characters.
  if (name.find(',') != std::string::npos) {
    info_->SetCaption(window_->Ui().Text("특수문자는 사용안됩니다."));
    edit_char_->SetFocus();
    return;
  }
  if (village_->Text.find(',') != std::string::npos) {
    info_->SetCaption(window_->Ui().Text("특수문자는 사용안됩니다."));
    village_->SetFocus();
    return;
  }
  net::CCreateCharacter m;
  m.name = name;
  // Compares with the same Ui().Text result that the button handler stored; any other caption is
  // sent as 1, female.
  m.sex = sex_->Caption == window_->Ui().Text("남") ? 0 : 1;
  m.village = village_->Text;
  session_.SendData(net::WriteMessage(m));
}

}  // namespace logon
