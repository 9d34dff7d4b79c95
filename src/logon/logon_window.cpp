/*
 * Runs the log-on dialogue and carries the one connection across the transfer to a game server.
 * FirstActivation or ServerChange picks an address and connects; SocketConnected then opens the
 * entry fields, and LogOnRequest sends what was typed. An accepted log-on stores a new address in
 * the session, drops the connection and starts the reconnect timer, after which SocketConnected
 * greets the game server instead. Which of the two greetings applies is decided by
 * session_.ConnectPhase, which must be right before a connect completes. Incoming records pass
 * through HandleMessage, which picks an Apply overload or forwards them to OnGameMessage.
 */
#include "logon/logon_window.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "graphics/image_lib.h"
#include "logon/onscreen_keyboard.h"
#include "logon/selchar_window.h"
#include "net/client_messages.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/event_loop.h"
#include "platform/input.h"
#include "shell/ini_file.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "toolkit/edit.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"

namespace logon {

using ui::TControlDesc;
using ui::TKind;
using PK = ui::pictures::TPictureKind;

namespace {

// Fallbacks handed to the server list lookups, for a name that "addr.txt" does not have.
constexpr const char* kDefaultAddress = "127.0.0.1";
constexpr const char* kDefaultServer = "창조";
constexpr const char* kHomePage = "https://www.morvane.example/";
constexpr int kKeyboardImage = 24;
const uint16_t kKeyInk = graphics::Pack(25, 26, 22);
const uint16_t kKeyPressed = graphics::Pack(25, 6, 5);

// The constructor fetches these controls by name and type, so a changed name or kind here needs
// the same change in its Get calls.
const TControlDesc kControls[] = {
    {.kind = TKind::kLabel, .name = "PnInfo", .left = 211, .top = 161, .width = 326, .height = 14},
    {.kind = TKind::kComboBox,
     .name = "ComboBoxR",
     .left = 348,
     .top = 208,
     .width = 40,
     .height = 18},
    {.kind = TKind::kComboBox,
     .name = "ComboBox",
     .left = 392,
     .top = 208,
     .width = 138,
     .height = 18,
     .picture = PK::kComboArrow},
    {.kind = TKind::kEdit,
     .name = "EdID",
     .left = 348,
     .top = 242,
     .width = 138,
     .height = 16,
     .max_length = 12},
    {.kind = TKind::kEdit,
     .name = "EdPass",
     .left = 348,
     .top = 277,
     .width = 138,
     .height = 16,
     .max_length = 12,
     .pass_char = '*'},
    {.kind = TKind::kButton,
     .name = "BtnLogin",
     .left = 250,
     .top = 313,
     .width = 78,
     .height = 24,
     .caption = "접속",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
    {.kind = TKind::kButton,
     .name = "BtnNewUser",
     .left = 335,
     .top = 313,
     .width = 84,
     .height = 24,
     .caption = "새이름",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
    {.kind = TKind::kButton,
     .name = "BtnExit",
     .left = 427,
     .top = 313,
     .width = 78,
     .height = 24,
     .caption = "종료",
     .up = PK::kButtonUp,
     .down = PK::kButtonDown},
};

const ui::TWindowDesc kWindow = {
    .name = "FrmLogOn",
    .caption = "Morvane",
    .width = 640,
    .height = 480,
    .image_file = "logon.bmp",
    .controls = kControls,
};

}  // namespace

const ui::TWindowDesc& TFrmLogOn::Description() { return kWindow; }

// Builds the window and wires its callbacks but does not connect; that waits for FirstActivation.
// The callbacks capture this, which is why the destructor takes some of them back.
TFrmLogOn::TFrmLogOn(shell::TSession& session, const ui::TUiContext& ctx,
                     const graphics::TA2ImageLib* view)
    : session_(session),
      view_(view),
      window_(std::make_unique<ui::TWindow>(kWindow, ctx)),
      connection_(std::make_unique<net::TConnection>(session.loop, &session.files)),
      reconnect_(std::make_unique<platform::Timer>(session.loop, kReconnectMs)) {
  ui::TWindow& w = *window_;
  combo_group_ = &w.Get<ui::TA2ComboBox>("ComboBoxR");
  combo_server_ = &w.Get<ui::TA2ComboBox>("ComboBox");
  ed_id_ = &w.Get<ui::TA2Edit>("EdID");
  ed_pass_ = &w.Get<ui::TA2Edit>("EdPass");
  info_ = &w.Get<ui::TA2Label>("PnInfo");
  btn_login_ = &w.Get<ui::TA2Button>("BtnLogin");
  btn_new_ = &w.Get<ui::TA2Button>("BtnNewUser");

  // Phase 0 makes the first successful connect open the entry fields.
  session_.ConnectPhase = 0;
  session_.SendHook = [this](const std::vector<uint8_t>& m) { return SendData(m); };
  Random = [this](int n) { return session_.Random(n); };
  w.SetCaption("Morvane");
  info_->SetCaption(window_->Ui().Text("이름이 없는분은 새이름을 누르세요[연결중]"));

  // The connection and its pump.
  connection_->OnMessage = [this](std::span<const uint8_t> record) {
    // The result is kept until OnMessageHandled has run, so the hook sees the state after the
    // message took effect. The message code is the third byte, hence the size check: a record of 2
    // bytes or fewer is not reported.
    const bool go_on = HandleMessage(record);
    if (OnMessageHandled && record.size() > 2) OnMessageHandled(record[2]);
    return go_on;
  };
  connection_->OnConnect = [this] { SocketConnected(); };
  connection_->OnDisconnect = [this] { SocketDisconnected(); };
  connection_->OnError = [this](int& code) { SocketError(code); };
  reconnect_->OnTimer = [this] { Reconnect(); };

  // The last server and the list.
  const std::string last =
      session_.Ini.ReadString("CLIENT", "NAMEOFLEND", window_->Ui().Text(kDefaultServer));
  servers_ = net::THostAddressClass(session_.files, "addr.txt");
  combo_group_->Items = servers_.Groups();
  // A remembered server that is no longer listed gives way to the first entry. With an empty list
  // at stays -1, and the remembered name itself is shown.
  int at = servers_.IndexOfName(last);
  if (at < 0 && servers_.Count() > 0) at = 0;
  combo_group_->SetText(servers_.GroupOf(at, std::string()));
  combo_server_->SetText(at >= 0 ? servers_.NameOf(at, last) : last);
  for (const auto& s : servers_.Servers())
    if (s.group == combo_group_->Text) combo_server_->Items.push_back(s.name);
  // Hooked after the boxes are filled, so the initial texts cannot reach ServerChange, which would
  // write the ini file and connect too early.
  combo_group_->OnChange = [this] { GroupChange(); };
  combo_server_->OnChange = [this] { ServerChange(); };

  // Keys of the two fields.
  ed_id_->OnKeyDown = [this](int& key, uint32_t) {
    if (key == platform::vk::kReturn) {
      key = 0;
      ed_pass_->SetFocus();
    } else if (key == platform::vk::kEscape) {
      key = 0;
      ResetEntry(true);
    }
  };
  ed_pass_->OnKeyDown = [this](int& key, uint32_t) {
    if (key == platform::vk::kReturn) {
      key = 0;
      PasswordEnter();
    } else if (key == platform::vk::kEscape) {
      key = 0;
      ResetEntry(true);
    }
  };
  // The board gets a new place at each entry into the password field. With Random(n) giving 0 to n
  // - 1, X is 8 to 294 and Y is 344 to 363, which keeps its top edge below the buttons, whose
  // lower edge is at 313 + 24 = 337.
  ed_pass_->OnEnter = [this] {
    KeyboardX = 8 + Random(287);
    KeyboardY = 344 + Random(20);
    KeyboardVisible = true;
  };
  ed_pass_->OnExit = [this] { KeyboardVisible = false; };

  btn_login_->OnClick = [this] { LogOnRequest(); };
  // PAGE.INI is opened at each click, so an edited address takes effect without a restart. The
  // literal address serves when the entry is absent.
  btn_new_->OnClick = [this] {
    session_.PlaySound("click.wav");
    shell::TIniFile page(session_.files, ".\\PAGE.INI");
    const std::string address =
        page.ReadString("HOMEPAGE", "REGIST", "https://www.morvane.example/register");
    if (session_.OpenBrowser) session_.OpenBrowser(address);
  };
  // The quit message goes out while the connection is still up. QuitFlag then tells
  // SocketDisconnected that the player is leaving, so no lost-connection box appears.
  w.Get<ui::TA2Button>("BtnExit").OnClick = [this] {
    session_.PlaySound("click.wav");
    SendData(net::WriteMessage(net::CQuit{}));
    session_.QuitFlag = true;
  };

  // The on-screen keyboard: a press on the window, outside the controls.
  toolkit::TForm& form = w.Form();
  form.OnMouseDown = [this](platform::MouseButton button, int x, int y) {
    if (button == platform::MouseButton::kLeft) PressKeyboard(x, y);
  };
  // Releasing any button ends the highlight, wherever the mouse is by then.
  form.OnMouseUp = [this](platform::MouseButton, int, int) { PressedKey.clear(); };
  form.OnMouseMove = [this](int, int) {
    if (OnMouseOver) OnMouseOver();
  };
  w.Painter().OnAdxPaint = [this](graphics::TA2Image& image) { DrawKeyboard(image); };
  // Collects the values DrawKeyboard depends on: place, board picture, Shift state and pressed
  // key. While the board is hidden the flag alone is enough. Anything new that DrawKeyboard reads
  // must be added here too, or a change in it would leave the key the same.
  w.Painter().OnPaintKey = [this](ui::TPaintKey& key) {
    key.Add(KeyboardVisible);
    if (!KeyboardVisible) return true;
    key.Add(view_ ? view_->Images(kKeyboardImage) : nullptr);
    key.Add(KeyboardX);
    key.Add(KeyboardY);
    key.Add(session_.input.KeyDown(platform::vk::kShift));
    key.Add(PressedKey);
    return true;
  };

  // Nothing can be typed or sent from the fields until SocketConnected enables them in phase 0.
  SetEntryEnabled(false);
}

// These callbacks hold this. They are cleared first so that closing the connection during member
// destruction cannot call into a half-destroyed window; the session is merely referenced here, so
// its SendHook has to be taken back as well.
TFrmLogOn::~TFrmLogOn() {
  connection_->OnMessage = nullptr;
  connection_->OnDisconnect = nullptr;
  connection_->OnError = nullptr;
  connection_->OnConnect = nullptr;
  session_.SendHook = nullptr;
}

bool TFrmLogOn::SendData(const std::vector<uint8_t>& message) {
  return connection_->SendData(message);
}

// Covers the two fields and the log-on and new-name buttons. The group and server boxes and the
// exit button are left alone, so a player can still choose another server while one does not
// answer.
void TFrmLogOn::SetEntryEnabled(bool on) {
  ed_id_->Enabled = ed_pass_->Enabled = btn_login_->Enabled = btn_new_->Enabled = on;
  const uint32_t colour = on ? 0xFFFFFF : 0x808080;
  ed_id_->FontColor = ed_pass_->FontColor = colour;
}

// A true result does not open the fields; that happens in SocketConnected.
void TFrmLogOn::Connect() {
  if (!connection_->Connect(address_, port_)) info_->SetCaption(window_->Ui().Text("연결실패"));
}

// With bad data it connects nowhere and sets QuitFlag once the box is answered.
void TFrmLogOn::FirstActivation(bool data_ok) {
  if (!data_ok) {
    // The program ends once the player has read it.
    session_.ShowMessage(window_->Ui().Text("버전이틀립니다"), "Morvane",
                         shell::TMessageButtons::kOk, [this](bool) { session_.QuitFlag = true; });
    return;
  }
  // The shown name may be unlisted; the lookups below then work with their defaults. The default
  // port is passed as text because the list's ports are converted from text.
  const int at = servers_.IndexOfName(combo_server_->Text);
  address_ = servers_.AddressOf(at, kDefaultAddress);
  port_ = shell::StrToIntSafe(servers_.PortOf(at, std::to_string(kDefaultPort)));
  const std::string name = servers_.NameOf(at, window_->Ui().Text(kDefaultServer));
  window_->SetCaption("Morvane [" + name + "]");
  // Recorded before connecting, so that ServerChange can recognise a choice of this same server
  // and leave the connection alone.
  session_.CurrentServer = name;
  Connect();
}

// Refills the server box with the names of the chosen group, takes the first one and lets
// ServerChange do the switch.
void TFrmLogOn::GroupChange() {
  combo_server_->Items.clear();
  combo_server_->SetText(std::string());
  for (const auto& s : servers_.Servers())
    if (s.group == combo_group_->Text) combo_server_->Items.push_back(s.name);
  if (!combo_server_->Items.empty()) combo_server_->SetText(combo_server_->Items.front());
  ServerChange();
}

// Switches to the server in the box. The name is first replaced by the list's own entry or the
// default, and choosing the current server again returns early, which keeps a working connection
// and typed text.
void TFrmLogOn::ServerChange() {
  const int at = servers_.IndexOfName(combo_server_->Text);
  combo_server_->SetText(servers_.NameOf(at, window_->Ui().Text(kDefaultServer)));
  if (combo_server_->Text == session_.CurrentServer) return;
  session_.CurrentServer = combo_server_->Text;
  // The constructor reads this entry back, so the next start begins with the same server.
  session_.Ini.WriteString("CLIENT", "NAMEOFLEND", session_.CurrentServer);
  session_.Ini.UpdateFile();
  // Back to phase 0 before the new connect: left at 1, SocketConnected would send the game
  // greeting to a log-on server and the fields would stay disabled.
  session_.ConnectPhase = 0;
  connection_->Disconnect();
  address_ = servers_.AddressOf(at, kDefaultAddress);
  port_ = shell::StrToIntSafe(servers_.PortOf(at, std::to_string(kDefaultPort)));
  info_->SetCaption(window_->Ui().Text("연결시도중..."));
  SetEntryEnabled(false);
  Connect();
}

// Phase 0 is the log-on server: open the fields and go to 1. Phase 1 is the connect that follows
// an accepted log-on: send CGameHello and go to 2. In phase 2 a connect does nothing here.
void TFrmLogOn::SocketConnected() {
  if (session_.ConnectPhase == 0) {
    info_->SetCaption(window_->Ui().Text("이름이 없는분은 새이름을 누르세요 [연결됨]"));
    SetEntryEnabled(true);
    if (window_->Form().Visible) ed_id_->SetFocus();
    session_.ConnectPhase = 1;
  } else if (session_.ConnectPhase == 1) {
    SendData(net::WriteMessage(net::CGameHello{}));
    session_.ConnectPhase = 2;
  }
}

// Ends the program after an unexpected drop during the game. Drops before the game runs, a second
// drop, and one with TransferText1 filled, as Apply for SLogOnAccepted does before disconnecting,
// are ignored.
void TFrmLogOn::SocketDisconnected() {
  if (session_.LostConnectionHandled || !GameRunning || !GameRunning() ||
      !session_.TransferText1.empty())
    return;
  // Set before the box is shown, so another disconnect while it waits does not open a second one.
  session_.LostConnectionHandled = true;
  if (OnStopFrames) OnStopFrames();
  // A player who is leaving (the quit question, or the exit button just now) is not told.
  if (session_.QuittingFlag || session_.QuitFlag) {
    if (OnCloseProgram) OnCloseProgram();
    return;
  }
  session_.ShowMessage(window_->Ui().Text("서버와의 연결이 끊어졌습니다."), "Morvane",
                       shell::TMessageButtons::kOk, [this](bool) {
                         if (OnCloseProgram) OnCloseProgram();
                       });
}

// Call it before CloseConnection: with LostConnectionHandled already set, the disconnect that
// follows cannot bring up the lost-connection box over the server's notice.
void TFrmLogOn::EndingWithNotice() {
  // The server's own words end the game: closing the connection for them is no lost
  // connection, and nothing but their box moves until it is answered.
  session_.LostConnectionHandled = true;
  if (OnStopFrames && GameRunning && GameRunning()) OnStopFrames();
}

void TFrmLogOn::SocketError(int& code) {
  // Winsock's codes for a refused (10061) and an aborted (10053) connection; other errors leave
  // the socket as it is. Every code is then zeroed for the caller.
  if (code == 10061 || code == 10053) connection_->Disconnect();
  code = 0;
  info_->SetCaption(window_->Ui().Text("연결실패!!!"));
}

// Runs every kReconnectMs while the timer is on. A failed attempt leaves it on, so the next tick
// tries again; a successful start turns it off.
void TFrmLogOn::Reconnect() {
  if (connection_->Connect(session_.TransferAddress, session_.TransferPort))
    reconnect_->SetEnabled(false);
}

// Disconnects first, then shows the box. With neither text nor caption, done runs at once;
// otherwise it waits for the answer, which can come after this call has returned, so the box's
// callback holds its own copy.
bool TFrmLogOn::CloseConnection(const std::string& text, const std::string& caption, bool close,
                                std::function<void()> done) {
  bool ok = true;
  if (close) connection_->Disconnect();
  if (!text.empty() || !caption.empty()) {
    session_.ShowMessage(text, caption, shell::TMessageButtons::kOk, [done](bool) {
      if (done) done();
    });
  } else if (done) {
    done();
  }
  return ok;
}

// With clear, both fields are emptied for a fresh attempt; without it the typed text stays and the
// focus just returns to the account.
void TFrmLogOn::ResetEntry(bool clear) {
  if (clear) {
    ed_id_->SetText(std::string());
    ed_pass_->SetText(std::string());
    if (window_->Form().Visible) ed_id_->SetFocus();
  } else {
    ed_id_->SetFocus();
  }
}

// Sends the fields as they stand. They keep their text until a status text for this window clears
// them, and the move of focus to the account field takes it off the password, whose OnExit hides
// the on-screen keyboard.
void TFrmLogOn::LogOnRequest() {
  session_.PlaySound("click.wav");
  net::CLogOn m;
  m.account = ed_id_->Text();
  m.password = ed_pass_->Text();
  SendData(net::WriteMessage(m));
  ed_id_->SetFocus();
  info_->SetCaption(window_->Ui().Text("잠시 기다리세요 ..."));
}

// Return in the password field comes here. The account needs at least 2 characters and the
// password 4, and neither may hold a comma; the first rule broken puts the focus on the field at
// fault and sends nothing. For example, account "a" stops at the first check whatever the password
// is.
void TFrmLogOn::PasswordEnter() {
  const std::string& id = ed_id_->Text();
  const std::string& pass = ed_pass_->Text();
  if (shell::CharCount(id) < 2) return ed_id_->SetFocus();
  if (shell::CharCount(pass) < 4) return ed_pass_->SetFocus();
  if (id.find(',') != std::string::npos) return ed_id_->SetFocus();
  if (pass.find(',') != std::string::npos) return ed_pass_->SetFocus();
  LogOnRequest();
}

// KeyAt wants a position relative to the board: with the board at (100, 350), a press at (130,
// 360) becomes (30, 10). A press between keys gives an empty name and changes nothing.
void TFrmLogOn::PressKeyboard(int x, int y) {
  if (!KeyboardVisible) return;
  const std::string key = KeyAt(x - KeyboardX, y - KeyboardY);
  if (key.empty()) return;
  // Kept until the mouse button is released, so that DrawKeyboard can highlight it.
  PressedKey = key;
  if (key == "Enter") {
    LogOnRequest();
    return;
  }
  // The keys edit the password's text directly, so OnChange is called by hand, and then only if
  // the edit changed something. The caret goes to the end first, so clicks add or delete there
  // wherever the player had left it.
  toolkit::TEditText& e = ed_pass_->Editor();
  if (key == "<-") {
    e.MoveCaret(e.Text().size(), false);
    if (e.DeleteBack()) ed_pass_->OnChange ? ed_pass_->OnChange() : void();
  } else {
    e.MoveCaret(e.Text().size(), false);
    if (e.Insert(KeyCharacter(key, session_.input.KeyDown(platform::vk::kShift))) &&
        ed_pass_->OnChange)
      ed_pass_->OnChange();
  }
  e.MoveCaret(e.Text().size(), false);
}

// Draws the board picture, if there is one, and the labels over it; without the library the labels
// still appear.
void TFrmLogOn::DrawKeyboard(graphics::TA2Image& image) {
  if (!KeyboardVisible) return;
  if (const graphics::TA2Image* board = view_ ? view_->Images(kKeyboardImage) : nullptr)
    image.Draw(board, KeyboardX, KeyboardY, true);
  const bool shift = session_.input.KeyDown(platform::vk::kShift);
  for (const TKeyLabel& k : KeyboardLabels()) {
    const std::string label = shift ? ShiftedLabel(k.text) : std::string(k.text);
    // The comparison uses the unshifted label, as the drawn one may differ while Shift is held.
    // Shift itself is highlighted for as long as the real key is down.
    const bool pressed = k.text == PressedKey || (shift && std::string(k.text) == "Shift");
    window_->Ui().Font().DrawText(image, KeyboardX + k.x, KeyboardY + k.y, label,
                                  pressed ? kKeyPressed : kKeyInk);
  }
}

// Tries the listed message types and lets the decoded type choose the Apply overload. A new
// message for this window needs both an entry in the list and an overload. Messages passed on to
// the game leave go_on true, so the pump continues.
bool TFrmLogOn::HandleMessage(std::span<const uint8_t> record) {
  bool go_on = true;
  const net::TDecoded decoded =
      net::DecodeServerMessage<net::SShowWindow, net::SStatusText, net::SCharacterList,
                               net::SClosingNotice, net::SMoveServer, net::SLogOnAccepted,
                               net::SVersionCheck>(record,
                                                   [&](const auto& m) { go_on = Apply(m); });
  // Any other message is the game's; one of these cut short is dropped.
  if (decoded == net::TDecoded::kNone && OnGameMessage) OnGameMessage(record);
  return go_on;
}

// Window 1 is this one and 3 the character selection, which is skipped until SetSelection has
// supplied it.
bool TFrmLogOn::Apply(const net::SShowWindow& m) {
  if (m.window == 1) {
    if (m.show)
      window_->Form().Show();
    else
      window_->Form().Hide();
  } else if (m.window == 3 && selection_) {
    if (m.show)
      selection_->ShowForSelection();
    else
      selection_->HideForGame();
  }
  return true;
}

// Text for place 1 also clears both fields, so the player starts the entry again; place 3 goes to
// the selection window.
bool TFrmLogOn::Apply(const net::SStatusText& m) {
  if (m.where == 1) {
    info_->SetCaption(m.text);
    ResetEntry(true);
  } else if (m.where == 3 && selection_) {
    selection_->SetStatus(m.text);
  }
  return true;
}

bool TFrmLogOn::Apply(const net::SCharacterList& m) {
  if (selection_) selection_->FillList(m.entries);
  return true;
}

// The notice comes first, the disconnect and the box next, and the program closes when the box is
// answered.
bool TFrmLogOn::Apply(const net::SClosingNotice& m) {
  EndingWithNotice();
  CloseConnection(m.text, "Morvane", true, [this] {
    if (OnCloseProgram) OnCloseProgram();
  });
  return true;
}

bool TFrmLogOn::Apply(const net::SMoveServer& m) {
  // The timer is off while the address changes and the old connection closes, then starts again,
  // so Reconnect works with the new address and port together.
  reconnect_->SetEnabled(false);
  session_.TransferAddress = m.address;
  session_.TransferPort = static_cast<int32_t>(m.port);
  connection_->Disconnect();
  reconnect_->SetEnabled(true);
  return false;  // the rest of this tick's messages wait for the new server
}

// The session values are stored before the disconnect, because SocketDisconnected reads
// TransferText1 to tell a transfer from a loss. ConnectPhase is 1 after the first connect, so the
// timer's connect leads to CGameHello.
bool TFrmLogOn::Apply(const net::SLogOnAccepted& m) {
  session_.TransferText1 = m.first;
  session_.TransferText2 = m.second;
  session_.AutoSelectName = m.select;
  session_.TransferAddress = m.address;
  session_.TransferPort = static_cast<int32_t>(m.port);
  connection_->Disconnect();
  reconnect_->SetEnabled(true);
  return true;
}

bool TFrmLogOn::Apply(const net::SVersionCheck& m) {
  // Just the value 1 is a refusal; with any other the log-on goes on undisturbed.
  if (m.refused != 1) return true;
  EndingWithNotice();
  CloseConnection(window_->Ui().Text("새 버전이 나왔습니다. 홈페이지(") + kHomePage +
                      window_->Ui().Text(")에서 받아 주세요."),
                  window_->Ui().Text("버전이틀립니다"), true, [this] {
                    if (OnCloseProgram) OnCloseProgram();
                  });
  return true;
}

}  // namespace logon
